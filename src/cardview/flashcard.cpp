#include "flashcard.h"
#include "platform/virtualkeys.h"

#include "cardbutton.h"
#include "cardgeometry.h"
#include "cardviewaccessible.h"
#include "cardicons.h"
#include "cardvideoplayer.h"
#include "flashcardhost.h"
#include "mdlhighlight.h"

#include "cards/cardsidestore.h"
#include "cards/detailtags.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cards/pronunciationstore.h"
#include "cards/richtexthelpers.h"
#include "cards/speechclient.h"
#include "cards/titlesearch.h"
#include "core/appstate.h"
#include "core/dberror.h"
#include "core/frminputbox.h"
#include "core/getunicode.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/windowlook.h"
#include "platform/picture.h"
#include "platform/prompt.h"
#include "platform/richtextbox.h"
#include "platform/richtextformat.h"
#include "platform/windowutils.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <utility>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

// Side of a format bar button, pixels.
constexpr int Side = 20;

QString sizeText(double points)
{
    return QString::number(points, 'g', 4);
}

// The plain-text position range of a whole box, for selecting all of it.
void selectWhole(RichTextBox *box)
{
    box->setSelStart(0);
    box->setSelLength(int(box->Text().size()) + 1);
}

} // namespace

// --- Construction -------------------------------------------------------------------------------

FlashCard::FlashCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FlashCard"));
    CardViewAccessible::install();
    setMinimumSize(twipsToPixels(MinWidthTwips), twipsToPixels(MinHeightTwips));
    setAutoFillBackground(true);
    m_backColor = palette().color(QPalette::Window);

    buildPanes();
    buildHeader();
    buildCommandStrip();
    buildFormatBar();
    buildMenus();

    PicCover = new QWidget(this);
    PicCover->setObjectName(QStringLiteral("PicCover"));
    PicCover->setAutoFillBackground(true);
    PicCover->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("Click to show.(F2 or TAB)"), PicCover);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(10));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
    PicCover->raise();
    // The drop targets of the media commands include the cover.
    buildMediaMenus();
    buildWordMenu();

    TmrResize.setInterval(50);
    TmrResize.setSingleShot(true);
    connect(&TmrResize, &QTimer::timeout, this, &FlashCard::layoutNow);
    TmrLocked.setInterval(100);
    connect(&TmrLocked, &QTimer::timeout, this, [this] {
        TmrLocked.stop();
        setLocked(false);
    });

    // The colour swatch starts with the last colour chosen.
    setSwatch(colorFromWin(appState().LastColor));

    RTB->setBackColor(ReadBackColor);
    RTB->setLocked(true);
    PicFont->hide();

    ApplyLanguage(this, QStringLiteral("FlashCard"));
    Label1->adjustSize();
}

FlashCard::~FlashCard()
{
    // Children going away send events; none of them may reach the handlers any more.
    m_destroying = true;
}

void FlashCard::buildPanes()
{
    RTB = new RichTextBox(this);
    RTB->setObjectName(QStringLiteral("RTB"));
    RTB->setContextMenuPolicy(Qt::PreventContextMenu);
    RTB->installEventFilter(this);
    m_rtbViewport = RTB->viewport();
    m_rtbViewport->installEventFilter(this);
    m_rtbViewport->setMouseTracking(true);
    // Read-mode marks change the box; only a later reload may take the saved text again.
    connect(RTB, &RichTextBox::Change, this, [this] { m_rtbHoldsSaved = false; });

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->installEventFilter(this);
    Picture1->hide();
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->installEventFilter(this);
    for (int i = 0; i < 6; ++i) {
        ImgTest[i] = new QLabel(Picture1);
        ImgTest[i]->setObjectName(QStringLiteral("ImgTest"));
        ImgTest[i]->setProperty("index", i);
        ImgTest[i]->setScaledContents(true);
        ImgTest[i]->setCursor(Qt::PointingHandCursor);
        ImgTest[i]->installEventFilter(this);
        ImgTest[i]->hide();
    }

    MPlayer = new CardVideoPlayer(this);
    MPlayer->hide();

    PicHorizontal = new QWidget(this);
    PicHorizontal->setObjectName(QStringLiteral("PicHorizontal"));
    PicHorizontal->setAutoFillBackground(true);
    PicHorizontal->setCursor(Qt::SizeVerCursor);
    PicHorizontal->installEventFilter(this);
    PicHorizontal->hide();
    Label2 = new QLabel(QStringLiteral("<>"), PicHorizontal);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont small = Label2->font();
    small.setPixelSize(7);
    small.setBold(true);
    Label2->setFont(small);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->installEventFilter(this);
}

