#include "study/globalhotkey.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The hot key on a private X server, so that no test grabs keys on a real desktop. A second
// connection plays the user: it presses keys through XTest and owns the window that has the
// keyboard focus.
class TstGlobalHotKey : public QObject
{
    Q_OBJECT
private:
    QProcess m_server;
    QString m_name;
    Display *m_user = nullptr;
    Window m_window = 0;

    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, sym), down ? True : False, CurrentTime);
        XSync(m_user, False);
    }

    // The key events the focused window got since the last call: (keysym, down, ctrl held).
    QList<std::tuple<KeySym, bool, bool>> windowKeys()
    {
        QList<std::tuple<KeySym, bool, bool>> keys;
        XSync(m_user, False);
        while (XPending(m_user) > 0) {
            XEvent e;
            XNextEvent(m_user, &e);
            if (e.type == KeyPress || e.type == KeyRelease)
                keys.append(
                    {XLookupKeysym(&e.xkey, 0), e.type == KeyPress, (e.xkey.state & ControlMask) != 0});
        }
        return keys;
    }

    static bool hasKey(const QList<std::tuple<KeySym, bool, bool>> &keys, KeySym sym)
    {
        for (const auto &k : keys)
            if (std::get<0>(k) == sym)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("XDG_SESSION_TYPE");
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("320x240x24")});
        m_server.start();
        if (!m_server.waitForStarted(60000))
            QSKIP("no X server to test on (Xvfb is missing)");
        // The server writes its display number once it accepts connections.
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.endsWith('\n') && clock.elapsed() < 60000) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty())
            QSKIP("the X server did not start");
        m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        m_user = XOpenDisplay(m_name.toLocal8Bit().constData());
        QVERIFY(m_user);
        int a = 0, b = 0, c = 0, d = 0;
        QVERIFY(XTestQueryExtension(m_user, &a, &b, &c, &d));
        m_window = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(m_user, m_window, KeyPressMask | KeyReleaseMask);
        XMapWindow(m_user, m_window);
        XSync(m_user, False);
        XSetInputFocus(m_user, m_window, RevertToParent, CurrentTime);
        XSync(m_user, False);
    }

    void cleanupTestCase()
    {
        if (m_user)
            XCloseDisplay(m_user);
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(3000);
        }
    }

    void init() { windowKeys(); }

    // The chord fires once per hold, with either key, only with Ctrl; the 8 it eats never
    // reaches the focused window.
    void chordFiresOncePerHold()
    {
        GlobalHotKey hotKey;
        QCOMPARE(int(hotKey.start(m_name)), int(GlobalHotKey::Grabbed));
        QSignalSpy fired(&hotKey, &GlobalHotKey::activated);

        key(XK_8, true); // no Ctrl: an ordinary key for the focused window
        key(XK_8, false);
        QTest::qWait(150);
        QCOMPARE(fired.count(), 0);
        QVERIFY(hasKey(windowKeys(), XK_8));

        key(XK_Control_L, true);
        key(XK_8, true);
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(hotKey.HotKeyHeld(), 1);
        key(XK_8, true); // pressed again while held, as auto-repeat does
        QTest::qWait(3 * GlobalHotKey::PollInterval);
        QCOMPARE(fired.count(), 1);
        QCOMPARE(hotKey.HotKeyHeld(), 1);

        key(XK_8, false);
        QTRY_COMPARE(hotKey.HotKeyHeld(), 0);
        key(XK_KP_Multiply, true);
        QTRY_COMPARE(fired.count(), 2);
        key(XK_KP_Multiply, false);
        key(XK_Control_L, false);
        QTRY_COMPARE(hotKey.HotKeyHeld(), 0);

        const auto keys = windowKeys();
        int eights = 0;
        for (const auto &k : keys)
            eights += std::get<0>(k) == XK_8 && std::get<1>(k);
        QCOMPARE(eights, 0);
    }

    // Released Ctrl counts as a released chord too.
    void ctrlUpReleasesTheChord()
    {
        GlobalHotKey hotKey;
        QCOMPARE(int(hotKey.start(m_name)), int(GlobalHotKey::Grabbed));
        QSignalSpy fired(&hotKey, &GlobalHotKey::activated);
        key(XK_Control_R, true);
        key(XK_8, true);
        QTRY_COMPARE(fired.count(), 1);
        key(XK_Control_R, false);
        QTRY_COMPARE(hotKey.HotKeyHeld(), 0);
        key(XK_8, false);
    }

    // The copy keys reach the focused window as Ctrl+Insert, also while the chord is held.
    void copyKeysReachTheFocusedWindow()
    {
        GlobalHotKey hotKey;
        QCOMPARE(int(hotKey.start(m_name)), int(GlobalHotKey::Grabbed));
        connect(&hotKey, &GlobalHotKey::activated, &hotKey, [&] { QVERIFY(hotKey.SendCopyKeys()); });
        QSignalSpy fired(&hotKey, &GlobalHotKey::activated);
        key(XK_Control_L, true);
        key(XK_8, true);
        QTRY_COMPARE(fired.count(), 1);
        // The two connections' requests reach the server in their own time.
        QList<std::tuple<KeySym, bool, bool>> insert;
        auto collect = [&] {
            for (const auto &k : windowKeys())
                if (std::get<0>(k) == XK_Insert)
                    insert << k;
            return insert.size() >= 2;
        };
        QTRY_VERIFY(collect());
        key(XK_8, false);
        key(XK_Control_L, false);
        QTest::qWait(50);
        collect();
        QCOMPARE(insert.size(), 2);
        QVERIFY(std::get<1>(insert.at(0)) && std::get<2>(insert.at(0))); // down, with Ctrl
        QVERIFY(!std::get<1>(insert.at(1)) && std::get<2>(insert.at(1)));
    }

    void grabRefusedWhenTaken()
    {
        const Window root = DefaultRootWindow(m_user);
        const KeyCode eight = XKeysymToKeycode(m_user, XK_8);
        XGrabKey(m_user, eight, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
        XSync(m_user, False);
        GlobalHotKey hotKey;
        QCOMPARE(int(hotKey.start(m_name)), int(GlobalHotKey::GrabRefused));
        QVERIFY(!hotKey.SendCopyKeys());
        XUngrabKey(m_user, eight, ControlMask, root);
        XSync(m_user, False);
        // Once the other program lets go, the grab is granted.
        QCOMPARE(int(hotKey.start(m_name)), int(GlobalHotKey::Grabbed));
        hotKey.stop();
        QCOMPARE(int(hotKey.state()), int(GlobalHotKey::Off));
    }

    void offWithoutX11()
    {
        GlobalHotKey hotKey;
        qputenv("XDG_SESSION_TYPE", "wayland");
        QCOMPARE(int(hotKey.start(m_name)), int(GlobalHotKey::NotX11));
        qunsetenv("XDG_SESSION_TYPE");
        QVERIFY(!hotKey.SendCopyKeys());
        QCOMPARE(int(hotKey.start(QStringLiteral("unix:4711"))), int(GlobalHotKey::NoDisplay));
        QVERIFY(!hotKey.SendCopyKeys());
    }
};

QTEST_MAIN(TstGlobalHotKey)
#include "tst_globalhotkey.moc"
#include "support/hangguard.h"
