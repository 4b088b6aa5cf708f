#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The sounds of the cards in the phone application: q<i>.mp3 for the front of the i-th card and
// a<i>.mp3 for its back, in one folder. Each is made by GetSideSound: the side's own recording,
// else the recorded pronunciation of its word, else speech when allowed. Own recordings and
// pronunciations count against a budget; speech is not counted.
class PhoneSounds
{
public:
    static constexpr int SpeechLimit = 3000;   // characters spoken of a side at the most
    static constexpr qint64 MinRecording = 11; // a recording this short is none

    struct Settings
    {
        bool audioA = false;     // sounds from side A
        bool audioB = false;     // sounds from side B
        bool speech = false;     // the speech program as the last source
        qint64 maxRecording = 0; // a recording must be smaller than this many bytes
        qint64 budget = 0;       // bytes of counted sounds; a side is tried while the total is below
    };

    // One card as the export took it.
    struct Card
    {
        int index = 0; // from 1, in the order of the card index
        QString guid;
        QString qnAudio; // the columns: whether the side has a recording of its own
        QString ansAudio;
        QString qnText;        // side A's plain text column
        bool switched = false; // side B in front
        bool question = false; // the front is a generated question
        QString frontSpeech;
        QString backSpeech;
        QString backWord;
    };

    PhoneSounds(const Settings &settings, const QString &folder);

    // Writes the card's sounds into the folder, a later one replacing an earlier one of the same
    // name. A sound that cannot be made is left out; one that cannot be written is left out and
    // marks the run as failed. Speech asks keepGoing as SpeechSound does; once it has answered
    // false no further sound is made and make returns false.
    bool make(const Card &card, const std::function<bool()> &keepGoing);
    bool writeFailed() const { return m_writeFailed; }
    qint64 total() const { return m_total; }
    // The files written so far, by name, in the order they were first written.
    const QStringList &files() const { return m_files; }

private:
    // The side's own recording when it is there and of a usable size; else empty.
    QString recording(const QString &column, const QString &prefix, const QString &guid) const;
    bool write(const QString &name, const QByteArray &bytes);

    Settings m_settings;
    QString m_folder;
    qint64 m_total = 0;
    QStringList m_files;
    bool m_writeFailed = false;
};