void FlashCard::buildHeader()
{
    LblType = new QLabel(this);
    LblType->setObjectName(QStringLiteral("LblType"));
    LblType->setFont(tahomaFont(12));
    LblGroup = new QLabel(this);
    LblGroup->setObjectName(QStringLiteral("LblGroup"));
    LblTitle = new QLabel(this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    LblTitle->installEventFilter(this);
    LblAnswer = new QLabel(QStringLiteral("Click the right answer in text!"), this);
    LblAnswer->setObjectName(QStringLiteral("LblAnswer"));
    LblAnswer->setWordWrap(true);
    QPalette ap = LblAnswer->palette();
    ap.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    LblAnswer->setPalette(ap);
    LblAnswer->hide();
    CmdBoxNumber = new QPushButton(QStringLiteral("Box 0"), this);
    CmdBoxNumber->setObjectName(QStringLiteral("CmdBoxNumber"));
    CmdBoxNumber->setToolTip(QStringLiteral("Change Box Number"));
    CmdBoxNumber->setFocusPolicy(Qt::NoFocus);
    connect(CmdBoxNumber, &QPushButton::clicked, this, &FlashCard::CmdBoxNumber_Click);

    placeTwips(LblType, 120, 0, 3000, 285);
    placeTwips(CmdBoxNumber, 120, 300, 915, 375);
    placeTwips(LblGroup, 120, 420, 3000, 240);
    placeTwips(LblTitle, 1140, 420, 3000, 240);
    placeTwips(LblAnswer, 1620, 300, 2595, 435);
}

void FlashCard::buildCommandStrip()
{
    PicCommands = new QWidget(this);
    PicCommands->setObjectName(QStringLiteral("PicCommands"));
    PicCommands->setAutoFillBackground(true);

    auto button = [this](const char *name, const char *icon, const QString &tip, double left, double width) {
        auto *b = new CardButton(PicCommands, QLatin1String(name), cardIcon(QLatin1String(icon)));
        b->setToolTip(tip);
        b->setIconSize(QSize(width >= 500 ? 24 : 12, 24));
        placeTwips(b, left, 0, width, 555);
        return b;
    };
    CmdFullScreen = button("CmdFullScreen", "fullscreen", QStringLiteral("Show this side"), 0, 540);
    CmdVideo2 = button("CmdVideo2", "video", QStringLiteral("Insert Video"), 600, 555);
    CmdVideo1 = button("CmdVideo1", "video", QStringLiteral("Show/Hide Video"), 600, 555);
    CmdImage2 = button("CmdImage2", "image", QStringLiteral("Insert Image"), 1200, 555);
    CmdImage1 = button("CmdImage1", "image", QStringLiteral("Show/Hide Image"), 1200, 555);
    CmdAddImage = button("CmdAddImage", "more", QStringLiteral("Image Options"), 1740, 225);
    CmdAudio2 = button("CmdAudio2", "speech", QStringLiteral("Read Text (Speech)"), 2010, 555);
    CmdAudio1 = button("CmdAudio1", "audio", QStringLiteral("Play Audio (A,B)"), 2010, 555);
    CmdAddAudio = button("CmdAddAudio", "more", QStringLiteral("Audio Options"), 2550, 225);
    CmdRtb2 = button("CmdRtb2", "text", QStringLiteral("Insert Text"), 2820, 540);
    CmdRtb1 = button("CmdRtb1", "text", QStringLiteral("Show/Hide Text"), 2820, 540);
    CmdEdit = button("CmdEdit", "more", QStringLiteral("FlashCard Options"), 3345, 225);

    // "Insert" buttons lie beneath their toggles; a toggle shows while its medium is there.
    CmdVideo1->hide();
    CmdImage1->hide();
    CmdAudio1->hide();
    CmdRtb1->hide();
    CmdVideo1->setStyle(CardButton::HiddenStyle);
    CmdImage1->setStyle(CardButton::HiddenStyle);
    CmdRtb1->setStyle(CardButton::ShownStyle);

    connect(CmdFullScreen, &QAbstractButton::clicked, this, &FlashCard::CmdFullScreen_Click);
    connect(CmdVideo1, &QAbstractButton::clicked, this, &FlashCard::CmdVideo1_Click);
    connect(CmdVideo1, &CardButton::mouseUp, this, &FlashCard::CmdVideo1_MouseUp);
    connect(CmdVideo2, &QAbstractButton::clicked, this, &FlashCard::CmdVideo2_Click);
    connect(CmdImage1, &QAbstractButton::clicked, this, &FlashCard::CmdImage1_Click);
    connect(CmdImage2, &QAbstractButton::clicked, this, &FlashCard::CmdImage2_Click);
    connect(CmdAddImage, &QAbstractButton::clicked, this, &FlashCard::CmdAddImage_Click);
    connect(CmdAudio1, &QAbstractButton::clicked, this, &FlashCard::CmdAudio1_Click);
    connect(CmdAudio2, &QAbstractButton::clicked, this, &FlashCard::CmdAudio2_Click);
    connect(CmdAddAudio, &QAbstractButton::clicked, this, &FlashCard::CmdAddAudio_Click);
    connect(CmdRtb1, &QAbstractButton::clicked, this, &FlashCard::CmdRtb1_Click);
    connect(CmdEdit, &QAbstractButton::clicked, this, &FlashCard::CmdEdit_Click);
}

void FlashCard::buildFormatBar()
{
    PicFont = new QWidget(this);
    PicFont->setObjectName(QStringLiteral("PicFont"));
    PicFont->setAutoFillBackground(true);

    // Design places for a first look; the layout pass flows the bar's groups into as many rows
    // as the view's width needs, below the side label, box button and command strip.
    constexpr int Row1 = 2;
    constexpr int Row2 = 26;
    auto button = [this](const char *name, const char *icon, const QString &tip, int x, int y, int w = Side) {
        auto *b = new CardButton(PicFont, QLatin1String(name), cardIcon(QLatin1String(icon)));
        b->setToolTip(tip);
        b->setIconSize(QSize(w >= Side ? 16 : 8, 16));
        b->setGeometry(x, y, w, Side);
        return b;
    };

    CmbFont = new QComboBox(PicFont);
    CmbFont->setObjectName(QStringLiteral("CmbFont"));
    CmbFont->setGeometry(0, Row1, 96, Side);
    CmbFont->setFocusPolicy(Qt::NoFocus);
    CmbFontSize = new QComboBox(PicFont);
    CmbFontSize->setObjectName(QStringLiteral("CmbFontSize"));
    CmbFontSize->setGeometry(98, Row1, 54, Side);
    CmbFontSize->setFocusPolicy(Qt::NoFocus);
    CmdFormulla = button("CmdFormulla", "formula", QString(), 152, Row1);
    CmdSave = button("CmdSave", "save", QStringLiteral("Save Changes"), 180, Row1);
    CmdCloseFont = button("CmdCloseFont", "close", QStringLiteral("Close"), 202, Row1);

    int x = 0;
    CmdFontLeft = button("CmdFontLeft", "alignleft", QString(), x, Row2);
    CmdFontCenter = button("CmdFontCenter", "aligncenter", QString(), x += Side, Row2);
    CmdFontRight = button("CmdFontRight", "alignright", QString(), x += Side, Row2);
    CmdFontBold = button("CmdFontBold", "bold", QString(), x += Side + 2, Row2);
    CmdFontItalic = button("CmdFontItalic", "italic", QString(), x += Side, Row2);
    CmdFontUnderline = button("CmdFontUnderline", "underline", QString(), x += Side, Row2);
    CmdLeftDir = button("CmdLeftDir", "ltr", QStringLiteral("Left Direction"), x += Side + 2, Row2);
    CmdRightDir = button("CmdRightDir", "rtl", QStringLiteral("Right Direction"), x += Side, Row2);
    CmdColor = button("CmdColor", "", QString(), x += Side + 2, Row2);
    CmdColor->setText(QStringLiteral("A"));
    CmdColor->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont bold = CmdColor->font();
    bold.setBold(true);
    CmdColor->setFont(bold);
    PicFontColor = new QWidget(PicFont);
    PicFontColor->setObjectName(QStringLiteral("PicFontColor"));
    PicFontColor->setAutoFillBackground(true);
    PicFontColor->setGeometry(x + 3, Row2 + Side - 4, Side - 6, 3);
    CmdCooseColor = button("CmdCooseColor", "more", QString(), x += Side, Row2, 10);
    CmdHighLight =
        button("CmdHighLight", "highlight", QStringLiteral("HighLight Text(Ctrl+Shift+H)"), x += 12, Row2);
    CmdHighLightColor = button("CmdHighLightColor", "more", QString(), x += Side, Row2, 10);
    PicFont->resize(x + 10, Row2 + Side);

    for (CardButton *b :
         {CmdFontLeft, CmdFontCenter, CmdFontRight, CmdFontBold, CmdFontItalic, CmdFontUnderline})
        b->setStyle(CardButton::OffStyle);

    connect(CmdFontLeft, &QAbstractButton::clicked, this, [this] { setAlignmentCommand(0); });
    connect(CmdFontCenter, &QAbstractButton::clicked, this, [this] { setAlignmentCommand(2); });
    connect(CmdFontRight, &QAbstractButton::clicked, this, [this] { setAlignmentCommand(1); });
    // A style button switches on when it shows "off", and off otherwise.
    connect(CmdFontBold, &QAbstractButton::clicked, this, [this] {
        RTB->setSelBold(CmdFontBold->Style() == CardButton::OffStyle);
        focusRtb();
        CheckRTB();
    });
    connect(CmdFontItalic, &QAbstractButton::clicked, this, [this] {
        RTB->setSelItalic(CmdFontItalic->Style() == CardButton::OffStyle);
        focusRtb();
        CheckRTB();
    });
    connect(CmdFontUnderline, &QAbstractButton::clicked, this, [this] {
        RTB->setSelUnderline(CmdFontUnderline->Style() == CardButton::OffStyle);
        CheckRTB();
    });
    connect(CmbFont, &QComboBox::activated, this, [this](int i) {
        RTB->setSelFontName(CmbFont->itemText(i));
        focusRtb();
    });
    connect(CmbFontSize, &QComboBox::activated, this, [this](int i) {
        RTB->setSelFontSize(CmbFontSize->itemText(i).toDouble());
        focusRtb();
    });
    connect(CmdColor, &QAbstractButton::clicked, this, [this] {
        applySwatchColor();
        focusRtb();
    });
    connect(CmdCooseColor, &QAbstractButton::clicked, this, &FlashCard::chooseTextColor);
    connect(CmdHighLight, &QAbstractButton::clicked, this, [this] {
        toggleHighlight();
        focusRtb();
    });
    connect(CmdHighLightColor, &QAbstractButton::clicked, this, &FlashCard::chooseHighlightColor);
    connect(CmdFormulla, &QAbstractButton::clicked, this, &FlashCard::CmdFormulla_Click);
    connect(CmdLeftDir, &QAbstractButton::clicked, this, [this] {
        SetParagraphDirection(0, *RTB);
        focusRtb();
    });
    CmdRightDir->installEventFilter(this); // its press sets every paragraph's direction first
    connect(CmdRightDir, &QAbstractButton::clicked, this, [this] {
        SetParagraphDirection(1, *RTB);
        focusRtb();
    });
    connect(CmdSave, &QAbstractButton::clicked, this, &FlashCard::CmdSave_Click);
    connect(CmdCloseFont, &QAbstractButton::clicked, this, [this] {
        setLocked(true);
        callHost([](FlashCardHost &h) { return h.SetFocus2(); });
    });
}

void FlashCard::buildMenus()
{
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        auto *a = new QAction(caption, menu);
        a->setObjectName(QLatin1String(name));
        menu->addAction(a);
        return a;
    };

    RTFMnu = new QMenu(this);
    RTFMnu->setObjectName(QStringLiteral("RTFMnu"));
    FindPhraseMnu = item(RTFMnu, "FindPhraseMnu", QStringLiteral("&Find Phrases"));
    FindPhraseMnu->setVisible(false);
    EditRTFMnu = item(RTFMnu, "EditRTFMnu", QStringLiteral("&Edit (Ctrl+A,B)"));
    MnuLabel = item(RTFMnu, "MnuLabel", QStringLiteral("Change Tags"));
    SideBMnu = item(RTFMnu, "SideBMnu", QStringLiteral("Side &B"));
    ChooseAnswerMnu = item(RTFMnu, "ChooseAnswerMnu", QStringLiteral("&Choose Answer mode"));
    ClearAnswersMnu = item(RTFMnu, "ClearAnswersMnu", QStringLiteral("Clear Answers"));
    ClearCorrectMnu = item(RTFMnu, "ClearCorrectMnu", QStringLiteral("Clear Correct Answer"));
    ChangeTestMnu = item(RTFMnu, "ChangeTestMnu", QStringLiteral("Change &Test Delays"));
    DeleteMnu = item(RTFMnu, "DeleteMnu", QStringLiteral("Delete FlashCard"));
    ChangeTitleMnu = item(RTFMnu, "MnuChangeTitle", QStringLiteral("&Change Title"));
    SideBMnu->setCheckable(true);
    ChooseAnswerMnu->setCheckable(true);
    connect(EditRTFMnu, &QAction::triggered, this, [this] {
        if (Editable())
            setLocked(false);
    });
    connect(MnuLabel, &QAction::triggered, this, &FlashCard::MnuLabel_Click);
    connect(SideBMnu, &QAction::triggered, this, &FlashCard::SideBMnu_Click);
    connect(ChooseAnswerMnu, &QAction::triggered, this, &FlashCard::ChooseAnswerMnu_Click);
    connect(ClearAnswersMnu, &QAction::triggered, this, &FlashCard::ClearAnswersMnu_Click);
    connect(ClearCorrectMnu, &QAction::triggered, this, &FlashCard::ClearCorrectMnu_Click);
    connect(ChangeTestMnu, &QAction::triggered, this, &FlashCard::ChangeTestMnu_Click);
    connect(DeleteMnu, &QAction::triggered, this, &FlashCard::DeleteMnu_Click);
    connect(ChangeTitleMnu, &QAction::triggered, this, &FlashCard::MnuChangeTitle_Click);

    MnuRTBClick = new QMenu(this);
    MnuRTBClick->setObjectName(QStringLiteral("MnuRTBClick"));
    MnuRTBEdit = item(MnuRTBClick, "MnuRTBEdit", QStringLiteral("&Edit"));
    connect(MnuRTBEdit, &QAction::triggered, this, &FlashCard::MnuRTBEdit_Click);

    MnuRtbClick3 = new QMenu(this);
    MnuRtbClick3->setObjectName(QStringLiteral("MnuRtbClick3"));
    auto edit = [&](const char *name, const QString &caption, const QKeySequence &keys) {
        QAction *a = item(MnuRtbClick3, name, caption);
        // Shown in the menu; active only while the menu is open.
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
        return a;
    };
    MnuRtbUndo = edit("MnuRtbUndo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    MnurtbCut = edit("MnurtbCut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    MnuRtbCopy = edit("MnuRtbCopy", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    MnuRtbPaste = edit("MnuRtbPaste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    MnuRtbDelete = edit("MnuRtbDelete", QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete));
    connect(MnuRtbUndo, &QAction::triggered, RTB, &QTextEdit::undo);
    connect(MnurtbCut, &QAction::triggered, RTB, &QTextEdit::cut);
    connect(MnuRtbCopy, &QAction::triggered, RTB, &QTextEdit::copy);
    connect(MnuRtbPaste, &QAction::triggered, this, &FlashCard::MnuRtbPaste_Click);
    connect(MnuRtbDelete, &QAction::triggered, this, [this] {
        if (!RTB->Locked())
            RTB->setSelText(QString());
    });
}

void FlashCard::fillFontLists()
{
    for (int size = 6; size <= 28; ++size)
        CmbFontSize->addItem(QString::number(size));
    CmbFontSize->addItem(QStringLiteral("36"));
    CmbFontSize->addItem(QStringLiteral("72"));
    CmbFont->addItems(appState().FontList);
    // Nothing shown until the selection's format is mirrored: the first entry is no reading.
    CmbFontSize->setCurrentIndex(-1);
    CmbFont->setCurrentIndex(-1);
}

// --- Host ---------------------------------------------------------------------------------------

void FlashCard::setHost(FlashCardHost *host)
{
    m_host = host;
}

FlashCardHost *FlashCard::host() const
{
    if (m_host)
        return m_host;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *h = dynamic_cast<FlashCardHost *>(w))
            return h;
    }
    return nullptr;
}

// A guarded host call: skipped without a host, and a host that throws is ignored.
template <typename Fn> bool FlashCard::callHost(Fn &&fn) const
{
    FlashCardHost *h = host();
    if (!h)
        return false;
    try {
        return fn(*h);
    } catch (...) {
        return false;
    }
}

// --- Properties ---------------------------------------------------------------------------------

void FlashCard::writeColumn(const QString &column, const QVariant &value)
{
    if (m_id <= 0)
        return;
    // A value the row already holds is not written again: loading a card writes back what it read.
    const auto known = m_rowValues.constFind(column);
    if (known != m_rowValues.constEnd() && known->toString() == value.toString())
        return;
    if (m_filling) {
        const auto same = [&](const auto &w) { return w.first == column; };
        m_fillWrites.erase(std::remove_if(m_fillWrites.begin(), m_fillWrites.end(), same),
                           m_fillWrites.end());
        m_fillWrites.append({column, value});
    } else {
        CardSideStore::instance().setColumn(m_id, column, value);
    }
    if (known != m_rowValues.constEnd())
        m_rowValues.insert(column, value);
}

void FlashCard::SetLastEdit(double when)
{
    if (m_id <= 0)
        return;
    try {
        CardSideStore::instance().setLastEdit(m_id, when);
    } catch (...) {
    }
}

void FlashCard::StopVideo()
{
    MPlayer->setURL(QString());
    MPlayer->close();
}

bool FlashCard::Editable() const
{
    return m_id >= 0 && !(m_flashMod & ModeNotEditable);
}

void FlashCard::setVideofilename(const QString &path)
{
    m_videoFile = path;
    CmdVideo1->setVisible(!path.isEmpty());
    CmdVideo2->setVisible(path.isEmpty());
    if (!path.isEmpty())
        MPlayer->hide(); // the next layout shows it again
}

void FlashCard::setAudiofilename(const QString &path)
{
    m_audioFile = path;
    CmdAudio1->setVisible(!path.isEmpty());
    CmdAudio2->setVisible(path.isEmpty());
}

void FlashCard::setImageFilename(const QString &path)
{
    m_imageFile = path;
    CmdImage1->setVisible(!path.isEmpty());
    CmdImage2->setVisible(path.isEmpty());
    if (path.isEmpty())
        return; // the picture already shown stays
    // A file that cannot be read shows no picture rather than the previous card's.
    m_picture = LoadImageFile(path);
    Image1->setPixmap(m_picture.isNull() ? QPixmap() : QPixmap::fromImage(m_picture));
    Image1->setVisible(image1Shown());
    fitPicture();
}

void FlashCard::setImgFiles(const QString &imgFiles)
{
    int next = 0;
    if (!imgFiles.isEmpty()) {
        const qsizetype bar = imgFiles.indexOf(QLatin1Char('|'));
        correctIMG = int(CardGeometry::leadingNumber(bar < 0 ? imgFiles : imgFiles.left(bar)));
        qsizetype pos = bar < 0 ? imgFiles.size() : bar + 1;
        // Groups of three fields, each ended by "|", while three characters follow.
        while (next < 6 && imgFiles.size() - pos >= 3) {
            QStringList fields;
            for (int f = 0; f < 3; ++f) {
                const qsizetype end = imgFiles.indexOf(QLatin1Char('|'), pos);
                if (end < 0)
                    break;
                fields << imgFiles.mid(pos, end - pos);
                pos = end + 1;
            }
            if (fields.size() < 3)
                break;
            const QString path =
                MediaStore::filePath(appState().LibraryId(), MediaStore::Image, fields.at(0));
            m_testPictures[next] = path.isEmpty() ? QImage() : LoadImageFile(path);
            ImgTest[next]->setPixmap(QPixmap::fromImage(m_testPictures[next]));
            ImgTest[next]->show();
            ++next;
        }
    }
    for (int i = next; i < 6; ++i) {
        m_testPictures[i] = QImage();
        ImgTest[i]->clear();
        ImgTest[i]->hide();
    }
    fitPicture();
}

void FlashCard::setDetail(const QString &value)
{
    detail1 = value;
    if (m_id > 0)
        CardSideStore::instance().setDetail(m_id, value);
}

void FlashCard::setTestMod(const QString &value)
{
    m_testMod = value;
    writeColumn(QStringLiteral("testmod"), value);
}

void FlashCard::setFlashMod(int value)
{
    m_flashMod = value;
    try {
        writeColumn(QStringLiteral("flashmod"), value);
        if (FlashCardHost *h = host()) {
            h->SetIKnow(m_flashMod);
            h->SetFlashMod(m_flashMod);
        }
    } catch (...) {
        // The first failure ends the setter.
    }
}

QString FlashCard::RTFText() const
{
    return RTB->Locked() ? m_savedRtf : RTB->TextRTF();
}

void FlashCard::setRTFText(const QString &rtf)
{
    // A small margin on both sides of every paragraph, given as the text is read (a text this
    // view saved has it already). The caret ends at the start.
    RTB->setTextRTF(rtf, 90, 90);
    clearUndo();
    m_savedRtf = RTB->TextRTF();
    m_rtbHoldsSaved = true;
    // Passing through edit mode would only fill the font lists early: straight into read mode.
    enterReadMode(true);
    CmdRtb1->setVisible(!rtf.isEmpty());
    CmdRtb2->setVisible(rtf.isEmpty());
    setSwatch(colorFromWin(appState().LastColor));
}

QString FlashCard::RTFTextSel() const
{
    return RTB->SelRTF();
}

void FlashCard::setRTFTextSel(const QString &rtf)
{
    if (!RTB->Locked())
        RTB->setSelRTF(rtf);
}

void FlashCard::setId(int value)
{
    m_id = value;
    try {
        // Ids of cards not stored (0, or a generated test below 0) match no row.
        m_rowValues.clear();
        // The values the filler sets next and writes back; known only while it runs, as another
        // window may change the row later. The filler may have them from the row it just read.
        std::optional<RowValues> row = std::exchange(m_knownRow, std::nullopt);
        if (m_id > 0 && !row) {
            if (const auto q = CardSideStore::sideRow(m_id, m_qnAns))
                row = RowValues{q->testMod, q->flashMod, q->percent, q->sideType};
        }
        if (m_id > 0 && row) {
            m_testMod = row->testMod.toString();
            m_rowValues.insert(QStringLiteral("testmod"), row->testMod);
            m_rowValues.insert(QStringLiteral("flashmod"), row->flashMod);
            m_rowValues.insert(percentColumn(), row->percent);
            m_rowValues.insert(CardSideStore::typeColumn(m_qnAns), row->sideType);
            // A fill forgets them when it ends.
            if (!m_filling)
                QTimer::singleShot(0, this, [this] { m_rowValues.clear(); });
        }
        if (m_qnAns == 1)
            showGroupPath();
    } catch (...) {
    }
}

QString FlashCard::percentColumn() const
{
    return CardSideStore::percentColumn(m_qnAns);
}

void FlashCard::knowRowValues(const QString &testMod, int flashMod, int percent, int sideType)
{
    m_knownRow = RowValues{testMod, flashMod, percent, sideType};
}

void FlashCard::showGroupPath()
{
    LblGroup->setText(m_id > 0 ? CardSideStore::groupPath(m_id) : QString());
}

void FlashCard::setBoxNumber(int value)
{
    m_boxNumber = value;
    CmdBoxNumber->setText(GetLangText(QStringLiteral("%48%")) + QString::number(value));
}

QString FlashCard::text() const
{
    return RTB->Locked() ? m_savedPlain : RTB->Text();
}

void FlashCard::setQnAns(int value)
{
    m_qnAns = value;
    CmdBoxNumber->setVisible(value != 1);
}

void FlashCard::setGuid(const QString &value)
{
    m_guid = value;
    m_fullScreen = false;
}

QString FlashCard::label() const
{
    return LblType->text();
}

void FlashCard::setLabel(const QString &value)
{
    if (value == LblType->text())
        return;
    LblType->setText(value);
    TmrResize.start(); // a longer label may move the command strip down
}

QString FlashCard::title() const
{
    try {
        return CardSideStore::title(m_id).toString();
    } catch (...) {
        return QString();
    }
}

void FlashCard::setTitle(const QString &value)
{
    if (m_qnAns == 1)
        return;
    const QString shown = value.size() > 15 ? value.left(13) + QStringLiteral("...") : value;
    LblTitle->setText(shown.contains(QLatin1String("??")) ? QStringLiteral("[unicode]") : shown);
}

void FlashCard::setShow(int value)
{
    const int v = std::abs(value);
    if (v % 2 == 0 && !m_revealed)
        return;
    if (v == 1 && !m_revealed)
        Read(m_readStatus);
    m_revealed = v % 2 == 1;
    if (!m_filling)
        placeCover();
    // Applies the text layout when none was ever applied; otherwise changes nothing.
    setFlashtype(flashtype());
}

void FlashCard::setBackColor(const QColor &color)
{
    m_backColor = color;
    for (QWidget *w :
         {static_cast<QWidget *>(this), PicHorizontal, Picture1, PicCommands, PicFont, PicCover}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, color);
        w->setPalette(p);
    }
}

