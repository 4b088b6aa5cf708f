// The study view's ribbon commands and menus.
#include "quendal.h"

#include "studycommandhost.h"
#include "studycommands.h"
#include "studymenus.h"

#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "platform/clipboard/droppeddata.h"
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/widgets/afterdrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace {

void paintBackColor(QWidget *w, const QColor &color)
{
    if (!w || !color.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

class QuendalCommandHost : public StudyCommandHost
{
public:
    explicit QuendalCommandHost(Quendal &view) : m_view(view) {}

    QWidget *commandWindow() override { return &m_view; }
    ACPRibbon *commandRibbon() override { return m_view.ACPRibbon1; }
    int commandCardId() const override { return m_view.CurrentFlashcardId(); }
    QMenu *positionMenu() override { return m_view.FlashCardPositionMnu; }
    void showWordLater(const QString &key) override { m_view.ShowWord(key); }

    void repaintBackColor() override
    {
        const QColor back = appState().FormBackColor;
        for (QWidget *w : {static_cast<QWidget *>(&m_view), m_view.PicButtons, m_view.PicStatus,
                           m_view.PicHorizontal, m_view.PicVertical})
            paintBackColor(w, back);
        for (FlashCard *card : m_view.cardViews()) {
            if (card)
                card->setBackColor(back);
        }
    }

    void stopCardVideos() override
    {
        for (FlashCard *card : m_view.cardViews()) {
            if (card)
                card->StopVideo();
        }
    }

private:
    Quendal &m_view;
};

// Plain text dropped onto the status strip or onto the view (outside its card views) becomes
// side A of a new card.
class TextDropTarget : public QObject
{
public:
    TextDropTarget(Quendal &view, QObject *parent) : QObject(parent), m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove &&
            event->type() != QEvent::Drop)
            return false;
        auto *drop = static_cast<QDropEvent *>(event);
        const bool onView = watched == &m_view;
        if (!drop->mimeData()->hasText() || (onView && overCardView(drop->position().toPoint()))) {
            drop->ignore();
            return true;
        }
        if (event->type() != QEvent::Drop) {
            drop->acceptProposedAction();
            return true;
        }
        DroppedData::accept(drop, false);
        // The text becomes a card side: it is taken within a card side's bound, or refused and said,
        // once the drop is over.
        const PastedData::Text dropped = PastedData::text(drop->mimeData(), PasteLimits::MaxTextBytes);
        AfterDrop::run(&m_view, [dropped, onView] {
            if (PastedData::refuseIfTooLarge(dropped, PasteLimits::MaxTextBytes, true) ||
                dropped.text.isEmpty() || !coreHooks().showAddCard)
                return;
            AddCardOpening opening;
            opening.sideA = dropped.text;
            // On the view: modal, with the main window minimised meanwhile and given its state back
            // after.
            opening.modal = onView;
            try {
                coreHooks().showAddCard(opening);
            } catch (const std::exception &) {
            }
        });
        return true;
    }

private:
    bool overCardView(const QPoint &pos) const
    {
        const QWidget *child = m_view.childAt(pos);
        for (const FlashCard *card : {m_view.FlashCard1, m_view.FlashCard2}) {
            if (card && child && (child == card || card->isAncestorOf(child)))
                return true;
        }
        return false;
    }

    Quendal &m_view;
};

} // namespace

StudyCommands &studyCommandsOf(Quendal &view)
{
    auto *commands =
        view.findChild<StudyCommands *>(QStringLiteral("StudyCommands"), Qt::FindDirectChildrenOnly);
    if (commands)
        return *commands;
    commands = new StudyCommands(std::make_unique<QuendalCommandHost>(view));
    auto *drops = new TextDropTarget(view, commands);
    for (QWidget *target : {static_cast<QWidget *>(&view), view.PicStatus}) {
        if (!target)
            continue;
        target->setAcceptDrops(true);
        target->installEventFilter(drops);
    }
    return *commands;
}

void Quendal::ribbonCommand(const QString &id)
{
    const QPointer<Quendal> self(this);
    studyCommandsOf(*this).run(id);
    // A command may have taken the view away (log out); a view still here catches up.
    if (self)
        catchUp(true);
}

void Quendal::CmdUserName_Click()
{
    StudyMenus::popup(studyCommandsOf(*this).menus().UserMnu, nullptr, CmdUserName);
}

// Tried again at each tick until the list shows.
void Quendal::TimShowWord_Timer()
{
    bool shown = false;
    try {
        shown = studyCommandsOf(*this).openCardList(ShowWordKey);
    } catch (const std::exception &) {
    }
    if (shown)
        TimShowWord.stop();
    else
        TimShowWord.start();
}
