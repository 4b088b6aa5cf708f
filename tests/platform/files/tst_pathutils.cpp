#include "platform/files/pathutils.h"
#include "support/hangguard.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The roads a rename that replaces nothing takes: as the system offers it; where renames with
// flags are refused (FUSE, NFS, SMB); and where second names for a file are refused too (exFAT).
enum class Road { Flags, NoFlags, NoLinks };

// From now on, in this process, the system refuses what the road lacks.
bool takeRoad(Road road)
{
    if (road == Road::Flags)
        return true;
#ifdef __NR_link
    constexpr __u32 LinkCall = __NR_link;
#else
    constexpr __u32 LinkCall = __NR_linkat;
#endif
    // A rename with flags fails as those systems fail it; without links, so does a second name.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args) + 4 * sizeof(__u64)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 4, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, LinkCall, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // Without the refusal of links, the link calls are let through at once.
    if (road == Road::NoFlags)
        filter[5] = BPF_JUMP(BPF_JMP | BPF_JA, 2, 0, 0);
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
} // namespace

class TstPathUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileNamePart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("keepExtension");
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<bool>("keepFolder");
        QTest::addColumn<QString>("part");
        QTest::newRow("name with extension") << "/a/b/Word.TXT" << true << false << false << "Word.TXT";
        QTest::newRow("bare name") << "/a/b/Word.TXT" << false << false << false << "Word";
        QTest::newRow("lower case") << "/a/b/Word.TXT" << false << true << false << "word";
        QTest::newRow("folder kept") << "/a/b/Word.TXT" << false << false << true << "/a/b/Word";
        QTest::newRow("dot only in folder") << "/a.b/file" << false << false << false << "";
        QTest::newRow("no dot") << "file" << false << false << false << "";
    }
    void fileNamePart()
    {
        QFETCH(QString, path);
        QFETCH(bool, keepExtension);
        QFETCH(bool, lowerCase);
        QFETCH(bool, keepFolder);
        QFETCH(QString, part);
        QCOMPARE(GetFileNamePart(path, keepExtension, lowerCase, keepFolder), part);
    }
    void pathHelpers()
    {
        QCOMPARE(GetParentFolder("/one/two/file.txt"), QString("/one/two"));
        QCOMPARE(GetParentFolder("file.txt"), QString());
        QCOMPARE(GetParentFolder("/file.txt"), QString());
        QCOMPARE(GetExtension("Photo.JPG"), QString(".jpg"));
        QCOMPARE(GetExtension("noext"), QString());
        QCOMPARE(GetExtension(".png"), QString());
        QCOMPARE(GetExtension("name."), QString("."));
        QVERIFY(!FileExists(""));
        QVERIFY(!FileExists(QDir::tempPath()));
    }
    void extension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("file in a dotted folder") << "/home/a.b/notes"
                                                 << "";
        QTest::newRow("hidden file in a dotted folder") << "/home/a.b/.profile"
                                                        << "";
        QTest::newRow("extension after a dotted folder") << "/srv/v1.2/Clip.MP3"
                                                         << ".mp3";
        QTest::newRow("folder ends in a dot") << "/x./y"
                                              << "";
    }
    void extension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(GetExtension(path), extension);
    }
    void safeFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("latin punctuation") << "My Set: Vol.2 – ok"
                                           << "my set_ vol_2 _ ok";
        QTest::newRow("persian") << "لغات انگلیسی"
                                 << "لغات انگلیسی";
        QTest::newRow("persian with zwnj and digits")
            << QString::fromUtf8("می\u200cخوانم ۱۲") << QString::fromUtf8("می\u200cخوانم ۱۲");
        QTest::newRow("mixed with separators") << "Verbs/فعل\\x.y"
                                               << "verbs_فعل_x_y";
        QTest::newRow("accents and marks") << "Élan Noël"
                                           << "élan noël";
        QTest::newRow("outside the basic plane")
            << QString::fromUcs4(U"\U00010400 \U0001F600") << QString::fromUcs4(U"\U00010428 ") + "__";
        QTest::newRow("kept symbols") << "[a]{b}<c>=_"
                                      << "[a]{b}<c>=_";
    }

    void safeFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(SafeFileName(text), safe);
        QCOMPARE(SafeFileName(text).size(), text.size());
    }
    void bareNamesAndGuids_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bare");
        QTest::newRow("plain") << "qnimageABCDEFGHIJKLMNOP.jpg" << true;
        QTest::newRow("parent") << "../x.jpg" << false;
        QTest::newRow("dots only") << ".." << false;
        QTest::newRow("folder") << "a/b.jpg" << false;
        QTest::newRow("backslash") << "a\\b.jpg" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
    }
    void bareNamesAndGuids()
    {
        QFETCH(QString, name);
        QFETCH(bool, bare);
        QCOMPARE(IsBareFileName(name), bare);
    }
    void guidsAreDistinct()
    {
        QSet<QString> seen;
        for (int i = 0; i < 20000; ++i) {
            const QString g = NewGuid();
            QVERIFY(IsGuid(g));
            seen.insert(g);
        }
        QCOMPARE(seen.size(), 20000);
        QVERIFY(!IsGuid("ABCDEFGHIJKLMNO1"));
        QVERIFY(!IsGuid("ABC"));
    }

    // A clean-up removes what is at its path and never what a link leads to: a link, at the path
    // (however spelt) or inside, goes as a link; a file at the path is no folder and stays.
    void removeTree_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a folder with links inside") << "scratch" << true;
        QTest::newRow("a link to a folder") << "link" << true;
        QTest::newRow("a link to a folder, with a final slash") << "link/" << true;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("nothing") << "missing" << true;
    }

    void removeTree()
    {
        QFETCH(QString, at);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const auto put = [&](const QString &name) {
            QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(name)).path()));
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's");
        };
        put(QStringLiteral("users/photo.jpg"));
        put(QStringLiteral("users/deeper/notes.txt"));
        put(QStringLiteral("scratch/a/b/c.tmp"));
        put(QStringLiteral("file"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("users")),
                            dir.filePath(QStringLiteral("scratch/a/users"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("users/photo.jpg")),
                            dir.filePath(QStringLiteral("scratch/photo.jpg"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("users")), dir.filePath(QStringLiteral("link"))));

        QCOMPARE(RemoveTree(dir.filePath(at)), removed);
        const QFileInfo left(QDir::cleanPath(dir.filePath(at)));
        QCOMPARE(left.exists() || left.isSymLink(), !removed);
        QStringList users =
            QDir(dir.filePath(QStringLiteral("users"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(users, (QStringList{"deeper", "photo.jpg"}));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("users/deeper/notes.txt"))));
    }

    // A rename that replaces nothing, on every road: to a free name it moves the file or the
    // folder; where anything stands (a file, a link that leads nowhere, an empty folder) it fails
    // with EEXIST and both stay as they were.
    void renameNoReplace_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("there");
        const std::pair<Road, const char *> roads[] = {{Road::Flags, "with rename flags"},
                                                       {Road::NoFlags, "without rename flags"},
                                                       {Road::NoLinks, "without rename flags or links"}};
        for (const auto &[road, name] : roads) {
            QTest::addRow("a file to a free name, %s", name) << int(road) << false << "";
            QTest::addRow("a file where a file stands, %s", name) << int(road) << false << "file";
            QTest::addRow("a file where a dangling link stands, %s", name) << int(road) << false << "link";
            QTest::addRow("a folder to a free name, %s", name) << int(road) << true << "";
            QTest::addRow("a folder where an empty folder stands, %s", name) << int(road) << true << "folder";
        }
    }

    void renameNoReplace()
    {
        QFETCH(int, road);
        QFETCH(bool, folder);
        QFETCH(QString, there);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("from"));
        const QString to = dir.filePath(QStringLiteral("to"));
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const auto contentOf = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
        };
        if (folder) {
            QVERIFY(QDir().mkpath(from));
            put(from + QStringLiteral("/inside.txt"), "moved");
        } else {
            put(from, "moved");
        }
        if (there == QLatin1String("file"))
            put(to, "the user's");
        else if (there == QLatin1String("link"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), to));
        else if (there == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(to));

        // In a process of its own, whose system refuses what the road lacks.
        const pid_t child = ::fork();
        if (child == 0) {
            if (!takeRoad(Road(road)))
                ::_exit(3);
            const bool renamed = RenameNoReplace(from, to);
            ::_exit(renamed ? 0 : errno == EEXIST ? 1 : 2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), there.isEmpty() ? 0 : 1);

        const QString movedFile = folder ? QStringLiteral("/inside.txt") : QString();
        if (there.isEmpty()) {
            QVERIFY(!QFileInfo::exists(from));
            QCOMPARE(contentOf(to + movedFile), QByteArray("moved"));
            return;
        }
        QCOMPARE(contentOf(from + movedFile), QByteArray("moved"));
        const QFileInfo standing(to);
        if (there == QLatin1String("file"))
            QCOMPARE(contentOf(to), QByteArray("the user's"));
        else if (there == QLatin1String("link"))
            QCOMPARE(standing.symLinkTarget(), dir.filePath(QStringLiteral("nowhere")));
        else
            QVERIFY(standing.isDir() && QDir(to).isEmpty());
    }
};

QTEST_MAIN(TstPathUtils)
#include "tst_pathutils.moc"
