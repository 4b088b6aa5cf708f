#include "cardvideoplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
CardVideoPlayer::Observer &observer()
{
    static CardVideoPlayer::Observer o;
    return o;
}
} // namespace

void CardVideoPlayer::setObserver(Observer o)
{
    observer() = std::move(o);
}

CardVideoPlayer::CardVideoPlayer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MPlayer"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CardVideoPlayer::makePlayer()
{
    if (m_player)
        return;
    m_video = new QVideoWidget(this);
    layout()->addWidget(m_video);
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(m_player);
    m_player->setAudioOutput(m_output);
    m_player->setVideoOutput(m_video);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { m_playing = state == QMediaPlayer::PlayingState; });
}

void CardVideoPlayer::setURL(const QString &file)
{
    if (file.isEmpty() && m_url.isEmpty())
        return;
    m_url = file;
    m_playing = false;
    if (observer() || !m_player)
        return;
    m_player->setSource(file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file));
}

void CardVideoPlayer::play()
{
    if (m_url.isEmpty())
        return;
    if (observer()) {
        m_playing = true;
        return observer()(this, Action::Play, m_url);
    }
    if (!m_player) {
        makePlayer();
        m_player->setSource(QUrl::fromLocalFile(m_url));
    }
    m_player->play();
}

void CardVideoPlayer::stop()
{
    if (observer()) {
        if (m_playing)
            observer()(this, Action::Stop, m_url);
        m_playing = false;
        return;
    }
    if (m_player)
        m_player->stop();
}

void CardVideoPlayer::close()
{
    stop();
    if (observer() && !m_url.isEmpty())
        observer()(this, Action::Close, m_url);
    m_url.clear();
    if (m_player)
        m_player->setSource(QUrl());
}

bool CardVideoPlayer::isPlaying() const
{
    return m_playing;
}
