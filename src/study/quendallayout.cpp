// The study view's layout: where the ribbon's band, the group panel, the card views, the
// splitter and the status strip go (worked out by StudyLayout), and the splitter drags.
#include "quendal.h"

#include "cardview/flashcard.h"
#include "core/database.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

void Quendal::placeCounters()
{
    if (!ACPRibbon1)
        return;
    // The band is the ribbon's: until the layout gives the ribbon the view's width (the set is
    // named before), it is laid out in the width the ribbon has, never past its edge.
    const double w = pixelsToTwips(ACPRibbon1->width());
    // Where the tabs end, counted from the ribbon's leading edge.
    int tabsEnd = 0;
    const QStringList tabs = ACPRibbon1->tabIds();
    for (const QString &id : tabs) {
        const QRect r = ACPRibbon1->tabRect(id);
        if (!r.isNull())
            tabsEnd = std::max(tabsEnd,
                               ACPRibbon1->isRightToLeft() ? ACPRibbon1->width() - r.left() : r.right() + 1);
    }
    const StudyLayout::Band band = StudyLayout::band(
        w, ACPRibbon::CollapsedHeight * TwipsPerPixel, pixelsToTwips(LblDontKnow->sizeHint().width()),
        pixelsToTwips(LblKnow->sizeHint().width()), pixelsToTwips(tabsEnd));
    place(LblDontKnow, band.dontKnow);
    place(LblKnow, band.know);

    // Only a set name too long for its room is cut.
    const QFontMetrics metrics(Lb1LibraryName->font());
    const int room = twipsToPixels(band.nameRoom);
    const QString name = metrics.elidedText(m_setName, Qt::ElideRight,
                                            std::max(0, room - metrics.horizontalAdvance(m_setFilters)));
    Lb1LibraryName->setText(name + m_setFilters);
    const StudyLayout::Box nameBox =
        StudyLayout::nameBox(band, w, pixelsToTwips(metrics.horizontalAdvance(Lb1LibraryName->text()) + 4));
    place(Lb1LibraryName, nameBox);
    // With no room at all it is not on show, rather than shown where nobody sees it.
    Lb1LibraryName->setHidden(twipsToPixels(nameBox.width) <= 0);
}

// --- Layout -------------------------------------------------------------------------------------

void Quendal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void Quendal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing is drawn where the parts stand before any layout: a layout still waiting for its
    // timer is done as the view comes on show; later resizes wait for the timer.
    if (TmrResize.isActive())
        TmrResize_Timer();
}

void Quendal::Resize()
{
    UserControl_Resize();
}

void Quendal::UserControl_Resize()
{
    TmrResize.stop();
    TmrResize.start();
}

QRect Quendal::twipsRect(const QWidget *w) const
{
    return m_layout.rect(w);
}

void Quendal::place(QWidget *w, const StudyLayout::Box &box)
{
    m_layout.place(w, box.left, box.top, box.width, box.height);
}

