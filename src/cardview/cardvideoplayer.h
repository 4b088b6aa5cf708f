#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

// The card view's own media player (`MPlayer`): a video pane that plays one file. The player and
// its video surface are made on the first play, so a card view that never shows a video costs
// nothing here. A test installs an observer instead: it sees what would be played, and neither a
// player, an audio device nor a video file is needed.
class CardVideoPlayer : public QWidget
{
    Q_OBJECT

public:
    enum class Action { Play, Stop, Close };
    using Observer = std::function<void(CardVideoPlayer *player, Action action, const QString &file)>;
    static void setObserver(Observer observer);

    explicit CardVideoPlayer(QWidget *parent = nullptr);

    // The file to play; an empty one leaves the player without a file.
    QString URL() const { return m_url; }
    void setURL(const QString &file);
    void play();
    void stop();
    // Stops and lets go of the file.
    void close();
    bool isPlaying() const;

private:
    void makePlayer();

    QString m_url;
    bool m_playing = false;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QVideoWidget *m_video = nullptr;
};