void FlashCard::setFullScreen(bool value)
{
    std::optional<bool> state;
    if (FlashCardHost *h = host())
        state = h->fullScreenRequested(*this, value);
    if (state)
        m_fullScreen = *state;
}

bool FlashCard::Locked() const
{
    return RTB->Locked();
}

void FlashCard::setLocked(bool value)
{
    if (value)
        enterReadMode();
    else
        enterEditMode();
}

void FlashCard::SetAutoFlashMode()
{
    int t = 0;
    if (!m_imageFile.isEmpty())
        t = TypePicture;
    if (!m_videoFile.isEmpty())
        t = TypeVideo;
    if (!RTB->Text().isEmpty() || RTB->TextRTF().size() > 2000)
        t += TypeText;
    setFlashtype(QString::number(t));
}

void FlashCard::SelectText()
{
    selectWhole(RTB);
}

qint16 FlashCard::hostWindowState() const
{
    qint16 state = 0;
    callHost([&](FlashCardHost &h) {
        state = h.hostWindowState();
        return true;
    });
    return state;
}

void FlashCard::setHostWindowState(qint16 state)
{
    if (FlashCardHost *h = host())
        h->setHostWindowState(state);
}

void FlashCard::setPercent(int value)
{
    m_percent = CardGeometry::share(value);
    writeColumn(percentColumn(), m_percent);
    resizeStep();
}

