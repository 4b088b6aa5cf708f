#include "sidesound.h"

#include "mp3encoder.h"

#include "cards/mediastore.h"
#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/frmdelay.h"
#include "platform/files/pathutils.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The speech program's rendering of a side's text (44,100 Hz stereo, 16 bits): some twenty
// minutes of speech, far more than a side's speech limit lets it say.
constexpr qint64 MaxWaveBytes = 200 * 1024 * 1024;
// A side's own recording that goes into an export whole: hours of speech in any usual format.
constexpr qint64 MaxRecordingBytes = 256 * 1024 * 1024;
} // namespace

SideSound SpeechSound(const QString &speechText, int speechLimit, const std::function<bool()> &keepGoing)
{
    const QString wave = appState().DataFolder + QStringLiteral("tempr.wav");
    // A rendering left by an earlier side can never become this side's sound.
    QFile::remove(wave);
    if (!PauseWithEvents(FrmDelay::PauseMs, keepGoing))
        return {};
    const QString text = speechText.left(qMax(0, speechLimit));
    if (text.isEmpty() || !WriteSpeechText(text) || !RunSpeech(true, WaveTimeoutSeconds, keepGoing))
        return {};
    const QByteArray mp3 = Mp3Encoder::fromWave(ReadBoundedFile(wave, MaxWaveBytes));
    QFile::remove(wave);
    if (mp3.isEmpty())
        return {};
    return {SideSound::SpeechSynthesis, mp3, QStringLiteral(".mp3")};
}

QString OwnRecordingFile(int setId, const QString &column, const QString &prefix, const QString &guid,
                         qint64 minBytes, qint64 maxBytes)
{
    if (column.isEmpty())
        return {};
    // The card view stores "QnAudio" + guid: the fixed name is found whatever its capitals. The
    // spelling the column holds comes first, so a stale file of another spelling beside it is
    // taken only when the column's file is missing.
    const QString fixed = prefix + guid + QStringLiteral(".mp3");
    const QString path = MediaStore::findFile(
        setId, MediaStore::Audio, column.compare(fixed, Qt::CaseInsensitive) == 0 ? column : fixed);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() < minBytes || info.size() >= maxBytes)
        return {};
    return path;
}

SideSound GetSideSound(const QString &recordingFile, const QString &lookupText, const QString &speechText,
                       bool speechAllowed, int speechLimit, const std::function<bool()> &keepGoing)
{
    if (!recordingFile.isEmpty()) {
        bool ok = false;
        const QByteArray bytes = ReadBoundedFile(recordingFile, MaxRecordingBytes, &ok);
        if (!ok)
            return {};
        return {SideSound::OwnRecording, bytes, GetExtension(recordingFile)};
    }
    if (!lookupText.isEmpty()) {
        QString word = lookupText;
        const QString listed = FindWordStem(word);
        const QString accent = AccentOf(appState().Lang);
        if (!listed.isEmpty() && !accent.isEmpty()) {
            const QByteArray clip = WordRecording(listed, accent);
            if (!clip.isEmpty())
                return {SideSound::WordPronunciation, clip, QStringLiteral(".mp3")};
        }
    }
    if (speechAllowed)
        return SpeechSound(speechText, speechLimit, keepGoing);
    return {};
}
