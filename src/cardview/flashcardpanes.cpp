// The card view's panes: making them, laying them out, and the picture, the splitter, the cover
// and the video buttons under the mouse.
#include "flashcard.h"

#include "cardbutton.h"
#include "cardformatbar.h"
#include "cardgeometry.h"
#include "cardicons.h"
#include "cardmenu.h"
#include "cardvideoplayer.h"
#include "cardviewaccessible.h"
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
#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/windowutils.h"

#include <QAccessible>
#include <utility>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include <cmath>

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
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setWordWrap(true);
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
    CmdBoxNumber->setFocusPolicy(Qt::TabFocus); // as the card's other buttons
    connect(CmdBoxNumber, &QPushButton::clicked, this, &FlashCard::CmdBoxNumber_Click);

    placeHeader(4215, false);
}

void FlashCard::placeHeader(double labelsEnd, bool typeStepsDown)
{
    // The labels reach from their places to the end given; the type label to the view's edge when
    // it lies above the command strip.
    const double W = double(width()) * TwipsPerPixel;
    const auto label = [&](QLabel *l, double left, double top, double height, bool toEdge) {
        placeTwips(l, left, top, std::abs((toEdge ? W - CardGeometry::Margin : labelsEnd) - left), height);
    };
    label(LblType, 120, 0, 285, typeStepsDown);
    placeTwips(CmdBoxNumber, 120, 300, 915, 375);
    label(LblGroup, 120, 420, 240, false);
    label(LblTitle, 1140, 420, 240, false);
    placeTwips(LblAnswer, 1620, 300, 2595, 435);
}

void FlashCard::buildCommandStrip()
{
    PicCommands = new QWidget(this);
    PicCommands->setObjectName(QStringLiteral("PicCommands"));
    PicCommands->setAutoFillBackground(true);

    auto button = [this](const char *name, const char *icon, const QString &tip, double left, double width) {
        auto *b = new CardButton(PicCommands, QLatin1String(name), cardIcon(QLatin1String(icon)), tip);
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

void FlashCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeStep();
}

void FlashCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        TmrResize.start(); // laid out again, mirrored or not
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
    QRect r = CardGeometry::toPixels(left, top, width, height);
    // Right to left the view is laid out mirrored: the command strip at the left, the labels
    // from the right.
    if (w->parentWidget() == this)
        r = QStyle::visualRect(layoutDirection(), rect(), r);
    w->setGeometry(r);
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

    placeHeader(header.stripBeside ? header.labelsEnd : W - Margin,
                !header.stripBeside || header.labelStepsDown);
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
    const bool mirrored = isRightToLeft();
    for (int place = 0; place < places.size(); ++place) {
        const QPointF at = flow.origins.at(place);
        for (const auto &[button, offset] : places.at(place)) {
            const int x = twipsToPixels(at.x() + offset);
            button->move(mirrored ? PicCommands->width() - x - button->width() : x, twipsToPixels(at.y()));
        }
    }
}

void FlashCard::fitPicture()
{
    const QSizeF panel = Picture1->size();
    if (m_sideType & TypePictureTest) {
        m_choices->placePictures(panel);
        return;
    }
    if (m_pictureRefused || m_pictureDrawing) {
        Image1->setGeometry(QRect(QPoint(), panel.toSize()));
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