void FlashCard::setVisible(bool visible)
{
    QWidget::setVisible(visible);
}

// Nothing paints between the filler's steps, so the view stays on screen frozen rather than
// hidden and shown again (which would move the focus away and back and lay every child out).
void FlashCard::beginFill()
{
    setUpdatesEnabled(false);
    m_filling = true; // the cover goes up or down once, when the side is whole
}

void FlashCard::endFill()
{
    m_filling = false;
    m_rowValues.clear();
    if (!m_fillWrites.isEmpty()) {
        const auto writes = std::exchange(m_fillWrites, {});
        try {
            if (m_id > 0)
                CardSideStore::instance().setColumns(m_id, writes);
        } catch (...) {
            // As a failing setter: the view shows its values all the same.
        }
    }
    placeCover();
    setUpdatesEnabled(true);
    QWidget::setVisible(true);
}

void FlashCard::placeCover()
{
    PicCover->setVisible(!m_revealed);
    if (!m_revealed)
        PicCover->raise();
    // Assistive technology learns that the side's parts came or went with the cover.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

void FlashCard::SetFocus()
{
    focusRtb();
}

// --- Layout and display -------------------------------------------------------------------------

void FlashCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeStep();
}

void FlashCard::resizeStep()
{
    // The minimum size is the widget's own; a burst of resizes lays out once.
    TmrResize.start();
    m_fullScreen = false;
}

void FlashCard::setFlashtype(const QString &value)
{
    const int type = CardGeometry::sideType(value);
    if (type == m_sideType)
        return;
    writeColumn(CardSideStore::typeColumn(m_qnAns), type);
    m_sideType = type;
    applyLayoutType();
    resizeStep();
}

void FlashCard::applyLayoutType()
{
    bool text = true, picture = false, video = false, splitter = false;
    int rtbStyle = CardButton::ShownStyle, videoStyle = CardButton::HiddenStyle,
        imageStyle = CardButton::HiddenStyle;
    switch (m_sideType) {
    case 2:
        text = false;
        video = true;
        rtbStyle = CardButton::HiddenStyle;
        videoStyle = CardButton::ShownStyle;
        break;
    case 3:
        video = splitter = true;
        videoStyle = CardButton::ShownStyle;
        break;
    case 4:
    case 8:
        text = false;
        picture = true;
        rtbStyle = CardButton::HiddenStyle;
        imageStyle = CardButton::ShownStyle;
        break;
    case 5:
    case 9:
        picture = splitter = true;
        imageStyle = CardButton::ShownStyle;
        break;
    default:
        break;
    }
    RTB->setVisible(text);
    Picture1->setVisible(picture);
    PicHorizontal->setVisible(splitter);
    CmdRtb1->setStyle(rtbStyle);
    CmdVideo1->setStyle(videoStyle);
    CmdImage1->setStyle(imageStyle);
    const QString prompt = GetLangText(QStringLiteral("%282%"));
    if (m_sideType & TypePictureTest && picture) {
        LblTitle->setText(prompt);
        LblTitle->show();
    } else if (LblTitle->text() == prompt) {
        // The prompt of a picture test must not stay over the next side (side B gets no title).
        LblTitle->clear();
    }
    Image1->setVisible(image1Shown());
    if (video) {
        MPlayer->show();
        startVideo();
    } else {
        stopAndClearVideo();
    }
}

