// A start while a share it reaches has stopped answering (its server went away): the data folder
// on it, or a folder a killed export left there. The start never waits on the share with nothing
// to show: it goes on without a folder it only settles, and for its data folder it says which
// folder it waits for, in a window whose close ends the program while the share is still away.
// The start is played by a copy of this test, so that one that hangs is ended from outside.
#include "core/database.h"
#include "platform/widgets/textdirection.h"
#include "support/fusemount.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"
#include "support_startchild.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {
const char *const ChildFlag = "--start-in";

void say(const QString &what, const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("%s %s\n", qPrintable(what), line.toUtf8().constData());
    std::fflush(stdout);
}

// The start of the program over the home folder given (see playStart()): a window that says it
// waits for a folder is printed as "waits <text>" and closed, as the user would, and each text of
// a progress window as "progress <text>".
int startChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTimer watch;
    watch.setInterval(50);
    QString progressSaid;
    QObject::connect(&watch, &QTimer::timeout, [&progressSaid] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String("FrmProgress")) {
                const QString text = w->findChild<QLabel *>(QStringLiteral("Label1"))->text();
                if (text != progressSaid)
                    say(QStringLiteral("progress"), text);
                progressSaid = text;
            }
            if (w->isVisible() && w->objectName() == QLatin1String("FolderWait")) {
                say(QStringLiteral("waits"), w->findChild<QLabel *>(QStringLiteral("Label1"))->text());
                w->close();
            }
        }
    });
    watch.start();
    playStart(QString::fromLocal8Bit(argv[2]));
}

// Runs the start over home and gives what it printed, one line each; fails (empty) where it did
// not end by itself within the hang guard.
QStringList startOver(const QString &home)
{
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    start.setProcessEnvironment(environment);
    start.start(QCoreApplication::applicationFilePath(), {QLatin1String(ChildFlag), home});
    if (!start.waitForStarted())
        return {};
    if (!start.waitForFinished(HangGuardMs)) {
        start.kill();
        start.waitForFinished();
        qWarning("the start waits: %s", start.readAllStandardOutput().constData());
        return {};
    }
    return QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TstUnansweredShare : public QObject
{
    Q_OBJECT

    QTemporaryDir m_template;

private Q_SLOTS:
    void initTestCase()
    {
        // The database of an earlier start.
        QVERIFY(m_template.isValid());
        QVERIFY(makeEarlierDatabase(m_template.filePath(QLatin1String(Database::FileName))));
    }

    void init()
    {
        if (!FuseMount::refusal().isEmpty())
            QSKIP(qPrintable(FuseMount::refusal()));
    }

    // The data folder on the share: a window names it at once and its close ends the start, the
    // share still away.
    void dataFolderOnShare()
    {
        QTemporaryDir dir;
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString home = base + QStringLiteral("/home");
        const QString real = base + QStringLiteral("/real");
        QVERIFY(QDir().mkpath(home + QStringLiteral("/morvik")) &&
                QDir().mkpath(real + QStringLiteral("/quendal 2")));
        QVERIFY(QFile::copy(m_template.filePath(QLatin1String(Database::FileName)),
                            real + QStringLiteral("/quendal 2/") + QLatin1String(Database::FileName)));
        FuseMount::StandIn share(real, home + QStringLiteral("/morvik"), {});
        QVERIFY(share.isMounted());
        QVERIFY(share.hang());

        const QStringList lines = startOver(home);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), QStringLiteral("ended"));
        const QStringList waits = lines.filter(QRegularExpression(QStringLiteral("^waits ")));
        QVERIFY2(!waits.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(waits.first().contains(isolatePath(home + QStringLiteral("/morvik/quendal 2/"))),
                 qPrintable(waits.first()));
        QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^asked "))).isEmpty(),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // A private folder of an export killed on the share, named by the record: the main window
    // shows with the share still away, the progress meanwhile naming the folder it waits for, and
    // the record keeps the folder for a later start.
    void killedExportOnShare()
    {
        QTemporaryDir dir;
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString home = base + QStringLiteral("/home");
        const QString folder = home + QStringLiteral("/morvik/quendal 2/");
        const QString real = base + QStringLiteral("/real");
        const QString at = base + QStringLiteral("/share");
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(at) &&
                QDir().mkpath(real + QStringLiteral("/lesson_Files/.exporting-AbC123")));
        QVERIFY(QFile::copy(m_template.filePath(QLatin1String(Database::FileName)),
                            folder + QLatin1String(Database::FileName)));
        {
            QFile lock(real + QStringLiteral("/lesson_Files/.exporting-AbC123/.lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
        }
        const QByteArray recorded =
            QFile::encodeName(at + QStringLiteral("/lesson_Files/.exporting-AbC123\n"));
        {
            QFile record(folder + QStringLiteral("installs.lst"));
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write(recorded);
        }
        FuseMount::StandIn share(real, at, {});
        QVERIFY(share.isMounted());
        QVERIFY(share.hang());

        const QStringList lines = startOver(home);
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.last() == QStringLiteral("window"), qPrintable(lines.join(QLatin1Char('\n'))));
        // Meanwhile its progress named the folder it waited for.
        QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^progress ")))
                      .filter(isolatePath(at + QStringLiteral("/lesson_Files")))
                      .isEmpty(),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(fileBytes(folder + QStringLiteral("installs.lst")), recorded);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], ChildFlag) == 0)
        return startChild(argc, argv);
    FuseMount::enter();
    QApplication app(argc, argv);
    TstUnansweredShare test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unansweredshare.moc"
