// The road of one answer in the study view on a large set.
//
//   bench_quendal [cards [answers]]     (defaults: 100,000 cards, 1,000 answers)
//
// The set has `cards` cards (half of them due), ten history rows per card up to 1,000,000, and
// 1,000 groups. Each step presses "I know" (or "I don't know" every fifth time) on the card on
// show, with both sides seen, and ends when the next card is filled into both card views and the
// status line is written. Painting is not counted: the event loop runs between steps, as it does
// between a learner's answers, and fills the next card's views ahead in its idle moment
// (BENCH_PLAIN_FILL=1 in the environment fills each card when it comes instead). Prints the
// median, p95, p99 and the longest step, unfiltered and with a group filter, per test order, and
// the resident memory at the end.
//
// BENCH_STUDY_PICTURES=<folder> gives every card's two sides a picture from that folder (a copy
// each, taken in turn), e.g. `bench_quendal 16 30` with photographs and 8,192-pixel PNGs: the
// "shown before" rows are the answers once each picture has been shown.
#include "benchsets.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "platform/widgets/prompt.h"
#include "study/quendal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
struct Figures
{
    StepFigures wall;
    double cpuMedian = 0; // the thread's own time: the same figure less waits for other processes
    double cpuMax = 0;
    int prepared = 0; // steps whose card came in views filled ahead
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void givePictures(int set, const QString &folder)
{
    const QFileInfoList pictures = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    if (pictures.isEmpty())
        return;
    QList<QVariantList> rows;
    QSqlQuery q = Database::query(QStringLiteral("SELECT id, guid FROM flashcard WHERE libraryid=?"), {set});
    while (q.next())
        rows.append({q.value(0), q.value(1)});
    int k = 0;
    for (const QVariantList &row : rows) {
        QStringList names;
        for (int side = 0; side < 2; ++side, ++k) {
            const QFileInfo &from = pictures.at(k % pictures.size());
            const QString name =
                QStringLiteral("p%1%2.%3").arg(row.at(1).toString()).arg(side).arg(from.suffix());
            const QString path = MediaStore::filePath(set, MediaStore::Image, name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile::copy(from.filePath(), path);
            names << name;
        }
        Database::exec(
            QStringLiteral("UPDATE flashcard SET qnImage=?, ansImage=?, qntype=5, anstype=5 WHERE id=?"),
            {names.at(0), names.at(1), row.at(0)});
    }
}

Figures run(Quendal &view, int order, int steps)
{
    appState().TestOrder = order;
    resetBigStudySet(appState().LibraryId());
    view.session().index().load(appState().LibraryId(), order);
    std::vector<double> times, cpu;
    times.reserve(size_t(steps));
    cpu.reserve(size_t(steps));
    QElapsedTimer clock;
    const int preparedBefore = view.fillAhead().shownCount();
    for (int i = 0; i <= steps; ++i) {
        if (!view.CardShown()) {
            view.FlashCard1->setShow(3);
            view.FlashCard2->setShow(3);
            view.SetNextFlashCard();
        }
        if (!view.CardShown())
            break;
        view.FlashCard1->setShow(3);
        view.FlashCard2->setShow(3);
        const int before = view.CurrentFlashcardId();
        const double cpuStart = threadCpuMs();
        clock.start();
        if (i % 5 == 4)
            view.cmdDontKnow_Click();
        else
            view.CmdIKnow_Click();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double cpuMs = threadCpuMs() - cpuStart;
        if (i > 0 && view.CardShown() && view.CurrentFlashcardId() != before) {
            times.push_back(ms); // the first step of a run reads the index again
            cpu.push_back(cpuMs);
        }
        QCoreApplication::processEvents();
    }
    Figures f;
    f.wall = stepFigures(times);
    const StepFigures own = stepFigures(cpu);
    f.cpuMedian = own.median;
    f.cpuMax = own.max;
    f.prepared = view.fillAhead().shownCount() - preparedBefore;
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    appState().DataFolder = dir.path() + QLatin1Char('/');
    if (Database::OpenDB() != 0)
        return 1;
    MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
    const int cards = countArgument(argc, argv, 1, 100000);
    const int steps = countArgument(argc, argv, 2, 1000);
    // On a large set nothing is asked, and a question is a fault of the bench. A set of fewer
    // cards than answers (the pictures' run) runs out of due cards: the new-cards question is
    // then answered No and the run goes on with the next order.
    Prompt::setAnswerer([cards, steps](const Prompt::Question &q) -> QVariant {
        if (cards >= steps)
            std::printf("unexpected question: %s\n", qPrintable(q.text));
        return 2;
    });
    const int set = makeBigStudySet(cards);
    if (!qEnvironmentVariableIsEmpty("BENCH_STUDY_PICTURES"))
        givePictures(set, qEnvironmentVariable("BENCH_STUDY_PICTURES"));
    appState().LibraryName = QStringLiteral("Big");
    Quendal view;
    appState().hostedView = &view;
    view.resize(1000, 700);
    // BENCH_PLAIN_FILL=1: every card filled when it comes, as without filling ahead.
    view.fillAhead().setEnabled(!qEnvironmentVariableIsSet("BENCH_PLAIN_FILL"));
    view.show();
    QElapsedTimer wait;
    wait.start();
    while (!view.CardShown() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto report = [](const char *what, int order, const Figures &f) {
        std::printf("%-14s order %d: I know -> next card in both views  %s  (thread time median %.3f ms, "
                    "longest %.3f ms; %d filled ahead)\n",
                    what, order, figureText(f.wall).constData(), f.cpuMedian, f.cpuMax, f.prepared);
        std::fflush(stdout);
    };
    // Cards never shown before: each view also stores the card's split share on the way.
    for (int filtered = 0; filtered < 2; ++filtered) {
        appState().SetActiveGroup(filtered ? 2 : 0); // group 2 and its subtree: about a tenth of the cards
        for (int order = 0; order < 4; ++order)
            report(filtered ? "group filter" : "all cards", order, run(view, order, steps));
    }
    // A set studied before: the shares are stored already and the views write nothing.
    Database::exec(
        QStringLiteral("UPDATE flashcard SET mediapercenta=-30, mediapercentb=70 WHERE libraryid=?"), {set});
    appState().SetActiveGroup(0);
    for (int order = 0; order < 4; ++order)
        report("shown before", order, run(view, order, steps));
    printResidentMemory();
    return 0;
}