void FlashCard::startVideo()
{
    MPlayer->setURL(m_videoFile);
    MPlayer->play();
    // Nothing else speaks or plays over the video.
    MainPlayer::stop();
    EndSpeech();
}

void FlashCard::stopAndClearVideo()
{
    MPlayer->hide();
    MPlayer->stop();
    MPlayer->setURL(QString());
}

void FlashCard::placeTwips(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(CardGeometry::toPixels(left, top, width, height));
}

QRect FlashCard::twipsRect(const QWidget *w) const
{
    return CardGeometry::toTwips(w->geometry());
}

void FlashCard::layoutNow()
{
    TmrResize.stop();
    const double W = double(width()) * TwipsPerPixel;
    const double H = double(height()) * TwipsPerPixel;
    constexpr double Margin = CardGeometry::Margin;
    const double areaW = W - 2 * Margin;

    const CardGeometry::Header header = CardGeometry::header(
        W, double(LblType->fontMetrics().horizontalAdvance(LblType->text())) * TwipsPerPixel);
    const QRectF strip = header.strip;
    placeTwips(PicCommands, strip.x(), strip.y(), strip.width(), strip.height());
    flowCommandStrip(header.flowWidth);

    // The format bar of edit mode: its own rows below the header, as many as the width needs.
    double Top = header.bottom;
    if (!PicFont->isHidden()) {
        const int barHeight = flowFormatBar(std::max(1, twipsToPixels(areaW)));
        PicFont->setGeometry(twipsToPixels(Margin), twipsToPixels(header.bottom),
                             std::max(1, twipsToPixels(areaW)), barHeight);
        Top = header.bottom + double(barHeight) * TwipsPerPixel + 45;
    }
    const double Ha = H - Top - Margin;

    const CardGeometry::Panes panes = CardGeometry::panes(m_sideType, m_percent, Top, Ha);
    QWidget *media = m_sideType == 3 ? static_cast<QWidget *>(MPlayer) : Picture1;
    placeTwips(RTB, Margin, panes.textTop, areaW, std::max(0.0, panes.textHeight));
    if (panes.twoPanes) {
        placeTwips(media, Margin, panes.mediaTop, areaW, std::max(0.0, panes.mediaHeight));
        QWidget *other = media == Picture1 ? static_cast<QWidget *>(MPlayer) : Picture1;
        placeTwips(other, Margin, Top, areaW, std::max(0.0, Ha));
    } else {
        placeTwips(Picture1, Margin, Top, areaW, std::max(0.0, Ha));
        placeTwips(MPlayer, Margin, Top, areaW, std::max(0.0, Ha));
    }
    placeTwips(PicHorizontal, 0, panes.splitTop, W, CardGeometry::SplitterHeight);
    Label2->setGeometry((PicHorizontal->width() - 24) / 2, 0, 24, PicHorizontal->height());

    PicCover->setGeometry(0, 0, width(), height());
    Label1->move((width() - Label1->width()) / 2, (height() - Label1->height()) / 2);

    fitPicture();

    for (QLabel *l : {LblType, LblTitle, LblGroup}) {
        const double left = double(l->x()) * TwipsPerPixel;
        const bool besideStrip = header.stripBeside && (l != LblType || !header.labelStepsDown);
        QRect g = l->geometry();
        g.setWidth(twipsToPixels(std::abs((besideStrip ? header.labelsEnd : W - Margin) - left)));
        l->setGeometry(g);
    }
}

void FlashCard::flowCommandStrip(double widthTwips)
{
    // A toggle and the "Insert" button beneath it share a place; an options arrow follows its
    // button.
    const QList<QList<QPair<QWidget *, double>>> places{
        {{CmdFullScreen, 0}},
        {{CmdVideo1, 0}, {CmdVideo2, 0}},
        {{CmdImage1, 0}, {CmdImage2, 0}, {CmdAddImage, 540}},
        {{CmdAudio1, 0}, {CmdAudio2, 0}, {CmdAddAudio, 540}},
        {{CmdRtb1, 0}, {CmdRtb2, 0}, {CmdEdit, 525}},
    };
    const CardGeometry::StripPlaces flow = CardGeometry::stripPlaces(widthTwips);
    for (int place = 0; place < places.size(); ++place) {
        const QPointF at = flow.origins.at(place);
        for (const auto &part : places.at(place))
            part.first->move(twipsToPixels(at.x() + part.second), twipsToPixels(at.y()));
    }
}

int FlashCard::flowFormatBar(int width)
{
    // The bar's groups in pixels: font, size, formula/save/close, alignment, character formats,
    // direction, text colour with its swatch and arrow, highlight with its arrow.
    const QList<QList<QWidget *>> groups{
        {CmbFont},
        {CmbFontSize},
        {CmdFormulla, CmdSave, CmdCloseFont},
        {CmdFontLeft, CmdFontCenter, CmdFontRight},
        {CmdFontBold, CmdFontItalic, CmdFontUnderline},
        {CmdLeftDir, CmdRightDir},
        {CmdColor, CmdCooseColor},
        {CmdHighLight, CmdHighLightColor},
    };
    QList<int> widths;
    for (const QList<QWidget *> &group : groups) {
        int groupWidth = 0;
        for (const QWidget *w : group)
            groupWidth += w->width();
        widths << groupWidth;
    }
    const CardGeometry::Flow flow = CardGeometry::flowGroups(widths, width, Side + 4, 6, 2);
    for (int g = 0; g < groups.size(); ++g) {
        QPoint at = flow.origins.at(g);
        for (QWidget *w : groups.at(g)) {
            w->move(at);
            at.rx() += w->width();
        }
    }
    PicFontColor->move(CmdColor->x() + 3, CmdColor->y() + Side - 4);
    return flow.height;
}

void FlashCard::fitPicture()
{
    const QSizeF panel = Picture1->size();
    if (m_sideType & TypePictureTest) {
        for (int i = 0; i < 6; ++i) {
            const QImage &pic = m_testPictures[i];
            if (!ImgTest[i]->isHidden() && !pic.isNull())
                ImgTest[i]->setGeometry(CardGeometry::testPicture(i, pic.size(), panel));
        }
        return;
    }
    if (m_picture.isNull())
        return; // a picture without size leaves Image1 as it is
    if (!m_pictureFit) {
        Image1->setGeometry(CardGeometry::centred(m_picture.size(), panel));
        return;
    }
    if (panel.width() <= 0 || panel.height() <= 0)
        return;
    // Hidden while it is sized, so that it is drawn once.
    Image1->hide();
    Image1->setGeometry(CardGeometry::fitted(m_picture.size(), panel));
    Image1->setVisible(image1Shown());
}

void FlashCard::Image1_DblClick()
{
    m_pictureFit = !m_pictureFit;
    fitPicture();
    focusRtb();
}

void FlashCard::Image1_MouseDown(QMouseEvent *event)
{
    m_dragX = int(std::lround(event->position().x() * TwipsPerPixel));
    m_dragY = int(std::lround(event->position().y() * TwipsPerPixel));
    // A right press opens the picture menu (media commands).
}

void FlashCard::Image1_MouseMove(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_pictureFit)
        return;
    const QPoint moved(int(std::lround(event->position().x() * TwipsPerPixel)) - m_dragX,
                       int(std::lround(event->position().y() * TwipsPerPixel)) - m_dragY);
    Image1->move(CardGeometry::panned(twipsRect(Image1), twipsRect(Picture1), moved, Image1->pos()));
}

void FlashCard::ImgTest_Click(int index)
{
    if (FlashCardHost *h = host())
        h->ClickAnswer(ChooseAnswer::picture(index + 1, correctIMG));
}

void FlashCard::PicHorizontal_MouseDown(QMouseEvent *event)
{
    m_dragY = int(std::lround(event->position().y() * TwipsPerPixel));
}

void FlashCard::PicHorizontal_MouseUp(QMouseEvent *event)
{
    const std::optional<int> share = CardGeometry::draggedShare(
        double(height()) * TwipsPerPixel, twipsRect(PicHorizontal),
        int(std::lround(event->position().y() * TwipsPerPixel)) - m_dragY, m_percent);
    if (!share)
        return; // a release without real movement
    try {
        setPercent(*share);
    } catch (...) {
    }
}

