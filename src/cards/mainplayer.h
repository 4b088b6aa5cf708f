#pragma once

#include <QString>
#include <functional>

class QMediaPlayer;

// The main window's media player: card audio and word recordings play through it, and speech
// stops it so that the two never overlap. One QMediaPlayer with its audio output, made on first
// use. A test installs an observer instead: it then sees what would be played, and no player (and
// no audio device) is needed.
class MainPlayer
{
public:
    enum class Action { Stop, Clear, Play };
    using Observer = std::function<void(Action action, const QString &file)>;

    static void setObserver(Observer observer);

    static void stop();
    // Leaves the player without a file, so that no clip file stays open.
    static void clear();
    static void play(const QString &file);
    // The player, for showing its position; nullptr until something was played.
    static QMediaPlayer *current() { return player(false); }

private:
    static QMediaPlayer *player(bool create);
};
