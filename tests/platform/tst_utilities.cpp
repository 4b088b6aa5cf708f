#include "platform/filedialogs.h"
#include "platform/pathutils.h"
#include "platform/shellapp.h"
#include "platform/valueutils.h"
#include "platform/windowutils.h"

#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

class TstUtilities : public QObject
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

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("two-digit part is newer") << "2.10.0"
                                                 << "2.9.1" << 1;
        QTest::newRow("older") << "2.0.0"
                               << "10.0.0" << -1;
        QTest::newRow("missing part is 0") << "2.1"
                                           << "2.1.0" << 0;
        QTest::newRow("longer is newer") << "2.1.0.1"
                                         << "2.1" << 1;
        QTest::newRow("same") << "2.0.7"
                              << "2.0.7" << 0;
        QTest::newRow("letters after the digits") << "3rc"
                                                  << "2.9" << 1;
        QTest::newRow("empty is oldest") << ""
                                         << "0.0.1" << -1;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersions(a, b), order);
        QCOMPARE(CompareVersions(b, a), -order);
    }

    // A proposed file name keeps the letters of every script; only punctuation and separators go.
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

    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("one entry") << "Set File|*.qdp2"
                                   << "Set File (*.qdp2)";
        QTest::newRow("patterns listed in the name are shown once") << "Audio Files(*.mp3,*.wav)|*.mp3;*.wav"
                                                                    << "Audio Files (*.mp3 *.wav)";
        QTest::newRow("two entries") << "Pictures|*.png;*.jpeg|All|*.*"
                                     << "Pictures (*.png *.jpeg);;All (*.*)";
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(FileDialogs::qtFilter(filter), qt);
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

    void values()
    {
        QCOMPARE(SmallerOf(3, 10), QVariant(3));
        QCOMPARE(LargerOf(3, 10), QVariant(10));
        QCOMPARE(SmallerOf(QString("b"), QString("a")), QVariant(QString("a")));
        QCOMPARE(LargerOf(2.0, 2), QVariant(2.0)); // equal: the first
        QVERIFY(!CompareBytes("ab", "abc"));
        QVERIFY(CompareBytes("abc", "abc"));
        QByteArray second("cd");
        ConcatBytes("ab", second);
        QCOMPARE(second, QByteArray("abcd"));
    }

    void shellAndWait()
    {
        QTemporaryDir dir;
        // A program in a folder with blanks runs from its argument list.
        const QString script = dir.path() + "/with blank/run me.sh";
        QDir().mkpath(dir.path() + "/with blank");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString out = dir.path() + "/out; rm -rf nothing.txt";
        QCOMPARE(ShellAndWait(script, {"it's $HOME", out}, SwHide, -1), 0);
        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), QByteArray("it's $HOME\n"));

        // A time-out returns -1 and leaves the program running. A bare name is looked up in PATH.
        const QString pidFile = dir.path() + "/pid";
        QCOMPARE(ShellAndWait("sh", {"-c", "echo $$ > \"$0\"; exec sleep 600", pidFile}, SwHide, 1), -1);
        const auto pid = [&] {
            QFile f(pidFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pid() > 0, 60000);
        QVERIFY(IsProcessAlive(pid()));
        ::kill(pid_t(pid()), SIGKILL); // the user's program: nothing here would end it

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ShellAndWait(dir.path() + "/missing", {}, SwHide, 1));
    }

    // A program the user works in starts as the desktop starts one: no descendant of this
    // program's, in a session of its own, in the home folder, with nothing of this program's (its
    // files, its standard input and output, its own environment variables and start-up token).
    void userProgramStartsApart()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("editor.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\n"
            "s=$(cut -d' ' -f6 /proc/$$/stat)\n"
            "i=$(readlink /proc/$$/fd/0)\n"
            "o=$(readlink /proc/$$/fd/2)\n"
            "k=no; [ -e /proc/$$/fd/$2 ] && k=yes\n"
            "printf '%s\\n' \"$PPID\" \"$s\" \"$i\" \"$o\" \"$k\" \"$(pwd)\" \"${QUENDAL_TEST_OWN:-none}\" "
            "\"${DESKTOP_STARTUP_ID:-none}\" \"${HOME:-none}\" > \"$1\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A file of this program's that a child would keep open: not closed on exec.
        const int kept = ::open(script.toLocal8Bit().constData(), O_RDONLY);
        QVERIFY(kept > 2);
        qputenv("QUENDAL_TEST_OWN", "1");
        qputenv("DESKTOP_STARTUP_ID", "this-program");
        auto restore = qScopeGuard([kept] {
            ::close(kept);
            qunsetenv("QUENDAL_TEST_OWN");
            qunsetenv("DESKTOP_STARTUP_ID");
        });
        const QString report = dir.filePath("report");
        QCOMPARE(ShellAndWait(script, {report, QString::number(kept)}, SwShowNormal, -1), 0);
        QFile r(report);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QStringList seen = QString::fromLocal8Bit(r.readAll()).split('\n');
        QCOMPARE(seen.size(), 10);
        // Its parent (the starter, gone by now, or whoever took it in) is none of this program's.
        qint64 up = seen.at(0).toLongLong();
        for (int depth = 0; up > 1 && depth < 64; ++depth) {
            QVERIFY(up != QCoreApplication::applicationPid());
            QFile stat(QStringLiteral("/proc/%1/stat").arg(up));
            if (!stat.open(QIODevice::ReadOnly))
                break;
            const QByteArray line = stat.readAll();
            up = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
        }
        QVERIFY(seen.at(1).toLongLong() != qint64(::getsid(0)));
        QCOMPARE(seen.mid(2, 7), (QStringList{"/dev/null", "/dev/null", "no", QDir::homePath(), "none",
                                              "none", qEnvironmentVariable("HOME", "none")}));
    }

    // While the outside program runs the program's windows keep painting and its timers run, but
    // take no input; afterwards they are as they were (a window disabled before stays so).
    void shellAndWaitKeepsPainting()
    {
        QWidget window;
        window.show();
        QWidget alreadyOff;
        alreadyOff.setEnabled(false);
        alreadyOff.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool ranMeanwhile = false;
        bool lockedMeanwhile = false;
        QTimer::singleShot(150, [&] {
            ranMeanwhile = true;
            lockedMeanwhile = !window.isEnabled();
            window.repaint();
        });
        QCOMPARE(ShellAndWait("sleep", {"0.6"}, SwShowNormal, 30), 0);
        QVERIFY(ranMeanwhile);
        QVERIFY(lockedMeanwhile);
        QVERIFY(window.isEnabled());
        QVERIFY(!alreadyOff.isEnabled());
    }

    void processesByIdAndName()
    {
        const qint64 pid = StartProgram("sleep", {"30"});
        QVERIFY(pid > 0);
        QTRY_VERIFY(IsProcessAlive(pid));
        QCOMPARE(ProcessExeName(pid), QString("sleep"));
        QVERIFY(IsProcessRunning("SLEEP"));
        QVERIFY(!EndProcess(pid, "cat")); // a process of another program is never ended
        QVERIFY(IsProcessAlive(pid));
        QVERIFY(EndProcess(pid, "sleep"));
        QTRY_VERIFY(!IsProcessAlive(pid));
        QVERIFY(!IsProcessRunning("no-such-program-here"));
    }

    // A stand-in shows exactly while the control it stands for is hidden, from the start on.
    // A menu opened from a button near its window's leading edge opens under it, flush with that
    // edge; its submenu opens on the side that keeps it inside the window when the side of its
    // direction would not.
    void submenuStaysInWindow_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left, near the left edge") << Qt::RightToLeft;
        QTest::newRow("left to right, near the right edge") << Qt::LeftToRight;
    }
    void submenuStaysInWindow()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        // Room on the screen beyond the window's edge, so that the screen's edge turns nothing.
        window.setGeometry(direction == Qt::RightToLeft ? 450 : 50, 100, 300, 300);
        auto *button = new QPushButton(QStringLiteral("v"), &window);
        button->setGeometry(direction == Qt::RightToLeft ? 10 : 270, 10, 20, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu menu(&window);
        QMenu *sub = menu.addMenu(QStringLiteral("Add a sound to the card"));
        sub->addAction(QStringLiteral("A sound file"));
        sub->addAction(QStringLiteral("Record a sound"));
        popupMenuBelow(&menu, button);
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setActiveAction(menu.actions().constFirst());
        QTest::keyClick(&menu, direction == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right);
        QTRY_VERIFY(sub->isVisible());
        const QRect area = window.frameGeometry();
        QTRY_VERIFY2(sub->geometry().left() >= area.left() && sub->geometry().right() <= area.right(),
                     qPrintable(QStringLiteral("%1..%2 in %3..%4")
                                    .arg(sub->geometry().left())
                                    .arg(sub->geometry().right())
                                    .arg(area.left())
                                    .arg(area.right())));
        // Beside its menu, not over it.
        QVERIFY2(!sub->geometry().intersects(menu.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                .arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(menu.x())
                                .arg(menu.y())
                                .arg(menu.width())
                                .arg(menu.height())));
        sub->hide();
        menu.hide();
    }

    void standIn()
    {
        QWidget window;
        auto *button = new QWidget(&window);
        auto *standIn = new QWidget(&window);
        standInFor(standIn, button);
        window.show();
        QVERIFY(button->isVisible() && !standIn->isVisible());
        button->hide();
        QVERIFY(standIn->isVisible());
        button->show();
        QVERIFY(!standIn->isVisible());
        button->setVisible(false);
        window.hide();
        window.show();
        QVERIFY(!button->isVisible() && standIn->isVisible());
    }
};

QTEST_MAIN(TstUtilities)
#include "tst_utilities.moc"
#include "support/hangguard.h"
