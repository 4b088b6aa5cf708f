#include "flashcard.h"

#include "cardbutton.h"
#include "cardformatbar.h"
#include "cardgeometry.h"
#include "cardicons.h"
#include "cardmenu.h"
#include "cardvideoplayer.h"
#include "cardviewaccessible.h"
#include "flashcardhost.h"
#include "shownpictures.h"

#include "cards/cardsidestore.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/picturerefusaltext.h"
#include "core/serialdate.h"
#include "core/windowlook.h"
#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/messagelayout.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFileInfo>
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
    // The keyboard reaches it too: Space or Enter shows the side. A click leaves the focus where
    // it was, as on the card's buttons.
    pressableLabel(Label1);
    Label1->setFocusPolicy(Qt::TabFocus);
    Label1->setAlignment(Qt::AlignCenter);
    PicCover->raise();
    connect(ShownPictures::instance(), &ShownPictures::drawn, this, &FlashCard::pictureDrawn);
    // The drop targets of the media commands include the cover.
    buildMediaMenus();
    buildWordMenu();

    TmrResize.setInterval(50);
    TmrResize.setSingleShot(true);
    connect(&TmrResize, &QTimer::timeout, this, &FlashCard::layoutNow);

    ApplyLanguage(this, QStringLiteral("FlashCard"));
    setBoxNumber(m_boxNumber); // the caption the language gives it names box 0 in Latin digits
    Label1->adjustSize();
    // Room for the frame drawn round it while it has the focus.
    Label1->resize(Label1->size() + QSize(2 * Label1->lineWidth(), 2 * Label1->lineWidth()));
}

FlashCard::~FlashCard()
{
    // Children going away send events; none of them may reach the handlers any more.
    m_destroying = true;
    m_editor->close();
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
    showPicture();
}

void FlashCard::showPicture()
{
    // A file that cannot be read shows no picture rather than the previous card's; a picture file
    // that cannot be shown says so in the picture's place, and so does one still being drawn.
    const ShownPictures::Look look = ShownPictures::look(m_imageFile);
    m_picture = look.picture.toImage();
    const QFileInfo file(m_imageFile);
    m_pictureDrawing = look.state == ShownPictures::State::Drawing;
    m_pictureRefused = look.state == ShownPictures::State::Refused && file.isFile() && file.size() > 0;
    if (m_pictureDrawing)
        Image1->setText(GetLangText(QStringLiteral("picturedrawing")));
    else if (m_pictureRefused)
        Image1->setText(pathsOnOwnLines(PictureRefusalText(look.refusal)));
    else
        Image1->setPixmap(look.picture);
    Image1->setVisible(image1Shown());
    fitPicture();
}

void FlashCard::pictureDrawn(const QString &path)
{
    // The view may show another card by now: only the drawing of the picture it waits for counts.
    if (m_pictureDrawing && path == m_imageFile)
        showPicture();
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
    // The text pane at the view's size first: pictures wider than it are asked for at its width.
    if (TmrResize.isActive() || testAttribute(Qt::WA_PendingResizeEvent) ||
        !RTB->testAttribute(Qt::WA_Resized))
        layoutNow();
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
    m_textTooLarge = false;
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
    LblGroup->setText(m_id > 0 ? isolateDirection(CardSideStore::groupPath(m_id)) : QString());
}

void FlashCard::setBoxNumber(int value)
{
    m_boxNumber = value;
    CmdBoxNumber->setText(boxName(value));
}

QString FlashCard::text() const
{
    return m_editor->plainText();
}

QString FlashCard::shownText() const
{
    return m_editor->shownText();
}

bool FlashCard::textEmpty() const
{
    return m_editor->textEmpty();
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
    // The card's number is shown and spoken in the interface language's digits.
    const QString shown = InInterfaceDigits(value);
    if (shown == LblType->text())
        return;
    LblType->setText(shown);
    RTB->setAccessibleName(spokenText(shown)); // the side's text box is named by the side's label
    // Its picture too, which a screen reader would else find as an image without a name.
    Image1->setAccessibleName(GetLangText(QStringLiteral("pictureof")).arg(spokenText(shown)));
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
    LblTitle->setText(
        isolateDirection(shown.contains(QLatin1String("??")) ? QStringLiteral("[unicode]") : shown));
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
    if (!textEmpty() || RTB->TextRTF().size() > 2000)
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
    if (m_holdWrites)
        m_heldWrites.clear();
    else
        storeHeldWrites();
    setUpdatesEnabled(false);
    m_filling = true; // the cover goes up or down once, when the side is whole
}

void FlashCard::endFill()
{
    m_filling = false;
    m_rowValues.clear();
    if (!m_fillWrites.isEmpty()) {
        auto writes = std::exchange(m_fillWrites, {});
        if (m_holdWrites)
            m_heldWrites = std::move(writes);
        else
            storeWrites(writes);
    }
    placeCover();
    setUpdatesEnabled(true);
    QWidget::setVisible(true);
}

void FlashCard::storeHeldWrites()
{
    if (!m_heldWrites.isEmpty())
        storeWrites(std::exchange(m_heldWrites, {}));
}

void FlashCard::storeWrites(const QList<std::pair<QString, QVariant>> &writes)
{
    try {
        if (m_id > 0)
            CardSideStore::instance().setColumns(m_id, writes);
    } catch (...) {
        // As a failing setter: the view shows its values all the same.
    }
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

void FlashCard::focusRtb()
{
    QWidget *held = window()->focusWidget();
    if (qobject_cast<QAbstractButton *>(held) && held != this && isAncestorOf(held)) {
        const std::pair<QWidget *, QWidget *> samePlace[] = {
            {CmdImage2, CmdImage1}, {CmdImage1, CmdImage2}, {CmdVideo2, CmdVideo1}, {CmdVideo1, CmdVideo2},
            {CmdAudio2, CmdAudio1}, {CmdAudio1, CmdAudio2}, {CmdRtb2, CmdRtb1},     {CmdRtb1, CmdRtb2}};
        for (const auto &[gone, there] : samePlace) {
            if (held == gone && !held->isVisibleTo(window()))
                held = there;
        }
        if (held->isVisibleTo(window()) && held->isEnabled()) {
            held->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_editor->focusText();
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
    // The menus of the view's buttons open under their button; the others at the pointer.
    const std::pair<const QMenu *, const QWidget *> buttons[] = {
        {RTFMnu, CmdEdit},
        {BoxMnu, CmdBoxNumber},
        {m_media->AImageMnu, CmdAddImage},
        {m_media->AddImageFlashMnu, CmdImage2},
        {m_media->AAudioMnu, CmdAddAudio},
        {m_media->AVideoMnu, CmdVideo2},
    };
    for (const auto &[shown, button] : buttons) {
        if (shown == menu)
            return popupCardMenu(menu, button);
    }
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
