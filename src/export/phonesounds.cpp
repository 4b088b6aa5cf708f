#include "phonesounds.h"

#include "phonequestions.h"
#include "sidesound.h"

#include "core/appstate.h"
#include "platform/files/wholefile.h"

#include <QDir>

PhoneSounds::PhoneSounds(const Settings &settings, const QString &folder)
    : m_settings(settings), m_folder(folder)
{}

QString PhoneSounds::recording(const QString &column, const QString &prefix, const QString &guid) const
{
    return OwnRecordingFile(appState().LibraryId(), column, prefix, guid, MinRecording,
                            m_settings.maxRecording);
}

bool PhoneSounds::write(const QString &name, const QByteArray &bytes)
{
    if (!WholeFile::writeFile(QDir(m_folder).filePath(name), bytes)) {
        m_writeFailed = true;
        return false;
    }
    if (!m_files.contains(name))
        m_files << name;
    return true;
}

bool PhoneSounds::make(const Card &card, const std::function<bool()> &keepGoing)
{
    // A stop heard during one side's speech holds for the rest of the card.
    bool stopped = false;
    const std::function<bool()> goOn = [&] {
        stopped = stopped || !keepGoing();
        return !stopped;
    };
    const QString front = QStringLiteral("q%1.mp3").arg(card.index);
    const QString back = QStringLiteral("a%1.mp3").arg(card.index);
    if (card.switched && card.question) {
        // A generated question and its answer can only be spoken.
        for (const auto &[name, text] :
             {std::pair{front, card.frontSpeech}, std::pair{back, card.backSpeech}}) {
            const SideSound s =
                GetSideSound(QString(), QString(), text, m_settings.speech, SpeechLimit, goOn);
            if (stopped)
                return false;
            if (s.source != SideSound::NoSound)
                write(name, s.bytes);
        }
        return true;
    }

    // A recording belongs to its side, which stands in front or at the back; a pronunciation or
    // speech clip goes with the text it was made from. Speech is not counted.
    const auto side = [&](const QString &file, const QString &word, const QString &speech,
                          const QString &recordingTarget, const QString &clipTarget) {
        const SideSound s =
            GetSideSound(file, PhoneQuestions::wordOf(word), speech, m_settings.speech, SpeechLimit, goOn);
        if (stopped)
            return;
        switch (s.source) {
        case SideSound::OwnRecording:
            if (write(recordingTarget, s.bytes))
                m_total += s.bytes.size();
            break;
        case SideSound::WordPronunciation:
            if (write(clipTarget, s.bytes))
                m_total += s.bytes.size();
            break;
        case SideSound::SpeechSynthesis:
            write(clipTarget, s.bytes);
            break;
        case SideSound::NoSound:
            break;
        }
    };
    if (m_settings.audioA && m_settings.budget > m_total)
        side(recording(card.qnAudio, QStringLiteral("qnaudio"), card.guid), card.qnText, card.frontSpeech,
             card.switched ? back : front, front);
    if (!stopped && m_settings.audioB && m_settings.budget > m_total)
        side(recording(card.ansAudio, QStringLiteral("ansaudio"), card.guid), card.backWord, card.backSpeech,
             card.switched ? front : back, back);
    return !stopped;
}