void FlashCard::PicCover_Click()
{
    MainPlayer::stop();
    EndSpeech();
    try {
        setShow(-1);
    } catch (...) {
    }
}

void FlashCard::Label2_Click()
{
    try {
        setPercent(CardGeometry::swappedShare(m_percent));
    } catch (...) {
    }
}

void FlashCard::CmdFullScreen_Click()
{
    setFullScreen(!m_fullScreen);
}

void FlashCard::CmdVideo1_Click()
{
    try {
        if (m_sideType & TypeVideo)
            setFlashtype(QString::number(m_sideType - TypeVideo));
        else
            setFlashtype(QString::number((m_sideType + TypeVideo) & 3));
    } catch (...) {
    }
    focusRtb();
}

void FlashCard::CmdVideo1_MouseUp(int button)
{
    if (button == 2) {
        // The delete-video menu (media commands).
    }
}

void FlashCard::CmdVideo2_Click()
{
    if (Editable() && m_libraryId == appState().LibraryId()) {
        // The add-video menu (media commands).
    }
    focusRtb();
}

void FlashCard::CmdRtb1_Click()
{
    try {
        setFlashtype(QString::number(m_sideType & TypeText ? m_sideType - 1 : m_sideType + 1));
    } catch (...) {
    }
    focusRtb();
}

// --- Read mode and edit mode --------------------------------------------------------------------

void FlashCard::loadSavedRichText()
{
    if (!m_rtbHoldsSaved) {
        RTB->setTextRTF(m_savedRtf);
        m_rtbHoldsSaved = true;
    }
    // As after a reload, nothing from before can be undone.
    clearUndo();
    m_savedPlain = RTB->Text();
}

void FlashCard::clearUndo()
{
    QTextDocument *doc = RTB->document();
    if (doc->isUndoAvailable() || doc->isRedoAvailable()) {
        doc->setUndoRedoEnabled(false);
        doc->setUndoRedoEnabled(true);
    }
}

void FlashCard::enterReadMode(bool freshText)
{
    const int caret = RTB->SelStart();
    loadSavedRichText();
    const bool marked = findOtherFlash(); // the marking moves the caret through the text
    if (RTB->BackColor() != ReadBackColor)
        RTB->setBackColor(ReadBackColor);
    if (!PicFont->isHidden()) {
        PicFont->hide();
        layoutNow(); // the text takes the bar's room back
    }
    if (m_flashMod & ModeChooseAnswer)
        underlineAnswers();
    // Back to the caret through the start, so the view shows the text from its top. A text just
    // loaded has its caret at the start and shows its top already, unless marks moved the caret.
    if (!freshText || caret != 0 || marked || (m_flashMod & ModeChooseAnswer)) {
        RTB->setSelStart(0);
        RTB->setSelStart(caret);
    }
    RTB->setLocked(true);
}

void FlashCard::enterEditMode()
{
    if (!Editable())
        return;
    const int caret = RTB->SelStart();
    if (CmbFontSize->count() < 2)
        fillFontLists();
    loadSavedRichText();
    if (RTB->BackColor() != EditBackColor)
        RTB->setBackColor(EditBackColor);
    if (PicFont->isHidden()) {
        PicFont->show();
        layoutNow(); // the bar takes its rows above the text
    }
    PicFont->raise();
    if (!m_revealed)
        PicCover->raise();
    RTB->setSelStart(0);
    RTB->setSelStart(caret);
    RTB->setLocked(false);
    CheckRTB(); // the bar shows the font and size at the caret from the start
}

void FlashCard::underlineAnswers()
{
    QStringList answers;
    int n = 0;
    try {
        n = GetDetailAnswers(detail1, answers);
    } catch (...) {
        return;
    }
    for (int k = 1; k <= n && k < answers.size(); ++k) {
        const QString &answer = answers.at(k);
        if (answer.isEmpty())
            continue;
        // Only the last occurrence: earlier ones are usually the question's own words.
        const qsizetype at = RTB->Text().lastIndexOf(answer);
        if (at < 0)
            continue;
        RTB->setSelStart(int(at));
        RTB->setSelLength(int(answer.size()));
        RTB->setSelUnderline(true);
    }
}

bool FlashCard::findOtherFlash()
{
    if (m_id < 0 || !appState().StarWords)
        return false;
    const int start = RTB->SelStart();
    selectWhole(RTB);
    if (m_qnAns == 0 && (m_flashMod & ModeChooseAnswer))
        RTB->setSelUnderline(false);
    RTB->setSelItalic(false);
    RTB->setSelStart(0);

    QString list;
    try {
        list = FindCardTitles(RTB->Text().left(500));
    } catch (...) {
        list.clear(); // without the titles nothing is marked
    }
    const QString own = title();
    // Items "'" + title + "',".
    qsizetype pos = 0;
    while (pos < list.size()) {
        if (list.at(pos) != QLatin1Char('\''))
            break;
        const qsizetype end = list.indexOf(QLatin1String("',"), pos + 1);
        if (end < 0)
            break;
        const QString t = list.mid(pos + 1, end - pos - 1);
        pos = end + 2;
        if (t.isEmpty() || t.compare(own, Qt::CaseInsensitive) == 0)
            continue;
        const QString lower = t.toLower();
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = RTB->Text().toLower().indexOf(lower, from);
            if (at < 0)
                break;
            RTB->setSelStart(int(at));
            RTB->setSelText(QStringLiteral("`"));
            RTB->setSelStart(int(at));
            RTB->setSelLength(1);
            RTB->setSelFontSize(6);
            RTB->setSelStart(int(at + 1 + t.size()));
            RTB->setSelText(QStringLiteral("*"));
            from = at + 1 + t.size() + 1;
        }
    }
    RTB->setSelStart(start);
    return true;
}

void FlashCard::focusRtb()
{
    if (RTB->isVisibleTo(this))
        RTB->setFocus();
}

void FlashCard::reportToRibbon(const QString &id, const QString &caption, qint16 state)
{
    callHost([&](FlashCardHost &h) { return h.RibbonEditButton(id, caption, state); });
}

void FlashCard::SetEdit(const QString &command, const QString &value)
{
    if (RTB->Locked()) {
        ShowMsgBox(GetLangText(QStringLiteral("%224%")), 0, QString());
        return;
    }
    const QString left = QStringLiteral("Left Align"), right = QStringLiteral("Right Align"),
                  center = QStringLiteral("Center Align");
    try {
        if (command == right || command == left || command == center) {
            const int alignment = command == right ? 1 : (command == left ? 0 : 2);
            RTB->setSelAlignment(alignment);
            reportToRibbon(command, QString(), 1);
            for (const QString &other : {left, right, center}) {
                if (other != command)
                    reportToRibbon(other, QString(), 0);
            }
        } else if (command == QLatin1String("Font RTL") || command == QLatin1String("Font LTR")) {
            // The direction of the paragraphs under the selection; their other formats and the
            // selection stay (what turning \ltrpar into \rtlpar in the selection's RTF does).
            RTB->setSelRightToLeft(command == QLatin1String("Font RTL"));
        } else if (command == QLatin1String("Font Size")) {
            bool ok = false;
            const double size = value.trimmed().toDouble(&ok);
            if (ok && size > 0)
                RTB->setSelFontSize(size);
            const std::optional<double> now = RTB->SelFontSize();
            reportToRibbon(command, now ? sizeText(*now) : QString(), -1);
        } else if (command == QLatin1String("Font Name")) {
            RTB->setSelFontName(value);
            reportToRibbon(command, RTB->SelFontName().value_or(QString()), -1);
        } else if (command == QLatin1String("Font Bold")) {
            // A selection of mixed styles stays as it is.
            if (const auto on = RTB->SelBold())
                RTB->setSelBold(!*on);
            reportToRibbon(command, QString(), RTB->SelBold().value_or(false) ? 1 : 0);
        } else if (command == QLatin1String("Font Italic")) {
            if (const auto on = RTB->SelItalic())
                RTB->setSelItalic(!*on);
            reportToRibbon(command, QString(), RTB->SelItalic().value_or(false) ? 1 : 0);
        } else if (command == QLatin1String("Font Underline")) {
            if (const auto on = RTB->SelUnderline())
                RTB->setSelUnderline(!*on);
            reportToRibbon(command, QString(), RTB->SelUnderline().value_or(false) ? 1 : 0);
        } else if (command == QLatin1String("Font Color")) {
            RTB->setSelColor(int(qint64(CardGeometry::leadingNumber(value))));
        }
    } catch (...) {
    }
}

