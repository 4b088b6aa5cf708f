#pragma once

#include "setfilev2.h"

#include "cards/flashcardrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class RecordReader;

// The content of a backup file, version 2 (".qdt2"): coded records from the first byte on. A
// header of eight fields (version, export date and time, set name, user name, default delay list,
// set detail, card count), the cards with their progress and, in a 2.8 file when the exporter
// asked for them, the tags, tag links, groups and group links. Ids are those of the exporting
// database; cards are matched by guid. The media folder beside the file holds a copy of the
// set's media store and the answer history, History.dat (parseHistory).
struct BackupFileV2
{
    static constexpr const char *Version20 = "QuendalBackup ver 2";
    static constexpr const char *Version27 = "QuendalBackup ver 2.7";
    static constexpr const char *Version28 = "QuendalBackup ver 2.8";
    static constexpr const char *Extension = ".qdt2";
    static constexpr const char *HistoryFile = "History.dat";
    static constexpr int CardFields28 = 25;
    static constexpr int CardFields27 = 24; // and 2: no leading id
    // The next ask date written for a card without one: 1 January 2000.
    static constexpr double NoDate = 36526;

    enum Version { V20, V27, V28 };

    // Numeric fields that a card's record leaves empty: the column keeps what it holds, or its
    // default in a new card (the row's own member defaults are the table's).
    enum EmptyField {
        MediaPercentA = 1 << 0,
        MediaPercentB = 1 << 1,
        QnType = 1 << 2,
        BoxNumber = 1 << 3,
        NextAskDate = 1 << 4,
        AnsType = 1 << 5,
        FlashType = 1 << 6,
        FlashMod = 1 << 7,
        Disabled = 1 << 8
    };

    struct Card
    {
        qint64 fileId = 0; // 2.8 only; links name it
        FlashCardRecord
            row;       // the columns the file carries; id, userid, libraryid and number are the reader's
        int empty = 0; // EmptyField bits
    };
    using Tag = SetFileV2::Tag;
    using Group = SetFileV2::Group;
    using Link = SetFileV2::Link;
    struct Answer
    {
        QString guid;
        int answer = 0;
        std::optional<double> askDate;
        int box = 0;
    };

    Version version = V28;
    std::optional<double> exportDate;
    std::optional<double> exportTime; // a fraction of a day
    QString setName;
    QString userName; // blanks at both ends removed
    QString delays;
    QString detail;
    QList<Card> cards;
    // Whether the file carries the tag and group sections (2.8, written with them).
    bool hasSections = false;
    QList<Tag> tags;
    QList<Link> tagLinks;
    QList<Group> groups;
    QList<Link> groupLinks;

    // The version a first field names exactly; nothing when it names none.
    static std::optional<Version> versionOf(const QString &field);

    // Reads a whole file. Throws SetFileError: Header when the first field names no version
    // (the error's text is that field), Damaged for a file that ends early, a count or id that
    // does not fit, a number that is none, a guid that is not 16 capital letters, an empty set or
    // user name, or anything after the last section of a 2.8 file; MediaName for a card naming a
    // media file that is no bare name. Files of version 2 and 2.7 end after their cards; whatever
    // follows is not read, nor in a 2.8 file after a tag count of -1. A 2.8 file that ends right
    // after its cards reads as one without the sections.
    static BackupFileV2 parse(const QByteArray &bytes);
    static BackupFileV2 parse(RecordReader &in);

    // Reads History.dat: a count, then the answers. Throws SetFileError (Damaged) as parse does.
    static QList<Answer> parseHistory(const QByteArray &bytes);
    static QList<Answer> parseHistory(RecordReader &in);

private:
    static Card readCard(RecordReader &in, Version version, qsizetype index);
};
