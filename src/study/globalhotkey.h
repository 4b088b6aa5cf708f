#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// The copy-and-add hot key: Ctrl+8 or Ctrl+numpad-*, whichever window has the keyboard, taken
// from the X server with a passive key grab on the root window through a connection of its own.
// Holding the chord fires once; the chord counts as released when the server's key map shows
// Ctrl up, or both 8 and numpad-* up. The copy keys are synthesised with the XTest extension.
//
// Where there is no X11 session (Wayland, or no X display) or another program holds the chord,
// the hot key is off; state() says why.
class GlobalHotKey : public QObject
{
    Q_OBJECT
public:
    enum State { Off, Grabbed, NotX11, NoDisplay, GrabRefused };

    static constexpr int PollInterval = 100; // ms between looks at the key map while the chord is held

    explicit GlobalHotKey(QObject *parent = nullptr);
    ~GlobalHotKey() override;

    // Grabs the chord on the named display (empty: $DISPLAY). Returns the new state.
    State start(const QString &displayName = QString());
    // Lets the chord go and closes the connection.
    void stop();
    State state() const { return m_state; }

    // 1 from the moment the hot key fired until the chord is released.
    int HotKeyHeld() const { return m_held ? 1 : 0; }

    // Ctrl+Insert, the copy command, to the window with the keyboard focus: Ctrl down, Insert
    // down, Insert up, Ctrl up. False when there is no connection or no XTest extension.
    bool SendCopyKeys();

    // True when the desktop session runs on Wayland, where no program sees another's keys.
    static bool isWaylandSession();

Q_SIGNALS:
    // The chord went down (once per hold). The active grab has been let go already, so that keys
    // sent now reach the focused window.
    void activated();

private:
    void readEvents();
    void pollChord();
    bool chordDown();

    void *m_display = nullptr; // Display*
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_poll;
    State m_state = Off;
    bool m_held = false;
    unsigned char m_ctrlLeft = 0, m_ctrlRight = 0, m_eight = 0, m_star = 0, m_insert = 0;
};
