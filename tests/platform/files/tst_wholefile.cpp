// The one way a file replaces another: whole, or not at all with the earlier file as it was.
#include "platform/files/wholefile.h"
#include "platform/files/writewatch.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// How far a writer in a process of its own got when it stopped to wait.
enum Stop { Writing, Synced };

// A process of its own that writes 4 MB to path as a WholeFile, says over a pipe when it reached
// stop and waits there for a byte from the test (then commits) or its end.
class Writer
{
public:
    Writer(const QString &path, Stop stop)
    {
        int said[2];
        int go[2];
        if (::pipe(said) != 0 || ::pipe(go) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(said[0]);
            ::close(go[1]);
            WholeFile file(path);
            bool ok = file.open(QIODevice::WriteOnly);
            const QByteArray chunk(1 << 20, 'n');
            for (int i = 0; i < 4 && ok; ++i) {
                ok = file.write(chunk) == chunk.size();
                if (i == 1 && stop == Writing)
                    ok = ok && ::write(said[1], "w", 1) == 1;
            }
            ok = ok && file.finish();
            if (ok && stop == Synced)
                ok = ::write(said[1], "s", 1) == 1;
            char c = 0;
            ok = ok && ::read(go[0], &c, 1) == 1 && file.commit();
            ::_exit(ok ? 0 : 1);
        }
        ::close(said[1]);
        ::close(go[0]);
        m_said = said[0];
        m_go = go[1];
    }
    ~Writer()
    {
        if (m_pid > 0)
            kill();
        ::close(m_said);
        ::close(m_go);
    }
    // True once the writer stands at its stop.
    bool reached()
    {
        char c = 0;
        return m_pid > 0 && ::read(m_said, &c, 1) == 1;
    }
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // Lets the writer commit; true when it says it did.
    bool commit()
    {
        int status = 0;
        const bool ok = ::write(m_go, "c", 1) == 1 && ::waitpid(m_pid, &status, 0) == m_pid &&
                        WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        return ok;
    }

private:
    pid_t m_pid = -1;
    int m_said = -1;
    int m_go = -1;
};
} // namespace

