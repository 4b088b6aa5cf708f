// The metafile drawer gives up, before it reads a metafile, what drawing one never needs: the
// drawer of the tests, the same program, tries each after it gave them up.
#include "platform/pictures/metafilebounds.h"
#include "platform/processes/containedprocess.h"
#include "support/metafiles.h"
#include "support/testpaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Outcome { Done, Failed, Ended };

QString tryoutDrawer()
{
    return TestPaths::build() + QStringLiteral("/src/drawmetafile/drawmetafile_tryouts");
}

// The work the drawer of the tests charged for an EMF, as a share of the bound; its status.
double chargedShare(const QByteArray &emf, int *status = nullptr)
{
    QProcess drawer;
    drawer.setStandardOutputFile(QProcess::nullDevice());
    drawer.start(tryoutDrawer(), {QStringLiteral("emf")});
    if (!drawer.waitForStarted(60000))
        return -1;
    drawer.write(emf);
    drawer.closeWriteChannel();
    if (!drawer.waitForFinished(120000))
        return -1;
    if (status)
        *status = drawer.exitCode();
    for (const QByteArray &line : drawer.readAllStandardError().split('\n'))
        if (line.startsWith("work "))
            return line.mid(5).toDouble() / double(MetafileBounds::MaxWork);
    return -1;
}

} // namespace

class TstMetafileDrawer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void confined_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("there"); // the file tried on is there before
        QTest::addColumn<Outcome>("outcome");
        // What the libraries need: their files, read.
        QTest::newRow("a file read") << "read" << true << Outcome::Done;
        // Failed, for the libraries to go on: the font library writes its cache when it is stale.
        QTest::newRow("a file opened for writing") << "write" << true << Outcome::Failed;
        QTest::newRow("a file opened to be changed") << "change" << true << Outcome::Failed;
        QTest::newRow("a file created") << "create" << false << Outcome::Failed;
        QTest::newRow("a file emptied as it is opened") << "truncate" << true << Outcome::Failed;
        QTest::newRow("a file removed") << "remove" << true << Outcome::Failed;
        QTest::newRow("a signal to another process") << "signal" << true << Outcome::Failed;
        // Nothing the drawer does: it ends there.
        QTest::newRow("a process started") << "process" << true << Outcome::Ended;
        QTest::newRow("a program run") << "program" << true << Outcome::Ended;
        QTest::newRow("a socket") << "socket" << true << Outcome::Ended;
    }

    void confined()
    {
        QFETCH(QString, what);
        QFETCH(bool, there);
        QFETCH(Outcome, outcome);
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("kept"));
        const QByteArray kept("what the file holds");
        if (what == QLatin1String("program")) {
            path = QStringLiteral("/bin/true");
        } else if (there) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kept) == kept.size());
        }
        ContainedProcess drawer;
        QVERIFY(
            drawer.start(tryoutDrawer(), {QStringLiteral("try"), what, path}, folder.path(), {{}, -1, 10}));
        QVERIFY(drawer.waitHere(QDeadlineTimer(60000)));
        const ContainedProcess::State state = drawer.state();
        QVERIFY2(state == ContainedProcess::State::Exited || state == ContainedProcess::State::Crashed,
                 qPrintable(QString::number(int(state))));
        const Outcome seen = state == ContainedProcess::State::Crashed ? Outcome::Ended
                             : drawer.exitCode() == 0                  ? Outcome::Done
                                                                       : Outcome::Failed;
        QCOMPARE(seen, outcome);
        if (what != QLatin1String("program")) {
            QCOMPARE(QFile::exists(path), there);
            QFile f(path);
            if (there)
                QVERIFY(f.open(QIODevice::ReadOnly) && f.readAll() == kept);
        }
    }

    // What the drawer charges holds against what drawing costs, in the proportions the benchmark of
    // the work (bench_metafilework) measured: a large canvas costs as much as a few fills of it, a
    // page of text its texts' fonts and letters, and each within the bound that the time backstop
    // is far above; a photo its bytes.
    void chargedForWhatItCosts_data()
    {
        using namespace Metafiles;
        QTest::addColumn<QByteArray>("emf");
        QTest::addColumn<double>("least"); // shares of the work bound
        QTest::addColumn<double>("most");
        QTest::newRow("an empty canvas of 4,096 by 4,096")
            << emf(QRect(0, 0, 4096, 4096), QByteArray()) << 0.25 << 0.6;
        const QRect page(0, 0, 999, 499);
        QTest::newRow("a page of 1,000 texts") << emf(page, emfTextPage(999, 499, 1000)) << 0.5 << 0.95;
        QTest::newRow("a page of 200 texts") << emf(page, emfTextPage(999, 499, 200)) << 0.1 << 0.25;
        const QRect photo(0, 0, 1400, 1050);
        QTest::newRow("a photo of 4.4 MB") << emf(photo, emfPhoto(1400, 1050, photo)) << 0.3 << 0.9;
    }

    void chargedForWhatItCosts()
    {
        QFETCH(QByteArray, emf);
        QFETCH(double, least);
        QFETCH(double, most);
        int status = -1;
        const double share = chargedShare(emf, &status);
        QCOMPARE(status, MetafileBounds::DrawerDrawn);
        QVERIFY2(share >= least && share <= most, qPrintable(QString::number(share)));
    }

    // A wide pen turned by the drawing's transform is outlined by slanted edges, each walked whole
    // in every band of the rasterizer: several times the cost of the same pen along the columns.
    void turnedPenCharged()
    {
        using namespace Metafiles;
        const QByteArray line = emfPen(5, 60) + emfPoints(4, zigzag(1000, 1000, 40));
        const double along = chargedShare(emf(QRect(0, 0, 1000, 1000), line));
        const double turned =
            chargedShare(emf(QRect(0, 0, 1000, 1000), emfTurned(30, QPointF(500, 500)) + line));
        QVERIFY(along > 0);
        QVERIFY2(turned >= 1.6 * along, qPrintable(QStringLiteral("%1 against %2").arg(turned).arg(along)));
    }
};

QTEST_MAIN(TstMetafileDrawer)
#include "tst_metafiledrawer.moc"
