#include "mainplayer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {
MainPlayer::Observer &observer()
{
    static MainPlayer::Observer o;
    return o;
}
} // namespace

void MainPlayer::setObserver(Observer o)
{
    observer() = std::move(o);
}

QMediaPlayer *MainPlayer::player(bool create)
{
    static QPointer<QMediaPlayer> p;
    if (!p && create) {
        p = new QMediaPlayer(QCoreApplication::instance());
        auto *output = new QAudioOutput(p);
        output->setVolume(1.0);
        p->setAudioOutput(output);
    }
    return p;
}

void MainPlayer::stop()
{
    if (observer())
        return observer()(Action::Stop, QString());
    if (QMediaPlayer *p = player(false))
        p->stop();
}

void MainPlayer::clear()
{
    if (observer())
        return observer()(Action::Clear, QString());
    if (QMediaPlayer *p = player(false))
        p->setSource(QUrl());
}

void MainPlayer::play(const QString &file)
{
    if (observer())
        return observer()(Action::Play, file);
    QMediaPlayer *p = player(true);
    p->setSource(QUrl::fromLocalFile(file));
    p->play();
}
