// The study engine on a large set, without the views.
//
//   bench_study [cards [answers]]     (defaults: 100,000 cards, 1,000 answers)
//
// The set has `cards` cards (half of them due), ten history rows per card up to 1,000,000, and
// 1,000 groups. First the opening of the set: the due index loaded and the first card chosen,
// the median of three openings, per test order, unfiltered and with a group filter (run with
// 10,000, 100,000 and 1,000,000 cards and 0 answers for the set-open figures). Then, per test
// order and filter, `answers` steps: each answers the card on show ("I know", or "I don't know"
// every fifth time), then finds the next card, reads its row and the status line's due count.
// The event loop runs between steps, as it does between a learner's answers. Prints the median,
// p95, p99 and the longest step, and the resident memory at the end.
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
#include <ctime>
#include <vector>

namespace {
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The index loaded and the first card chosen, as the study view does when the set opens: the
// time it took, and the thread's own time (the same less waits for other processes).
std::pair<double, double> openSet(int set, int order)
{
    StudySession session;
    QElapsedTimer clock;
    const double cpuStart = threadCpuMs();
    clock.start();
    session.index().load(set, order);
    const int id = session.nextDueCard();
    const int due = session.countDue();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const double cpu = threadCpuMs() - cpuStart;
    if (!id)
        std::printf("  (no card due: %d due)\n", due);
    return {ms, cpu};
}

// The wall-clock figures, and the longest step in the thread's own time (a step much longer in
// wall-clock time than in thread time waited: for the disk, or for other processes).
std::pair<StepFigures, double> answerRun(int set, int order, int steps)
{
    StudySession session;
    session.index().load(set, order);
    int id = session.nextDueCard();
    if (!id)
        std::printf("  (no card due: %d due)\n", session.countDue());
    std::vector<double> times;
    times.reserve(size_t(steps));
    double longestCpu = 0;
    QElapsedTimer clock;
    for (int i = 0; i < steps && id; ++i) {
        auto card = FlashCardRecord::load(id);
        const double cpuStart = threadCpuMs();
        clock.start();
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
        longestCpu = std::max(longestCpu, threadCpuMs() - cpuStart);
        QCoreApplication::processEvents();
    }
    return {stepFigures(times), longestCpu};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int cards = countArgument(argc, argv, 1, 100000);
    const int steps = countArgument(argc, argv, 2, 1000);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    const int set = makeBigStudySet(cards);
    for (int filtered = 0; filtered < 2; ++filtered) {
        appState().SetActiveGroup(filtered ? 2 : 0); // group 2 and its subtree: about a tenth of the cards
        for (int order = 0; order < 4; ++order) {
            appState().TestOrder = order;
            std::vector<double> opens, cpu;
            for (int i = 0; i < 3; ++i) {
                const auto [ms, cpuMs] = openSet(set, order);
                opens.push_back(ms);
                cpu.push_back(cpuMs);
            }
            std::printf("%-14s order %d: set open (index load, first card) %.1f ms  (thread time %.1f ms), "
                        "%d cards\n",
                        filtered ? "group filter" : "all cards", order, stepFigures(opens).median,
                        stepFigures(cpu).median, cards);
            std::fflush(stdout);
        }
    }
    if (steps > 0) {
        for (int filtered = 0; filtered < 2; ++filtered) {
            appState().SetActiveGroup(filtered ? 2 : 0);
            for (int order = 0; order < 4; ++order) {
                appState().TestOrder = order;
                resetBigStudySet(set);
                const auto [f, longestCpu] = answerRun(set, order, steps);
                std::printf("%-14s order %d: answer -> next card  %s  (longest in thread time %.3f ms)\n",
                            filtered ? "group filter" : "all cards", order, figureText(f).constData(),
                            longestCpu);
                std::fflush(stdout);
            }
        }
    }
    printResidentMemory();
    return 0;
}
