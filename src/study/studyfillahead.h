#pragma once

#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"

#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CardPairLayout;
class FlashCard;
class FlashCardHost;
class StudySession;
class QWidget;
struct StudyDisplay;

// The next card's views, filled out of sight while a card is on show. From an idle moment after a
// card came, the card that comes next is drawn and filled into a second pair of card views, kept
// visible but outside the study view's area (moving a view in costs far less than showing one).
// The answer then only trades the pairs' places, when the card drawn, its row and what the views
// would show of it are what was filled and nothing else changed meanwhile; otherwise the views
// on show are filled as always.
class StudyFillAhead : public QObject
{
    Q_OBJECT
public:
    static constexpr int SpareTop = -20000; // where the views filled ahead lie, in pixels

    // What the views filled ahead hold, and what it was filled from.
    struct Prepared
    {
        int cardId = 0;
        FlashCardRecord record; // the card's row as it was filled
        // Database::totalChanges() when it was read, moved on past the study's own answers; -1
        // once another write may have changed the row.
        qint64 changes = -1;
        FlashCardSide sideA;
        FlashCardSide sideB;
        quint64 indexLoads = 0; // the due index's reads when it was drawn
    };

    // The views on show as far as the trade depends on them.
    struct Shown
    {
        bool sideBHidden = false;
        bool fullScreen = false; // either view
        bool editing = false;    // either view
        QSize sideA, sideB;
        QSize spareA, spareB;
    };

    // Whether the views filled from `prepared` may come on show for the card drawn and the display
    // decided for it, the due index having been read `indexLoads` times by now.
    static bool maySwap(const Prepared &prepared, const FlashCardRecord &card, const StudyDisplay &display,
                        quint64 indexLoads, const Shown &shown);
    // The row read ahead for card `id`, while no row was written since it was read.
    static std::optional<FlashCardRecord> trustedRecord(const std::optional<Prepared> &prepared, int id,
                                                        qint64 totalChanges);
    // Whether nothing was written since the card filled ahead was read, asked before an answer's
    // own write: the answer writes the card on show and its history, never the card filled ahead,
    // so the row filled stays trusted past that write.
    static bool untouched(const Prepared &prepared, int answeredCardId, qint64 totalChanges);

    // sideA and sideB are the study view's pointers to the views on show, which a trade swaps;
    // host is the study view, which takes the calls of the views on show. mayFill tells whether
    // the view can fill ahead now (it is on screen and no card is on its way).
    StudyFillAhead(QWidget *view, FlashCard *&sideA, FlashCard *&sideB, FlashCardHost *host,
                   StudySession &session, CardPairLayout &layout, std::function<bool()> mayFill);
    ~StudyFillAhead() override;

    // On unless turned off.
    void setEnabled(bool on);
    // Something other than an answer happened (a command, a setting, another window, a write of
    // a card): what was filled ahead may no longer be what the views would show. It is filled
    // again at the next idle moment while a card is on show.
    void forget();
    // A card came on show: the next one is filled at the next idle moment.
    void schedule();
    // Nothing is filled while the next card is sought.
    void stop();
    // Nothing was filled, or what was is no use any more (the card drawn was none, a read failed).
    void drop();

    // The row to show for card `id`: the one read ahead when nothing was written since.
    std::optional<FlashCardRecord> readAhead(int id, qint64 totalChanges) const;
    // Brings the views filled ahead on show for the card drawn, in place of the views on show;
    // false (and nothing moved) when they may not be used.
    bool showFor(const FlashCardRecord &card, const StudyDisplay &display);

    // Around an answer's own write of the card on show: asked before it, told after it.
    bool untouchedBefore(int answeredCardId) const;
    void ownWriteDone(bool untouchedBefore);

    // Gives the spare views the places of the views on show, out of sight; true when a size
    // changed.
    bool placeSpares();
    // Whether a widget is, or lies inside, a spare view.
    bool contains(const QWidget *w) const;

    FlashCard *spareA() const { return m_spareA; }
    FlashCard *spareB() const { return m_spareB; }
    // How many cards came on show through views filled ahead.
    int shownCount() const { return m_shownCount; }
    // Whether the views are filled ahead now, and whether a fill waits for an idle moment.
    bool hasPrepared() const { return m_prepared.has_value(); }
    bool pending() const { return m_timer.isActive(); }

private:
    void fill();

    FlashCard *&m_sideA;
    FlashCard *&m_sideB;
    FlashCardHost *m_host;
    StudySession &m_session;
    CardPairLayout &m_layout;
    std::function<bool()> m_mayFill;
    std::unique_ptr<FlashCardHost> m_spareHost; // takes the spare views' calls while out of sight
    FlashCard *m_spareA = nullptr;
    FlashCard *m_spareB = nullptr;
    std::optional<Prepared> m_prepared;
    quint64 m_epoch = 0; // raised whenever what was filled ahead is forgotten
    QTimer m_timer;
    bool m_enabled = true;
    int m_shownCount = 0;
};
