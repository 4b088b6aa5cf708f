// A set file's export killed while the set file itself is written, where the disk makes no
// unnamed files (FUSE, or any disk with them turned off) and the file is written under a hidden
// name beside its target: the next start leaves nothing of it, and the earlier set file stands.
#include "platform/files/exportfolder.h"
#include "platform/files/wholefile.h"
#include "setfiles/exportfiles.h"
#include "support/fusemount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The hidden files of writes and the private folders of exports below root.
QStringList workLeftIn(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(QLatin1String(WholeFile::HiddenPrefix)) ||
            name.startsWith(QLatin1String(ExportFolder::StagingPrefix)) ||
            name.startsWith(QLatin1String(".fuse_hidden")))
            found << QDir(root).relativeFilePath(it.filePath());
    }
    return found;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

class TstSetFileKilled : public QObject
{
    Q_OBJECT

public:
    static void initMain() { FuseMount::enter(); }

private slots:
    void killedWhileSetFileIsWritten_data()
    {
        QTest::addColumn<bool>("fuse");
        QTest::newRow("a disk with unnamed files turned off") << false;
        QTest::newRow("FUSE") << true;
    }

    void killedWhileSetFileIsWritten()
    {
        QFETCH(bool, fuse);
        QTemporaryDir dir;
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString data = base + QStringLiteral("/data");
        const QString real = base + QStringLiteral("/real");
        QString root = real;
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(real));
        std::unique_ptr<FuseMount::StandIn> standIn;
        if (fuse) {
            if (!FuseMount::refusal().isEmpty())
                QSKIP(qPrintable(FuseMount::refusal()));
            root = base + QStringLiteral("/disk");
            QVERIFY(QDir().mkpath(root));
            standIn = std::make_unique<FuseMount::StandIn>(real, root, QStringList());
            QVERIFY(standIn->isMounted());
        }
        const QString record = data + QStringLiteral("/installs.lst");
        const QString setFile = root + QStringLiteral("/lesson.qdp2");
        {
            QFile earlier(setFile);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier set");
        }

        int written[2];
        QCOMPARE(::pipe(written), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(written[0]);
            WholeFile::useUnnamedFiles(false);
            ExportFolder::keepRecord(record);
            ExportFiles::writeWhole(
                setFile,
                [&](QIODevice &file) {
                    file.write("half a set");
                    ::write(written[1], "w", 1);
                    ::pause(); // killed here
                    return true;
                },
                [](const QString &) { return true; });
            ::_exit(1);
        }
        ::close(written[1]);
        char got = 0;
        const bool reached = ::read(written[0], &got, 1) == 1;
        ::close(written[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QVERIFY(reached);
        QVERIFY(!workLeftIn(root).filter(QLatin1String(WholeFile::HiddenPrefix)).isEmpty());

        // The start.
        ExportFolder::keepRecord(record);
        const auto noRecord = qScopeGuard([] { ExportFolder::keepRecord(QString()); });
        ExportFolder::recoverRecorded();
        QCOMPARE(workLeftIn(root), QStringList());
        QCOMPARE(contentOf(setFile), QByteArray("earlier set"));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/lesson_Files")));
        QVERIFY(!QFileInfo::exists(record));
    }
};

QTEST_MAIN(TstSetFileKilled)
#include "tst_setfilekilled.moc"
