#include "flashcard.h"

#include "cardbutton.h"
#include "cardgeometry.h"
#include "cardformatbar.h"
#include "cardmenu.h"
#include "cardviewaccessible.h"
#include "cardicons.h"
#include "cardvideoplayer.h"
#include "flashcardhost.h"

#include "cards/cardsidestore.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/dberror.h"
#include "core/frminputbox.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/windowlook.h"
#include "platform/picture.h"
#include "platform/richtextbox.h"
#include "platform/windowutils.h"

#include <QAccessible>
#include <utility>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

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
    m_editor->buildFormatBar();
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

    ApplyLanguage(this, QStringLiteral("FlashCard"));
    Label1->adjustSize();
}

FlashCard::~FlashCard()
{
    // Children going away send events; none of them may reach the handlers any more.
    m_destroying = true;
    m_editor->close();
}

void FlashCard::buildPanes()
{
    m_editor = new CardTextEditor(this, *this);
    RTB = m_editor->RTB;

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->installEventFilter(this);
    Picture1->hide();
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->installEventFilter(this);
    buildChoices();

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

void FlashCard::buildMenus()
{
    RTFMnu = new QMenu(this);
    RTFMnu->setObjectName(QStringLiteral("RTFMnu"));
    FindPhraseMnu = addCardMenuItem(RTFMnu, "FindPhraseMnu", QStringLiteral("&Find Phrases"));
    FindPhraseMnu->setVisible(false);
    EditRTFMnu = addCardMenuItem(RTFMnu, "EditRTFMnu", QStringLiteral("&Edit (Ctrl+A,B)"));
    MnuLabel = addCardMenuItem(RTFMnu, "MnuLabel", QStringLiteral("Change Tags"));
    SideBMnu = addCardMenuItem(RTFMnu, "SideBMnu", QStringLiteral("Side &B"));
    ChooseAnswerMnu = addCardMenuItem(RTFMnu, "ChooseAnswerMnu", QStringLiteral("&Choose Answer mode"));
    ClearAnswersMnu = addCardMenuItem(RTFMnu, "ClearAnswersMnu", QStringLiteral("Clear Answers"));
    ClearCorrectMnu = addCardMenuItem(RTFMnu, "ClearCorrectMnu", QStringLiteral("Clear Correct Answer"));
    ChangeTestMnu = addCardMenuItem(RTFMnu, "ChangeTestMnu", QStringLiteral("Change &Test Delays"));
    DeleteMnu = addCardMenuItem(RTFMnu, "DeleteMnu", QStringLiteral("Delete FlashCard"));
    ChangeTitleMnu = addCardMenuItem(RTFMnu, "MnuChangeTitle", QStringLiteral("&Change Title"));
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
    m_choices->setTestPictures(imgFiles, appState().LibraryId());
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
    return m_editor->richText();
}

void FlashCard::setRTFText(const QString &rtf)
{
    m_editor->setRichText(rtf);
    CmdRtb1->setVisible(!rtf.isEmpty());
    CmdRtb2->setVisible(rtf.isEmpty());
}

QString FlashCard::RTFTextSel() const
{
    return m_editor->selectedRichText();
}

void FlashCard::setRTFTextSel(const QString &rtf)
{
    m_editor->setSelectedRichText(rtf);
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
    return m_editor->plainText();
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
    for (QWidget *w : {static_cast<QWidget *>(this), PicHorizontal, Picture1, PicCommands,
                       static_cast<QWidget *>(m_editor->PicFont), PicCover}) {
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
    return m_editor->locked();
}

void FlashCard::setLocked(bool value)
{
    m_editor->setLocked(value);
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
    m_editor->selectAll();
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
    if (QWidget *bar = m_editor->PicFont; !bar->isHidden()) {
        const int barHeight = m_editor->PicFont->flow(std::max(1, twipsToPixels(areaW)));
        bar->setGeometry(twipsToPixels(Margin), twipsToPixels(header.bottom),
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

void FlashCard::fitPicture()
{
    const QSizeF panel = Picture1->size();
    if (m_sideType & TypePictureTest) {
        m_choices->placePictures(panel);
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

// --- What the text editor asks of the view ------------------------------------------------------

void FlashCard::reportToRibbon(const QString &id, const QString &caption, qint16 state)
{
    callHost([&](FlashCardHost &h) { return h.RibbonEditButton(id, caption, state); });
}

void FlashCard::giveFocusBack()
{
    callHost([](FlashCardHost &h) { return h.SetFocus2(); });
}

QWidget *FlashCard::hostWindow() const
{
    QWidget *window = nullptr;
    callHost([&](FlashCardHost &h) {
        window = h.hwnd();
        return true;
    });
    return window;
}

void FlashCard::keyToHost(qint16 keyCode, qint16 shift)
{
    callHost([&](FlashCardHost &h) { return h.ClickAnswer2(keyCode, shift); });
}

void FlashCard::formatBarRaised()
{
    if (!m_revealed)
        PicCover->raise(); // the cover stays over the bar
}

void FlashCard::afterReadMenu()
{
    if (CmdEdit->isVisibleTo(this))
        CmdEdit->setFocus();
}

void FlashCard::SetEdit(const QString &command, const QString &value)
{
    m_editor->SetEdit(command, value);
}

QAction *FlashCard::popupMenu(QMenu *menu)
{
    return popupCardMenu(menu);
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

// --- Saving and the title ----------------------------------------------------------------------

void FlashCard::CmdSave_Click()
{
    m_editor->CmdSave_Click();
}

bool FlashCard::textChangeable() const
{
    return Editable() && m_libraryId == appState().LibraryId();
}

bool FlashCard::storeText(const QString &rtf)
{
    if (m_id > 0 && textChangeable()) {
        try {
            CardSideStore::instance().saveRichText(m_id, m_qnAns, m_libraryId, m_guid, rtf, MaxColumnRtf);
        } catch (const std::exception &) {
            showSaveFailure();
            return false;
        }
        if (m_qnAns == 0)
            askForTitle();
    }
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
    return QWidget::eventFilter(watched, event);
}
