// The one way a file replaces another: whole, or not at all with the earlier file as it was.
#include "platform/wholefile.h"
#include "platform/writewatch.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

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