void FlashCard::setAlignmentCommand(int alignment)
{
    RTB->setSelAlignment(alignment);
    focusRtb();
    CheckRTB();
}

void FlashCard::CheckRTB()
{
    const std::optional<int> alignment = RTB->SelAlignment();
    CmdFontLeft->setStyle(alignment == 0 ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontCenter->setStyle(alignment == 2 ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontRight->setStyle(alignment == 1 ? CardButton::OnStyle : CardButton::OffStyle);
    if (const auto size = RTB->SelFontSize()) {
        const int i = CmbFontSize->findText(sizeText(*size));
        if (i >= 0)
            CmbFontSize->setCurrentIndex(i);
    }
    if (const auto name = RTB->SelFontName()) {
        int i = CmbFont->findText(*name, Qt::MatchFixedString);
        if (i < 0) // a font the system lacks: the one that stands in for it
            i = CmbFont->findText(QFontInfo(QFont(*name)).family(), Qt::MatchFixedString);
        if (i >= 0)
            CmbFont->setCurrentIndex(i);
    }
    CmdFontBold->setStyle(RTB->SelBold().value_or(false) ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontItalic->setStyle(RTB->SelItalic().value_or(false) ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontUnderline->setStyle(RTB->SelUnderline().value_or(false) ? CardButton::OnStyle
                                                                   : CardButton::OffStyle);
}

void FlashCard::toggleHighlight()
{
    // Black reads as 0 and gets the highlight like text without one.
    if (GetSelBackColor(*RTB) > 0)
        SetSelBackColor(*RTB, -1);
    else
        SetSelBackColor(*RTB, int(appState().HighlightColor));
}

namespace {
// A colour chosen by the user; invalid after Cancel.
QColor askColor(QWidget *parent, const QColor &initial)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::ChooseColor, QString(), QString(), 0, initial}, &answer))
        return answer.value<QColor>();
    return QColorDialog::getColor(initial, parent);
}
} // namespace

void FlashCard::chooseTextColor()
{
    const QColor c = askColor(this, m_swatch);
    if (c.isValid()) {
        setSwatch(c);
        RTB->setSelColor(int(winFromColor(c)));
        appState().SetLastColor(winFromColor(c));
    }
    focusRtb();
}

void FlashCard::chooseHighlightColor()
{
    const QColor c = askColor(this, colorFromWin(appState().HighlightColor));
    if (c.isValid()) {
        appState().SetHighlightColor(winFromColor(c));
        toggleHighlight();
    }
    focusRtb();
}

void FlashCard::setSwatch(const QColor &color)
{
    // Palettes are costly to change and every loaded side sets the swatch.
    if (color == m_swatch && m_swatch.isValid())
        return;
    m_swatch = color;
    QPalette sp = PicFontColor->palette();
    sp.setColor(QPalette::Window, color);
    PicFontColor->setPalette(sp);
    QPalette cp = CmdColor->palette();
    cp.setColor(QPalette::ButtonText, color);
    CmdColor->setPalette(cp);
}

void FlashCard::applySwatchColor()
{
    RTB->setSelColor(int(winFromColor(m_swatch)));
}

void FlashCard::CmdFormulla_Click()
{
    RTB->setSelRTF(appState().eqrtf);
    focusRtb();
}

void FlashCard::CmdRightDir_MouseDown()
{
    SetTextDirection(*RTB);
}

bool FlashCard::underlinedBefore(int textPosition) const
{
    QTextCursor c(RTB->document());
    c.setPosition(RTB->toDocumentPosition(textPosition));
    return c.charFormat().fontUnderline();
}

void FlashCard::updatePointer(QMouseEvent *event)
{
    if (!RTB->Locked())
        return;
    QWidget *window = nullptr;
    callHost([&](FlashCardHost &h) {
        window = h.hwnd();
        return true;
    });
    if (!window || window != QApplication::activeWindow())
        return;
    const int c = RTB->charFromPos(event->position().toPoint());
    const QString plain = RTB->Text();
    const QString padded = QLatin1Char(' ') + plain + QLatin1Char(' ');
    // An in-text audio marker "<NN)" around the pointer (padded positions count from 1).
    const qsizetype lt = padded.lastIndexOf(QLatin1Char('<'), c);
    const qsizetype rp = padded.indexOf(QLatin1Char(')'), c);
    const bool marker = lt >= 0 && rp >= 0 && rp - lt == 3;
    const bool answer = c < plain.size() && underlinedBefore(c);
    RTB->viewport()->setCursor(marker || answer ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void FlashCard::RTB_MouseUp(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (RTB->Locked()) {
            popupMenu(MnuRTBClick);
            if (CmdEdit->isVisibleTo(this))
                CmdEdit->setFocus();
        } else {
            const bool selection = RTB->SelLength() > 0;
            MnuRtbUndo->setEnabled(RTB->canUndo());
            MnuRtbCopy->setEnabled(selection);
            MnurtbCut->setEnabled(selection);
            MnuRtbDelete->setEnabled(selection);
            popupMenu(MnuRtbClick3);
        }
        return;
    }
    if (answerClick())
        return;
    CheckRTB();
    if (RTB->Locked())
        readModeClick();
}

void FlashCard::MnuRTBEdit_Click()
{
    if (Editable())
        TmrLocked.start();
}

void FlashCard::MnuRtbPaste_Click()
{
    if (RTB->Locked())
        return;
    const QString plain = QGuiApplication::clipboard()->text();
    // Where the clipboard's plain text lost characters, its Unicode text is pasted as plain text.
    if (plain.contains(QLatin1String("??")))
        RTB->setSelText(GetClipboardUnicode(this));
    else
        RTB->paste();
}

QAction *FlashCard::popupMenu(QMenu *menu)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, menu->objectName(), QString(), 0, QVariant()}, &answer)) {
        const QString name = answer.toString();
        for (QAction *a : menu->findChildren<QAction *>()) {
            if (a->objectName() == name && a->isVisible() && a->isEnabled()) {
                a->trigger();
                return a;
            }
        }
        return nullptr;
    }
    return menu->exec(QCursor::pos());
}

void FlashCard::prepareOptionsMenu()
{
    QStringList names;
    try {
        if (m_id < 1) {
            std::optional<QString> ids;
            callHost([&](FlashCardHost &h) {
                ids = h.labelIDs();
                return true;
            });
            if (ids && !ids->isEmpty())
                names = CardSideStore::tagNamesOf(*ids);
        } else {
            names = CardSideStore::tagNames(m_id);
        }
    } catch (...) {
        names.clear();
    }
    QString caption = GetLangText(QStringLiteral("%181%"));
    if (!names.isEmpty())
        caption += GetLangText(QStringLiteral("%11%")) + names.join(QLatin1Char('|')) +
                   GetLangText(QStringLiteral("%12%"));
    MnuLabel->setText(caption);

    ChangeTestMnu->setVisible(true);
    ChangeTitleMnu->setVisible(true);
    SideBMnu->setChecked(m_flashMod & ModeSideB);
    const bool choose = m_flashMod & ModeChooseAnswer;
    ChooseAnswerMnu->setChecked(choose);
    ChooseAnswerMnu->setVisible(true);
    SideBMnu->setVisible(true);
    ClearAnswersMnu->setVisible(choose);
    ClearCorrectMnu->setVisible(choose);
    if (m_qnAns == 1) {
        for (QAction *a : {SideBMnu, ChooseAnswerMnu, ClearAnswersMnu, ChangeTestMnu, ChangeTitleMnu})
            a->setVisible(false);
    }
}

void FlashCard::CmdEdit_Click()
{
    if (Editable() && m_libraryId == appState().LibraryId()) {
        prepareOptionsMenu();
        popupMenu(RTFMnu);
    }
    focusRtb();
}

// --- Keys, shortcuts and saving -----------------------------------------------------------------

