#include "studyfillahead.h"

#include "studydisplay.h"
#include "studysession.h"

#include "cardview/flashcard.h"
#include "cardview/flashcardhost.h"
#include "core/appstate.h"
#include "core/cardpairlayout.h"
#include "core/database.h"

#include <utility>

namespace {

// The host of the views filled out of sight: what they tell a host while they are filled is told
// again when they come on show.
class SpareHost final : public FlashCardHost
{
public:
    void SetIKnow(int) override {}
    void SetFlashMod(int) override {}
    void ShowWord(const QString &) override {}
    bool CanShowWord() const override { return false; }
    qint16 hostWindowState() const override { return 0; }
    void setHostWindowState(qint16) override {}
    QWidget *hwnd() const override { return nullptr; }
};

} // namespace

bool StudyFillAhead::maySwap(const Prepared &prepared, const FlashCardRecord &card,
                             const StudyDisplay &display, quint64 indexLoads, const Shown &shown)
{
    if (prepared.cardId != card.id || prepared.indexLoads != indexLoads)
        return false;
    if (display.kind != StudyDisplay::CardItself || !display.sideB || display.sideA != prepared.sideA ||
        *display.sideB != prepared.sideB)
        return false;
    // The views on show keep their places and sizes: side B stays shown or hidden as it is, and
    // neither view is full screen or being edited.
    return display.sideBVisible != shown.sideBHidden && !shown.fullScreen && !shown.editing &&
           shown.spareA == shown.sideA && shown.spareB == shown.sideB;
}

std::optional<FlashCardRecord> StudyFillAhead::trustedRecord(const std::optional<Prepared> &prepared, int id,
                                                             qint64 totalChanges)
{
    if (prepared && prepared->cardId == id && prepared->changes >= 0 && prepared->changes == totalChanges)
        return prepared->record;
    return std::nullopt;
}

bool StudyFillAhead::untouched(const Prepared &prepared, int answeredCardId, qint64 totalChanges)
{
    return prepared.cardId != answeredCardId && prepared.changes >= 0 && totalChanges == prepared.changes;
}

StudyFillAhead::StudyFillAhead(QWidget *view, FlashCard *&sideA, FlashCard *&sideB, FlashCardHost *host,
                               StudySession &session, CardPairLayout &layout, std::function<bool()> mayFill)
    : QObject(view), m_sideA(sideA), m_sideB(sideB), m_host(host), m_session(session), m_layout(layout),
      m_mayFill(std::move(mayFill)), m_spareHost(std::make_unique<SpareHost>())
{
    m_spareA = new FlashCard(view);
    m_spareB = new FlashCard(view);
    for (FlashCard *spare : {m_spareA, m_spareB}) {
        spare->setHost(m_spareHost.get());
        spare->holdFillWrites(true);
        spare->setGeometry(0, SpareTop, view->width(), view->height());
    }
    // From the first idle moment after a card came.
    m_timer.setInterval(0);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &StudyFillAhead::fill);
}

StudyFillAhead::~StudyFillAhead()
{
    // The views call their host while they go: they go before it.
    delete m_spareA;
    m_spareA = nullptr;
    delete m_spareB;
    m_spareB = nullptr;
}

void StudyFillAhead::setEnabled(bool on)
{
    m_enabled = on;
    forget();
}

void StudyFillAhead::forget()
{
    m_prepared.reset();
    ++m_epoch;
    if (m_session.CardShown)
        m_timer.start();
}

void StudyFillAhead::schedule()
{
    m_timer.start();
}

void StudyFillAhead::stop()
{
    m_timer.stop();
}

void StudyFillAhead::drop()
{
    m_prepared.reset();
}

std::optional<FlashCardRecord> StudyFillAhead::readAhead(int id, qint64 totalChanges) const
{
    return trustedRecord(m_prepared, id, totalChanges);
}

bool StudyFillAhead::untouchedBefore(int answeredCardId) const
{
    return m_prepared && untouched(*m_prepared, answeredCardId, Database::totalChanges());
}

void StudyFillAhead::ownWriteDone(bool untouchedBefore)
{
    if (m_prepared)
        m_prepared->changes = untouchedBefore ? Database::totalChanges() : -1;
}

