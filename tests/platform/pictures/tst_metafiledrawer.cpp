// The metafile drawer gives up, before it reads a metafile, what drawing one never needs: the
// drawer of the tests, the same program, tries each after it gave them up.
#include "platform/processes/containedprocess.h"
#include "support/testpaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Outcome { Done, Failed, Ended };

QString tryoutDrawer()
{
    return TestPaths::build() + QStringLiteral("/src/drawmetafile/drawmetafile_tryouts");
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
};

QTEST_MAIN(TstMetafileDrawer)
#include "tst_metafiledrawer.moc"
