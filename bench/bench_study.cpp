// The road of one answer on a large set: 100,000 cards (half of them due), 1,000,000 history
// rows, 1,000 groups. Each step answers the card on show ("I know", or "I don't know" every fifth
// time), then finds the next card, reads its row and the status line's due count. Prints the
// median and the 99th percentile per step, unfiltered and with a group filter, per test order.
#include "cards/flashcardrecord.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "study/studysession.h"
#include "benchsets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Figures
{
    double median = 0;
    double p99 = 0;
    double load = 0;
};

Figures run(int set, int order, int steps)
{
    appState().TestOrder = order;
    StudySession session;
    QElapsedTimer clock;
    clock.start();
    session.index().load(set, order);
    Figures f;
    f.load = double(clock.nsecsElapsed()) / 1e6;
    int id = session.nextDueCard();
    if (!id)
        std::printf("  (no card due: %d due)\n", session.countDue());
    std::vector<double> times;
    times.reserve(size_t(steps));
    for (int i = 0; i < steps && id; ++i) {
        auto card = FlashCardRecord::load(id);
        clock.restart();
        session.CurrentFlashcardId = id;
        const StudySession::AnsweredCard answered{card->boxnumber, card->testmod, card->guid};
        if (i % 5 == 4)
            session.recordNotKnown(answered);
        else
            session.recordKnown(answered);
        id = session.nextDueCard();
        if (id) {
            card = FlashCardRecord::load(id);
            const QString status = session.statusCaption();
            Q_UNUSED(status);
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        f.median = times[times.size() / 2];
        f.p99 = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
    }
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    std::printf("making 100,000 cards and 1,000,000 history rows...\n");
    const int set = makeBigStudySet();
    const int steps = 1000;
    for (int filtered = 0; filtered < 2; ++filtered) {
        appState().SetActiveGroup(filtered ? 2 : 0); // group 2 and its subtree: about a tenth of the cards
        for (int order = 0; order < 4; ++order) {
            const Figures f = run(set, order, steps);
            std::printf("%-14s order %d: answer -> next card  median %.3f ms  p99 %.3f ms  (index load %.1f ms)\n",
                        filtered ? "group filter" : "all cards", order, f.median, f.p99, f.load);
        }
    }
    return 0;
}