void StudyFillAhead::fill()
{
    m_prepared.reset();
    if (!m_enabled || !m_session.CardShown || !m_mayFill() || m_sideA->FullScreen() || m_sideB->FullScreen())
        return;
    try {
        // What the views on show still hold of their own card is stored first (a write of a
        // card forgets what was filled ahead).
        m_sideA->storeHeldWrites();
        m_sideB->storeHeldWrites();
        m_timer.stop();
        const quint64 epoch = m_epoch;
        const int id = m_session.drawNextAfter(m_session.CurrentFlashcardId);
        if (id <= 0)
            return;
        const qint64 changes = Database::totalChanges();
        const std::optional<FlashCardRecord> card = FlashCardRecord::load(id);
        // A card with a film is filled when it comes, with its player in sight.
        if (!card || !card->qnvideo.isEmpty() || !card->ansvideo.isEmpty())
            return;
        placeSpares(); // at the size of the views on show
        const int askTestMod = appState().AskTestMod;
        Prepared p;
        p.cardId = id;
        p.sideB = StudyDisplay::cardSide(*card, 1, askTestMod);
        p.sideA = StudyDisplay::cardSide(*card, 0, askTestMod);
        // Nothing is read aloud out of sight: the sides are read when they come on show.
        FlashCardSide b = p.sideB;
        FlashCardSide a = p.sideA;
        b.silent = true;
        a.silent = true;
        ShowFlashCardSide(*m_spareB, b, false);
        ShowFlashCardSide(*m_spareA, a, false);
        // Laid out now rather than by their timers, so that they come on show ready.
        for (FlashCard *spare : {m_spareA, m_spareB}) {
            if (spare->TmrResize.isActive())
                spare->layoutNow();
        }
        p.record = *card;
        // Trusted without reading it again only while nothing has been written since it was read.
        p.changes = Database::totalChanges() == changes ? changes : -1;
        p.indexLoads = m_session.index().loadCount();
        // Something forgotten while the views were filled makes them stale at once.
        if (m_epoch == epoch)
            m_prepared = std::move(p);
    } catch (const DbError &) {
        m_prepared.reset(); // the card is filled when it comes
    }
}

bool StudyFillAhead::showFor(const FlashCardRecord &card, const StudyDisplay &display)
{
    const std::optional<Prepared> p = std::exchange(m_prepared, std::nullopt);
    if (!p)
        return false;
    const Shown shown{m_sideB->isHidden(),
                      m_sideA->FullScreen() || m_sideB->FullScreen(),
                      !m_sideA->Locked() || !m_sideB->Locked(),
                      m_sideA->size(),
                      m_sideB->size(),
                      m_spareA->size(),
                      m_spareB->size()};
    if (!maySwap(*p, card, display, m_session.index().loadCount(), shown))
        return false;

    // The views filled ahead take the places of the views on show, which go out of sight.
    const auto trade = [this](FlashCard *&onShow, FlashCard *&spare) {
        const QPoint place = onShow->pos();
        onShow->move(onShow->x(), SpareTop);
        spare->move(place);
        m_layout.swapPlaces(onShow, spare);
        onShow->setHost(m_spareHost.get());
        onShow->holdFillWrites(true);
        spare->setHost(m_host);
        spare->holdFillWrites(false);
        if (!onShow->Videofilename().isEmpty())
            onShow->StopVideo();
        std::swap(onShow, spare);
    };
    trade(m_sideB, m_spareB);
    trade(m_sideA, m_spareA);
    // What the fills would have told the host (side B's visibility follows for every card), and
    // the reading aloud they left out.
    m_host->SetIKnow(m_sideA->flashMod());
    for (const auto &[view, side] : {std::pair{m_sideB, &p->sideB}, std::pair{m_sideA, &p->sideA}}) {
        if (side->reveal && !side->silent)
            view->Read(qint16(side->readStatus));
    }
    ++m_shownCount;
    return true;
}

bool StudyFillAhead::placeSpares()
{
    bool resized = false;
    const std::pair<FlashCard *, FlashCard *> pairs[] = {{m_sideA, m_spareA}, {m_sideB, m_spareB}};
    for (const auto &[onShow, spare] : pairs) {
        const QRect target(onShow->x(), SpareTop, onShow->width(), onShow->height());
        if (spare->geometry() == target)
            continue;
        resized = resized || spare->size() != target.size();
        spare->setGeometry(target);
    }
    return resized;
}

bool StudyFillAhead::contains(const QWidget *w) const
{
    for (const FlashCard *spare : {m_spareA, m_spareB}) {
        if (w && spare && (w == spare || spare->isAncestorOf(w)))
            return true;
    }
    return false;
}
