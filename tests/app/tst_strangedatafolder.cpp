// A start over a data folder that another program, a sync tool or a damaged disk left strange: a
// pipe, a link to a device or a huge sparse file where the program reads one of its files. The
// start never waits on it and never reads it without a bound: it shows its window, or, where it
// cannot run (the lock, the database), says so in a message that names the file. The start is
// played by a copy of this test, so that one that hangs or floods is ended from outside.
#include "core/database.h"
#include "core/languagefile.h"
#include "platform/widgets/textdirection.h"
#include "support/hangguard.h"
#include "support/nonplainfile.h"
#include "support/testdatafolder.h"
#include "support/testpaths.h"
#include "support_startchild.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {
const char *const ChildFlag = "--start-in";
// Far more than a start holds; a start that reads a device or a huge file whole passes it soon.
constexpr qint64 FloodBytes = qint64(1536) << 20;

// The start of the program over the home folder given (see playStart()).
int startChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    playStart(QString::fromLocal8Bit(argv[2]));
}

// What a plain file holds; nothing for anything else.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && QFileInfo(path).size() < (1 << 30) && file.open(QIODevice::ReadOnly)
               ? file.readAll()
               : QByteArray();
}

// The resident memory of a process, in bytes.
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}
} // namespace

class TstStrangeDataFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_template;

private Q_SLOTS:
    void initTestCase()
    {
        // The database of an earlier start, which each start below finds.
        QVERIFY(m_template.isValid());
        QVERIFY(makeEarlierDatabase(m_template.filePath(QLatin1String(Database::FileName))));
    }

    void startNeverWaits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("runs"); // else it ends, saying why
        // The program's own files: none of them keeps the start from running.
        for (const char *file :
             {"librarypath.txt", "settings/languages/en.dat", "wmalist.txt", "conv.dll", "installs.lst"}) {
            for (const char *kind : {"pipe", "device", "huge"})
                QTest::addRow("%s, %s", file, kind)
                    << QString::fromLatin1(file) << QString::fromLatin1(kind) << true;
        }
        // The lock, and the database with its journals, without which it cannot run. A journal
        // that is a plain file, however large, is the engine's to read.
        for (const char *file : {"quendal2.lock", "quendal2.db", "quendal2.db-wal", "quendal2.db-shm"}) {
            const bool journal = QByteArray(file).contains('-');
            for (const char *kind : {"pipe", "device", "huge"}) {
                const bool runs = journal && qstrcmp(kind, "huge") == 0;
                QTest::addRow("%s, %s", file, kind)
                    << QString::fromLatin1(file) << QString::fromLatin1(kind) << runs;
            }
        }
    }
    void startNeverWaits()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(bool, runs);
        QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/morvik/quendal 2/");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("settings/languages")));
        if (file != QLatin1String(Database::FileName))
            QVERIFY(QFile::copy(m_template.filePath(QLatin1String(Database::FileName)),
                                folder + QLatin1String(Database::FileName)));
        if (file != QLatin1String("settings/languages/en.dat"))
            QVERIFY(LanguageFile::write(
                folder + QStringLiteral("settings/languages/en.dat"),
                LanguageFile::readSource(TestPaths::source() + QStringLiteral("/resources/lang/en.txt"))));
        QVERIFY(makeNonPlainFile(kind, folder + file));
        const QByteArray database = fileBytes(folder + QLatin1String(Database::FileName));

        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        start.setProcessEnvironment(environment);
        start.start(QCoreApplication::applicationFilePath(), {QLatin1String(ChildFlag), home.path()});
        QVERIFY(start.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        qint64 most = 0;
        while (!start.waitForFinished(100) && waited.elapsed() < HangGuardMs && most < FloodBytes)
            most = std::max(most, residentBytes(start.processId()));
        if (start.state() != QProcess::NotRunning) {
            start.kill();
            start.waitForFinished();
            QVERIFY2(most < FloodBytes, "the start reads without a bound");
            QFAIL("the start waits");
        }
        const QStringList lines =
            QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), qPrintable(QString::fromUtf8(start.readAllStandardError())));
        QVERIFY2(lines.last() == (runs ? QStringLiteral("window") : QStringLiteral("ended")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        const QStringList asked = lines.filter(QRegularExpression(QStringLiteral("^asked ")));
        if (runs) {
            QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));
            return;
        }
        // One message, which names the file whole and says it in the program's words; the
        // database stays as it was.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(isolatePath(folder + file)), qPrintable(asked.first()));
        QVERIFY2(asked.first().contains(QStringLiteral("out of the data folder")), qPrintable(asked.first()));
        QCOMPARE(fileBytes(folder + QLatin1String(Database::FileName)), database);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], ChildFlag) == 0)
        return startChild(argc, argv);
    QApplication app(argc, argv);
    TstStrangeDataFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_strangedatafolder.moc"
