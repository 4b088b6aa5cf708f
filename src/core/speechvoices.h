#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The voices the speech program can speak with: the languages of the espeak-ng data installed
// on the system, read from its voice files so that the program itself needs no speech library.
class SpeechVoices
{
public:
    struct Voice
    {
        QString id;   // the voice's language code as espeak-ng selects it ("en-us", "fa")
        QString name; // its readable name ("English (America)", "Persian")
    };

    // Every voice, sorted by name. dataFolders replaces the standard places (tests).
    static QList<Voice> list(const QStringList &dataFolders = QStringList());

    // The standard places of the espeak-ng data folder, the environment's first.
    static QStringList standardDataFolders();

    // Reads one voice file; an empty id when it names no language.
    static Voice readVoiceFile(const QString &path);
};
