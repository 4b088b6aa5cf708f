#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The flashcard sets (`libraries`) with their per-set settings, media folders and pictures.
class SetStore
{
public:
    static constexpr const char *DefaultDelays = "Day{0.083,2,4,8,16}";

    struct Set
    {
        int id = 0;
        QString name;
        QByteArray icon; // the set's own picture as stored; empty when it has none
    };

    // The listed sets of a user, in the order the table keeps them. Their pictures are left to the
    // window to read: a metafile among them is drawn by a program of its own, for seconds.
    static QList<Set> listSets(int userId);
    // Whether the user has a set of this name, without regard to case.
    static bool nameTaken(int userId, const QString &name);
    // Why a new set of the logged-in user cannot take this name (the message to show), or an empty
    // text when it can: the name is empty, or the user has a set of that name.
    static QString newNameFault(const QString &name);
    // A new set with its default settings and its media folders; returns the id.
    static int createSet(int userId, const QString &name, const QString &creator, const QString &delays);
    static void renameSet(int id, const QString &name);
    // Deletes the set with everything that belongs to it: cards, history, groups and their links,
    // tags and their links, settings, picture and media folder.
    static void deleteSet(int id);
    // Gives the set with its cards to another user.
    static void changeOwner(int id, int userId);
    // Stores a picture as the set's picture file and in its row; false when it could not.
    static bool setIcon(int id, const QImage &picture);

    // Makes the set the open set: its values and settings go into the program state, and the
    // moment is recorded as its last review. False when there is no such set.
    static bool openSet(int id);
    // Creates the set's media folders that are missing.
    static void makeMediaFolders(int id);

    static QString mediaFolder(int id); // ends with "/"
    static QString iconPath(int id);

    // Counts of a set.
    static int countCards(int id);
    static int countLearned(int id);   // boxes 4 to 9
    static int countNotPassed(int id); // asked today and back in box 1
    // The newest ask date of the set's cards; a null variant when none was ever asked.
    static QVariant lastAskDate(int id);
    static QVariant lastReview(int id);
};