void FlashCard::RTB_KeyDown(qint16 &keyCode, qint16 &shift)
{
    const bool digit = (keyCode >= 48 && keyCode <= 57) || (keyCode >= 96 && keyCode <= 105);
    if (digit && RTB->Locked())
        return; // goes on to the answer keys
    if (!RTB->Locked() && (shift == 2 || shift == 3)) {
        try {
            switch (keyCode) {
            case 66:
                if (const auto on = RTB->SelBold())
                    RTB->setSelBold(!*on);
                keyCode = 0;
                break;
            case 73:
                if (const auto on = RTB->SelItalic())
                    RTB->setSelItalic(!*on);
                keyCode = 0;
                break;
            case 85:
                if (const auto on = RTB->SelUnderline())
                    RTB->setSelUnderline(!*on);
                keyCode = 0;
                break;
            case 72:
                if (shift == 3) {
                    toggleHighlight();
                    keyCode = 0;
                }
                break;
            case 219:
                stepFontSizes(false);
                keyCode = 0;
                break;
            case 221:
                stepFontSizes(true);
                keyCode = 0;
                break;
            default:
                break;
            }
        } catch (...) {
        }
    }
    if (keyCode == 27 && !RTB->Locked())
        setLocked(true); // leaves edit mode without saving
    if (RTB->Locked()) {
        callHost([&](FlashCardHost &h) { return h.ClickAnswer2(keyCode, shift); });
    }
    if (shift == 2)
        ShortCut(keyCode);
}

void FlashCard::ShortCut(qint16 &keyCode)
{
    const QChar letter = QChar(ushort(keyCode));
    if (RTB->Locked()) {
        if (letter == QLatin1Char('E') && Editable() && m_libraryId == appState().LibraryId()) {
            setLocked(false);
            keyCode = 0;
        }
    } else {
        switch (letter.unicode()) {
        case 'F':
            CmdFormulla_Click();
            break;
        case 'S':
            if (Editable())
                CmdSave_Click();
            break;
        case 'I':
            SetEdit(QStringLiteral("Font Italic"), QString());
            break;
        case 'U':
            SetEdit(QStringLiteral("Font Underline"), QString());
            break;
        case 'B':
            SetEdit(QStringLiteral("Font Bold"), QString());
            break;
        case 'L':
            SetEdit(QStringLiteral("Left Align"), QString());
            break;
        case 'R':
            SetEdit(QStringLiteral("Right Align"), QString());
            break;
        case 'E':
            SetEdit(QStringLiteral("Center Align"), QString());
            break;
        case 'O':
            applySwatchColor();
            break;
        default:
            break;
        }
        if (QStringLiteral("EIRLOUBSF").contains(letter) && keyCode != 0)
            keyCode = 0;
    }
    focusRtb();
}

void FlashCard::stepFontSizes(bool larger)
{
    const int s = RTB->SelStart();
    const int n = RTB->SelLength();
    if (n <= 0)
        return;
    QTextDocument *doc = RTB->document();
    const QTextCursor sel = RTB->textCursor();
    const int start = sel.selectionStart();
    const int end = sel.selectionEnd();
    // Runs of one size, gathered first: changing a size splits and merges the fragments.
    struct Run
    {
        int from, to;
        double size;
    };
    QList<Run> runs;
    const QFont docFont = doc->defaultFont();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int from = std::max(start, f.position());
            const int to = std::min(end, f.position() + f.length());
            if (from >= to)
                continue;
            const double size =
                RichTextFormat::pointSize(RichTextFormat::effectiveFont(f.charFormat(), docFont));
            if (!runs.isEmpty() && runs.last().to == from && runs.last().size == size)
                runs.last().to = to;
            else
                runs.append({from, to, size});
        }
    }
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (const Run &r : std::as_const(runs)) {
        if (!(r.size >= 1))
            continue;
        const double size = larger ? r.size + 2 : (r.size > 2 ? r.size - 2 : r.size);
        if (size == r.size)
            continue;
        edit.setPosition(r.from);
        edit.setPosition(r.to, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontPointSize(size);
        edit.mergeCharFormat(f);
    }
    edit.endEditBlock();
    RTB->setSelStart(s);
    RTB->setSelLength(n);
}

void FlashCard::CmdSave_Click()
{
    if (Editable() && m_libraryId == appState().LibraryId())
        SaveText();
    callHost([](FlashCardHost &h) { return h.SetFocus2(); });
}

bool FlashCard::SaveText()
{
    const QString rtf = RTB->TextRTF();
    if (m_id > 0 && Editable() && m_libraryId == appState().LibraryId()) {
        try {
            CardSideStore::instance().saveRichText(m_id, m_qnAns, m_libraryId, m_guid, rtf, MaxColumnRtf);
        } catch (const std::exception &) {
            // Nothing was lost: the edits stay in the box, in edit mode, for another try.
            showSaveFailure();
            return false;
        }
        if (m_qnAns == 0)
            askForTitle();
    }
    m_savedRtf = rtf;
    m_rtbHoldsSaved = true; // the box holds what the saved text was written from
    enterReadMode();
    return true;
}

void FlashCard::askForTitle()
{
    const QString plain = RTB->Text();
    const qsizetype cr = plain.indexOf(QLatin1Char('\r'));
    const QString firstLine = cr < 0 ? plain : plain.left(cr);
    if (firstLine.contains(QLatin1String("??")) || firstLine.size() < 2)
        return;
    PronounceWord(QStringLiteral("Enter Title."), true);
    const QString answer = ShowInputBox(GetLangText(QStringLiteral("%78%")) + QStringLiteral("\r\n") +
                                            GetLangText(QStringLiteral("%201%:")) + title(),
                                        GetLangText(QStringLiteral("%52%")), firstLine);
    if (answer.size() <= 1)
        return;
    try {
        CardSideStore::instance().setTitle(m_id, answer, false);
    } catch (const DbError &) {
        showSaveFailure();
        return;
    }
    LblTitle->setText(answer);
}

void FlashCard::showSaveFailure()
{
    ShowMsgBox(GetLangText(QStringLiteral("cardsavefailed")), 0, QString());
}

void FlashCard::MnuChangeTitle_Click()
{
    QVariant stored;
    try {
        stored = CardSideStore::title(m_id);
    } catch (const DbError &) {
        return;
    }
    if (!stored.isValid())
        return; // no such card
    const QString answer = ShowInputBox(GetLangText(QStringLiteral("%93%")),
                                        GetLangText(QStringLiteral("%201%")), stored.toString());
    if (answer.size() > 1) {
        try {
            CardSideStore::instance().setTitle(m_id, answer, true);
            setTitle(answer);
        } catch (const DbError &) {
            showSaveFailure();
        }
    }
    focusRtb();
}

// --- Events -------------------------------------------------------------------------------------

bool FlashCard::eventFilter(QObject *watched, QEvent *event)
{
    if (m_destroying)
        return false;
    const QEvent::Type type = event->type();
    if (watched == RTB && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const qint16 original = qint16(VirtualKeyCode(key));
        qint16 code = original;
        qint16 shift = qint16(KeyShiftState(key->modifiers()));
        RTB_KeyDown(code, shift);
        if (original != 0 && code == 0)
            return true; // handled
        if (!key->text().isEmpty()) {
            qint16 ascii = qint16(key->text().at(0).unicode());
            RTB_KeyPress(ascii);
            if (ascii == 0)
                return true;
        }
        return false;
    }
    if (watched == m_rtbViewport) {
        if (type == QEvent::MouseButtonRelease)
            RTB_MouseUp(static_cast<QMouseEvent *>(event));
        else if (type == QEvent::MouseMove)
            updatePointer(static_cast<QMouseEvent *>(event));
        return false;
    }
    if (watched == Picture1 && type == QEvent::Resize) {
        fitPicture();
        return false;
    }
    if (watched == Image1) {
        if (type == QEvent::MouseButtonDblClick)
            Image1_DblClick();
        else if (type == QEvent::MouseButtonPress)
            Image1_MouseDown(static_cast<QMouseEvent *>(event));
        else if (type == QEvent::MouseMove)
            Image1_MouseMove(static_cast<QMouseEvent *>(event));
        return type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonPress ||
               type == QEvent::MouseMove;
    }
    if (watched == PicHorizontal) {
        if (type == QEvent::MouseButtonPress) {
            PicHorizontal_MouseDown(static_cast<QMouseEvent *>(event));
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            PicHorizontal_MouseUp(static_cast<QMouseEvent *>(event));
            return true;
        }
        return false;
    }
    // Click-like controls take the press, so that the release (the click) comes to them.
    const bool press = type == QEvent::MouseButtonPress;
    const bool release = type == QEvent::MouseButtonRelease;
    const bool leftRelease = release && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (watched == Label2 || watched == PicCover || watched == Label1) {
        if (press)
            return true;
        if (leftRelease) {
            if (watched == Label2)
                Label2_Click();
            else
                PicCover_Click();
            return true;
        }
        return false;
    }
    if (watched == LblTitle && type == QEvent::MouseButtonDblClick) {
        MnuChangeTitle_Click();
        return true;
    }
    if (watched == CmdRightDir && press && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        CmdRightDir_MouseDown();
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (watched != ImgTest[i])
            continue;
        if (press)
            return true;
        if (leftRelease &&
            ImgTest[i]->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            ImgTest_Click(i);
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