void Quendal::TmrResize_Timer()
{
    TmrResize.stop();
    const AppState &s = appState();
    ACPRibbon1->setGeometry(
        0, 0, width(), ACPRibbon1->Expanded() ? ACPRibbon1->expandedHeight() : ACPRibbon::CollapsedHeight);
    PicUser->setVisible(ACPRibbon1->Expanded());

    StudyLayout::Sizes sizes;
    sizes.width = pixelsToTwips(width());
    sizes.height = pixelsToTwips(height());
    sizes.ribbon = pixelsToTwips(ACPRibbon1->height());
    sizes.ribbonBand = ACPRibbon::CollapsedHeight * TwipsPerPixel;
    sizes.hasGroup = CTLesson1 != nullptr;
    sizes.group = CTLesson1 ? pixelsToTwips(CTLesson1->width()) : 0;
    sizes.sideBHidden = FlashCard2->isHidden();
    sizes.stacked = s.FlashCardPosition != 0;
    sizes.shareStacked = s.FlashCardPositionPercentH;
    sizes.shareSideBySide = s.FlashCardPositionPercentV;
    sizes.minHeightA = CardPairLayout::minimumHeight(FlashCard1);
    sizes.minHeightB = CardPairLayout::minimumHeight(FlashCard2);
    sizes.minWidthA = CardPairLayout::minimumWidth(FlashCard1);
    sizes.minWidthB = CardPairLayout::minimumWidth(FlashCard2);
    sizes.picture = pixelsToTwips(PicUserPixels);
    sizes.sideAKept = twipsRect(FlashCard1);
    const StudyLayout::Places p = StudyLayout::places(sizes);

    if (p.group)
        place(CTLesson1, *p.group);
    place(FlashCard1, p.sideA);
    place(FlashCard2, p.sideB);
    PicHorizontal->setVisible(p.stackedSplitter);
    PicVertical->setVisible(p.sideBySideSplitter);
    if (p.stackedSplitter)
        place(PicHorizontal, p.splitter);
    else if (p.sideBySideSplitter)
        place(PicVertical, p.splitter);

    place(PicStatus, p.status);
    place(PicUser, p.picture);
    PicUser->raise();
    // The picture stands at the band's trailing end; where the tab's groups reach it, the groups
    // win, so that every button stays in sight and can be clicked.
    if (PicUser->isVisibleTo(this)) {
        const QStringList cats = ACPRibbon1->catIds(ACPRibbon1->currentTab());
        for (const QString &id : cats) {
            if (ACPRibbon1->catRect(id).intersects(PicUser->geometry())) {
                PicUser->setVisible(false);
                break;
            }
        }
    }

    // The panel first: its buttons are placed in its width, mirrored right to left.
    place(PicButtons, p.buttons);
    place(CmdIKnow, p.iKnow);
    place(CmdIknow1, p.iKnow);
    place(cmdDontKnow, p.dontKnow);
    place(CmdOkMore, p.more);
    place(CmdBack, p.undo);
    place(CmdUserName, p.user);
    place(Label1, p.counter);
    place(PicAudio, p.audio);
    const QRect audioInside = PicAudio->contentsRect();
    LblAudio2->setGeometry(audioBarFill(audioInside.size(), LblAudio2->width(), layoutDirection())
                               .translated(audioInside.topLeft()));
    Lb1Audio->setGeometry(audioInside);
    placeCounters();

    place(TxtKeyPress, p.keySink);
    if (m_fillAhead->placeSpares())
        m_fillAhead->forget(); // filled ahead at another size
}

void Quendal::HorizontalMnu_Click()
{
    try {
        appState().SetFlashCardPosition(1);
    } catch (const DbError &e) {
        reportDbError(e);
    }
    HorizontalMnu->setChecked(true);
    VerticalMnu->setChecked(false);
    UserControl_Resize();
}

void Quendal::VerticalMnu_Click()
{
    try {
        appState().SetFlashCardPosition(0);
    } catch (const DbError &e) {
        reportDbError(e);
    }
    HorizontalMnu->setChecked(false);
    VerticalMnu->setChecked(true);
    UserControl_Resize();
}

void Quendal::PicHorizontal_MouseMove(Qt::MouseButtons buttons, int y)
{
    if (m_layout.dragStacked(buttons, PicHorizontal, FlashCard1, FlashCard2, y))
        UserControl_Resize();
}

void Quendal::PicVertical_MouseMove(Qt::MouseButtons buttons, int x)
{
    if (m_layout.dragSideBySide(buttons, PicVertical, x, this))
        UserControl_Resize();
}

void Quendal::PicHorizontal_MouseUp()
{
    try {
        Database::exec(QStringLiteral("UPDATE libraries SET FlashCardPositionPercentH=? WHERE id=?"),
                       {appState().FlashCardPositionPercentH, appState().LibraryId()});
    } catch (const DbError &e) {
        reportDbError(e);
    }
}

void Quendal::PicVertical_MouseUp()
{
    try {
        Database::exec(QStringLiteral("UPDATE libraries SET FlashCardPositionPercentv=? WHERE id=?"),
                       {appState().FlashCardPositionPercentV, appState().LibraryId()});
    } catch (const DbError &e) {
        reportDbError(e);
    }
}

bool Quendal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == window() && type == QEvent::WindowActivate) {
        // After the activation is done, so that the focus it restores does not win.
        QMetaObject::invokeMethod(
            this, [this] { catchUp(false); }, Qt::QueuedConnection);
        return false;
    }
    if (watched == PicHorizontal || watched == PicVertical) {
        if (type == QEvent::MouseMove) {
            const auto *m = static_cast<QMouseEvent *>(event);
            const QPoint pos = m->position().toPoint();
            if (watched == PicHorizontal)
                PicHorizontal_MouseMove(m->buttons(), pos.y());
            else
                PicVertical_MouseMove(m->buttons(), pos.x());
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            if (watched == PicHorizontal)
                PicHorizontal_MouseUp();
            else
                PicVertical_MouseUp();
            return true;
        }
    }
    if (watched == Lb1Audio && type == QEvent::MouseButtonPress) {
        const auto *m = static_cast<QMouseEvent *>(event);
        Lb1Audio_MouseDown(m->button(), int(m->position().x()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
