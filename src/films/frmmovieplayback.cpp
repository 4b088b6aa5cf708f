// Playing a film: opening it, seeking in it, and showing its cues in the band as it plays.
#include "frmmovie.h"

#include "frmsubtitle.h"

#include "cards/mainplayer.h"
#include "cards/speechclient.h"
#include "platform/files/anycasefolder.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/filedialogs.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QGraphicsVideoItem>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalBlocker>
#include <QSlider>

namespace {

constexpr int SeekTries = 20; // a seek the film does not take at once is made again, this often

} // namespace

void FrmMovie::CmdOpen_Click()
{
    const QString chosen = FileDialogs::askOpen(this, QString());
    // A cancelled dialog leaves the playing film alone.
    if (!chosen.isEmpty())
        OpenMovie(chosen);
}

void FrmMovie::OpenMovie(const QString &filename)
{
    playFilm(filename);
    showNameOf(filename);
    // A film opened by hand ends the browsing of matches.
    MatchCount = 0;
    CurrentMatch = 0;
    Timer1.stop();
    Picture2->hide();
    layoutControls();

    // The earlier film's cues go with it.
    ChunkList.clear();
    CurrentChunk = 0;
    m_band->clearText();
    // The subtitle is named after the film, in whatever capitals its maker wrote it.
    const QFileInfo info(filename);
    const AnyCaseFolder folder(info.path());
    const QString english = folder.file(info.completeBaseName() + QStringLiteral("-en.srt"));
    const QString plain = folder.file(info.completeBaseName() + QStringLiteral(".srt"));
    if (!english.isEmpty())
        GetChunk(english);
    else if (!plain.isEmpty())
        GetChunk(plain);
    Timer2.start();

    MPlayer->play();
    LblChunk->clear();
    LblChunk->hide();
    EndSpeech();
    MainPlayer::stop(); // the main window's player, when it has played anything
}

void FrmMovie::showNameOf(const QString &path)
{
    // The file's name without its folder, whether the film came from the dialog or the library.
    setWindowTitle(GetFileNamePart(path, true, false, false));
}

void FrmMovie::playFilm(const QString &filename)
{
    m_film = filename;
    m_pendingSeek = -1;
    hideUntilSought(false);
    MPlayer->setSource(QUrl::fromLocalFile(filename));
}

bool FrmMovie::seekWhenLoaded(double seconds)
{
    // A seek made while a film is still loading, or before it plays, can be lost: it stays
    // pending until the film reports a position near it.
    m_pendingSeek = qMax(0.0, seconds);
    m_seekTries = 0;
    const QMediaPlayer::MediaStatus status = MPlayer->mediaStatus();
    if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia &&
        status != QMediaPlayer::BufferingMedia && status != QMediaPlayer::EndOfMedia)
        return false;
    seek(m_pendingSeek);
    return true;
}

void FrmMovie::followPosition(qint64 milliseconds)
{
    if (m_pendingSeek >= 0) {
        if (qAbs(milliseconds / 1000.0 - m_pendingSeek) < 0.5 || m_seekTries >= SeekTries) {
            m_pendingSeek = -1;
            hideUntilSought(false);
        } else {
            ++m_seekTries;
            seek(m_pendingSeek);
            return;
        }
    }
    if (!SldPosition->isSliderDown()) {
        const QSignalBlocker quiet(SldPosition); // the film moved the handle, not the user
        SldPosition->setValue(int(qMin<qint64>(milliseconds, SldPosition->maximum())));
    }
    showTime();
}

void FrmMovie::GetChunk(const QString &filename)
{
    ChunkList = SrtFile::ReadChunks(filename);
    Timer2.start();
}

double FrmMovie::position() const
{
    return double(MPlayer->position()) / 1000.0;
}

void FrmMovie::setPosition(double seconds)
{
    m_pendingSeek = -1; // the user's seek wins over one still waiting
    hideUntilSought(false);
    seek(seconds);
}

void FrmMovie::hideUntilSought(bool hide)
{
    m_video->setVisible(!hide);
    m_audio->setMuted(hide);
}

void FrmMovie::seek(double seconds)
{
    MPlayer->setPosition(qint64(qMax(0.0, seconds) * 1000.0 + 0.5));
}

bool FrmMovie::isPlaying() const
{
    return MPlayer->playbackState() == QMediaPlayer::PlayingState;
}

void FrmMovie::CmdBackChunk_Click()
{
    if (CurrentChunk > 1 && CurrentChunk <= ChunkList.size())
        setPosition(ChunkList.at(CurrentChunk - 2).StartTime);
}

void FrmMovie::CmdNextChunk_Click()
{
    if (CurrentChunk < ChunkList.size())
        setPosition(double(ChunkList.at(CurrentChunk).StartTime) + 0.2);
}

void FrmMovie::timer2Tick()
{
    if (MPlayer->source().isEmpty())
        return;
    const float p = float(position());
    const bool inList = CurrentChunk >= 1 && CurrentChunk <= ChunkList.size();
    const float start = inList ? ChunkList.at(CurrentChunk - 1).StartTime : 0;
    const float end = inList ? ChunkList.at(CurrentChunk - 1).EndTime : 0;
    if (p >= end || p <= start)
        SetChunk();
}

void FrmMovie::SetChunk()
{
    showCueAt(position());
}

void FrmMovie::showCueAt(double seconds)
{
    m_band->clearText();
    const float p = float(seconds);
    for (int i = 0; i < ChunkList.size(); ++i) {
        const SrtChunk &chunk = ChunkList.at(i);
        if (chunk.StartTime < p && p < chunk.EndTime) {
            CurrentChunk = i + 1;
            m_band->showCue(chunk.Text, SrtSearchWord);
            if (SubtitleFaded) {
                m_band->SetWindowAlpha(FrmSubtitle::ShownAlpha);
                SubtitleFaded = false;
            }
            Timer5.start();
            return;
        }
        // The first cue that ends after the position decides.
        if (p < chunk.EndTime)
            return;
    }
}

void FrmMovie::timer5Tick()
{
    if (m_band->isEmpty() && !SubtitleFaded) {
        m_band->SetWindowAlpha(0);
        SubtitleFaded = true;
    }
}