class TstWholeFile : public QObject
{
    Q_OBJECT

public:
    static void initMain() { SmallDisk::enter(); }

private slots:
    // A disk that fills at any point of the write: either the whole new file stands, or the
    // earlier one stands byte for byte, no part of the new one is left, commit() says so and the
    // watch names the file and the full disk. A file smaller than a buffered chunk is the case
    // QSaveFile reports as written.
    void fullDisk_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("point");
        for (const int size : {9000, 100000}) {
            for (const auto &[name, point] : SmallDisk::points())
                QTest::addRow("%d bytes, %s", size, name) << size << int(point);
        }
    }

    void fullDisk()
    {
        QFETCH(int, size);
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 1 << 20);
        QVERIFY(disk.isMounted());
        const QString path = dir.filePath(QStringLiteral("words.qdp2"));
        put(path, QByteArray(5000, 'e'));
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::pages(size))));

        const QByteArray bytes = SmallDisk::unevenBytes(size);
        const WriteWatch watch;
        WholeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        bool written = true;
        // In pieces, as the record writer sends them.
        for (qsizetype at = 0; at < bytes.size() && written; at += 4096)
            written = file.write(bytes.mid(at, 4096)) == qMin<qsizetype>(4096, bytes.size() - at);
        const bool committed = file.commit();
        QCOMPARE(committed, point == SmallDisk::Enough);
        QVERIFY(!committed || written);
        if (committed) {
            QCOMPARE(contentOf(path), bytes);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{"filler", "words.qdp2"}));
            QVERIFY(!watch.failed());
            return;
        }
        QCOMPARE(SmallDisk::tree(dir.path()), before);
        QCOMPARE(watch.path(), path);
        QCOMPARE(watch.error(), ENOSPC);
        QCOMPARE(file.failure(), ENOSPC);
    }

    // The same through the two helpers every small writer uses.
    void helpersOnFullDisk_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("writeFile") << false;
        QTest::newRow("copyFile") << true;
    }

    void helpersOnFullDisk()
    {
        QFETCH(bool, copy);
        SKIP_WITHOUT_SMALL_DISK();
        QTemporaryDir source;
        const QByteArray bytes = SmallDisk::unevenBytes(10030);
        const QString from = source.filePath(QStringLiteral("picked.mp3"));
        put(from, bytes);
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 1 << 20);
        QVERIFY(disk.isMounted());
        const QString path = dir.filePath(QStringLiteral("QnAudioAAAAAAAAAAAAAAAA.mp3"));
        put(path, "earlier clip");
        QVERIFY(
            disk.leaveRoom(SmallDisk::roomAt(SmallDisk::InsideLastChunk, SmallDisk::pages(bytes.size()))));
        const WriteWatch watch;
        QVERIFY(!(copy ? WholeFile::copyFile(from, path) : WholeFile::writeFile(path, bytes)));
        QCOMPARE(contentOf(path), QByteArray("earlier clip"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"filler", "QnAudioAAAAAAAAAAAAAAAA.mp3"}));
        QCOMPARE(watch.error(), ENOSPC);

        QFile::remove(dir.filePath(QStringLiteral("filler")));
        QVERIFY(copy ? WholeFile::copyFile(from, path) : WholeFile::writeFile(path, bytes));
        QCOMPARE(contentOf(path), bytes);
    }

    // A file that is not written to its end (the writer gave up, or went without commit()) leaves
    // the earlier one and nothing else.
    void abandoned()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.htm"));
        put(path, "earlier");
        {
            WholeFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("half of it"), 10);
        }
        QCOMPARE(contentOf(path), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.htm"});
    }

    // A link at the target: the file it leads to is replaced, keeping its permissions, and the
    // link stays a link.
    void followsLinksAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.qdt2"));
        const QString link = dir.filePath(QStringLiteral("link.qdt2"));
        put(real, "earlier");
        QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
        QVERIFY(QFile::link(real, link));
        QVERIFY(WholeFile::writeFile(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(real), QByteArray("new"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0640u);
    }

    // A writer killed at any point leaves the earlier file as it was. Where files start without a
    // name nothing else is left; where they have a hidden one, the next write into the folder
    // takes it away.
    void killedWriter_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<int>("stop");
        for (const bool unnamed : {true, false}) {
            QTest::addRow("%s, killed while writing", unnamed ? "unnamed" : "hidden")
                << unnamed << int(Writing);
            QTest::addRow("%s, killed once synced", unnamed ? "unnamed" : "hidden") << unnamed << int(Synced);
        }
    }

    void killedWriter()
    {
        QFETCH(bool, unnamed);
        QFETCH(int, stop);
        WholeFile::useUnnamedFiles(unnamed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("words.qdp2"));
        put(path, "earlier");
        {
            Writer writer(path, Stop(stop));
            QVERIFY(writer.reached());
            if (!unnamed)
                QCOMPARE(entries(dir.path()).size(), 2); // its hidden file
            writer.kill();
        }
        QCOMPARE(contentOf(path), QByteArray("earlier"));
        QCOMPARE(entries(dir.path()).size(), unnamed ? 1 : 2);

        QVERIFY(WholeFile::writeFile(dir.filePath(QStringLiteral("other.txt")), "next"));
        WholeFile::useUnnamedFiles(true);
        QCOMPARE(entries(dir.path()), (QStringList{"other.txt", "words.qdp2"}));
        QCOMPARE(contentOf(path), QByteArray("earlier"));
    }

    // A sweep never takes the file of a write still going, in this or another process, nor a
    // file that only looks like one of the writer's: only the whole form of its names (the prefix,
    // 13 letters and digits, "-" and a name) is the writer's.
    void sweepLeavesRunningWrites()
    {
        WholeFile::useUnnamedFiles(false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("words.qdp2"));
        Writer writer(path, Writing);
        QVERIFY(writer.reached());
        WholeFile own(dir.filePath(QStringLiteral("own.txt")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        QCOMPARE(own.write("own"), 3);
        const QStringList users{".Writing-mine",
                                ".writing",
                                ".writing-notes.txt",
                                ".writing-draft-2.txt",
                                ".writing-0123456789abc",
                                ".writing-0123456789abc-",
                                ".writing-0123456789ABC-notes.txt",
                                ".writing-0123456789abcd-notes.txt"};
        for (const QString &name : users)
            put(dir.filePath(name), "the user's");
        const QString killed = dir.filePath(QStringLiteral(".writing-0123456789abc-words.qdp2"));
        put(killed, "half a file");
        WholeFile::sweep(dir.path());
        WholeFile::useUnnamedFiles(true);
        QVERIFY(!QFileInfo::exists(killed));
        QCOMPARE(entries(dir.path()).size(), users.size() + 2);
        QVERIFY(writer.commit());
        QVERIFY(own.commit());
        QCOMPARE(contentOf(path), QByteArray(4 << 20, 'n'));
        QStringList expected = users + QStringList{"own.txt", "words.qdp2"};
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
        for (const QString &name : users)
            QCOMPARE(contentOf(dir.filePath(name)), QByteArray("the user's"));
    }

    // A read-only earlier file is the user's word: it is refused, named, and stays.
    void readOnlyEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.qdt2"));
        put(path, "protected");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        const WriteWatch watch;
        QVERIFY(!WholeFile::writeFile(path, "new"));
        QCOMPARE(watch.path(), path);
        QCOMPARE(watch.error(), EACCES);
        QCOMPARE(contentOf(path), QByteArray("protected"));
        QCOMPARE(entries(dir.path()), QStringList{"backup.qdt2"});
    }

    // A header written last, at the start: writes go where the position is.
    void writesAtThePosition()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.wav"));
        WholeFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("....data"), 8);
        QVERIFY(file.seek(0));
        QCOMPARE(file.write("RIFF"), 4);
        QCOMPARE(file.size(), 8);
        QVERIFY(file.commit());
        QCOMPARE(contentOf(path), QByteArray("RIFFdata"));
    }
};

QTEST_MAIN(TstWholeFile)
#include "tst_wholefile.moc"
