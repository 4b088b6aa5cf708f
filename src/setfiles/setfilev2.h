#pragma once

#include "cards/flashcardrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class RecordReader;

// The content of a set file, version 2 (".qdp2"): an 18-character header, then coded records:
// the set's values, the cards, the parent links and, from version 2.07 on, the groups, the tags,
// their links and the answer history. Ids are those of the exporting database; a reader gives
// every row a new id and translates the references.
struct SetFileV2
{
    static constexpr int HeaderSize = 18;
    static constexpr const char *Header200 = "QDP2 File ver 2.00";
    static constexpr const char *Header207 = "QDP2 File ver 2.07";
    static constexpr int CardFields200 = 23;
    static constexpr int CardFields207 = 25;
    // The next ask date of every card written without the user's progress: 1 January 2001.
    static constexpr double NewCardDate = 36892;

    enum Version { V200, V207 };

    struct SetValues
    {
        QString name;
        QString delays;
        QByteArray icon; // the bytes of the set's picture file; empty for none
        QString detail;
        int percentH = 50;
        int percentV = 50;
        int position = 1;
        QString method;
    };
    struct ParentLink
    {
        QString guid;
        QString parentGuid;
    };
    struct Group
    {
        qint64 id = 0;
        QString name;
        qint64 parent = 0; // 0: the top level
        std::optional<int> sortNumber;
    };
    struct Link // a group or tag id and a card id
    {
        qint64 owner = 0;
        qint64 card = 0;
    };
    struct Tag
    {
        qint64 id = 0;
        QString name;
    };
    struct Answer
    {
        qint64 card = 0;
        int box = 0;
        std::optional<double> askDate;
        int answer = 0;
        QString guid;
    };

    Version version = V207;
    SetValues set;
    // Card rows as the file gives them: id is the exporter's id; of the ask dates only the next
    // one is read (0 in a 2.00 file), and userid, libraryid and lastaskdate are the reader's.
    QList<FlashCardRecord> cards;
    QList<ParentLink> parents;
    QList<Group> groups;
    QList<Link> groupLinks;
    QList<Tag> tags;
    QList<Link> tagLinks;
    QList<Answer> history;

    // Sections that set and backup files share. Ids are those of a 32-bit column.
    // A count, then per group its id, name, parent id and sort number.
    static QList<Group> readGroups(RecordReader &in);
    // count tags: per tag its id and name.
    static QList<Tag> readTags(RecordReader &in, int count);
    // A count, then per link the two ids: the card's first when cardFirst, else the group's or tag's.
    static QList<Link> readLinks(RecordReader &in, bool cardFirst);

    // The version a file's first bytes name; nothing when they name neither.
    static std::optional<Version> versionOf(const QByteArray &header);

    // Reads a whole file. Throws SetFileError: Header for another header, Damaged for a file
    // that ends early, a count that does not fit, a number that is none or (2.07) anything after
    // the history, MediaName for a card naming a media file that is no bare name. A 2.00 file
    // ends after its parent links; whatever follows them is not read.
    static SetFileV2 parse(const QByteArray &bytes);
    static SetFileV2 parse(RecordReader &in);

private:
    static FlashCardRecord readCard(RecordReader &in, Version version);
};
