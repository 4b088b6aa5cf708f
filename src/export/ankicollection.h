#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// An Anki collection of the legacy layout (version 11) made from nothing: the tables col, notes,
// cards, revlog and graves, one note type of two fields (front and back, each card showing the
// front and then both), and one deck of the given name beside the default deck. Every card is a
// new card of that deck.
class AnkiCollection
{
public:
    static constexpr int Version = 11;

    struct Note
    {
        QString guid;
        QString fields; // the two fields joined by the unit separator (character 31)
        qint64 due = 0; // the new card's place in the queue
    };

    // Writes the collection at path, which must not exist yet; the notes go in as one
    // transaction. now stamps the collection, its ids and its changes. False on any failure.
    static bool write(const QString &path, const QString &deckName, const QList<Note> &notes,
                      const QDateTime &now);

    // The sort text of a first field, as the browser sorts by it: tags dropped, a picture's
    // file name kept where its tag stood, entities decoded.
    static QString sortField(const QString &field);
    // The first field's checksum: the first eight hexadecimal digits of the SHA-1 of its sort
    // text, as a number.
    static qint64 checksum(const QString &field);
};
