#include "cardreader.h"

#include "cards/mainplayer.h"
#include "cards/pronunciationstore.h"
#include "cards/richtexthelpers.h"
#include "cards/speechclient.h"
#include "core/appstate.h"

#include <QMediaPlayer>

namespace {
constexpr int SpokenLimit = 1000;

bool speaks(int sideNumber, bool force)
{
    return force || (sideNumber == 1 ? appState().TextToSpeechB : appState().TextToSpeechA);
}

void speak(const QString &text)
{
    if (WriteSpeechText(text))
        RunSpeech(false);
}
} // namespace

CardReader::CardReader(std::function<Side()> side, std::function<QString()> text,
                       std::function<void()> stopVideo)
    : m_side(std::move(side)), m_text(std::move(text)), m_stopVideo(std::move(stopVideo))
{}

QString CardReader::textToSpeak(int sideNumber, const QString &plain, bool force)
{
    return speaks(sideNumber, force) ? TrimBlanks(plain).left(SpokenLimit) : QString();
}

qint16 CardReader::read(qint16 mode)
{
    if (mode < 1)
        return NotRead;
    const Side side = m_side();
    if (!side.clip.isEmpty()) {
        toggleClip();
        return ClipPlayed;
    }
    // Recordings are of side A's words; side B is only ever spoken.
    if (side.number == 1) {
        speakText(false);
        return SideBSpoken;
    }
    if (PronounceWord(m_text(), false))
        return WordPronounced;
    if (mode == 1) {
        speakText(false);
        return TextSpoken;
    }
    if (mode == 2) {
        speakText(false);
        return AskedTextSpoken;
    }
    return NotRead;
}

void CardReader::speakText(bool force)
{
    // The text is asked for only when the side is to be spoken.
    const int number = m_side().number;
    if (!speaks(number, force))
        return;
    const QString t = textToSpeak(number, m_text(), force);
    if (!t.isEmpty())
        speak(t);
}

void CardReader::toggleClip()
{
    const QMediaPlayer *main = MainPlayer::current();
    if (main && main->playbackState() == QMediaPlayer::PlayingState) {
        MainPlayer::stop();
    } else {
        MainPlayer::play(m_side().clip);
        if (m_stopVideo)
            m_stopVideo();
    }
    EndSpeech();
}

void CardReader::toggleSpeech()
{
    if (IsSpeechRunning())
        EndSpeech();
    else
        speakText(true);
}

void CardReader::speakSelection(const QString &text)
{
    const QString t = text.left(SpokenLimit);
    if (!t.isEmpty())
        speak(t);
}
