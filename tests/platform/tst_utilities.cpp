#include "platform/filedialogs.h"
#include "platform/pathutils.h"
#include "platform/shellapp.h"
#include "platform/valueutils.h"
#include "platform/windowutils.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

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

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ShellAndWait(dir.path() + "/missing", {}, SwHide, 1));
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
