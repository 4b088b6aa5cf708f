#pragma once

#include "passwordhash.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// The users table and the users' picture files.
class UserStore
{
public:
    struct User
    {
        int id = 0;
        QString name;
        QString password; // the stored form; "" = no password
    };

    // The users shown in the user view (deleted=0), in the order the table keeps them.
    static QList<User> listUsers();
    static std::optional<User> user(int id);
    // Whether a shown user has this name, without regard to case.
    static bool nameTaken(const QString &name);
    // A new user with no password and the default settings; returns the id.
    static int addUser(const QString &name);
    static void rename(int id, const QString &name);

    // Whether the user owns any set (listed or not); such a user cannot be deleted.
    static bool ownsSets(int id);
    enum class DeleteResult { Deleted, OwnsSets };
    // Deletes a user who owns no set, with the user's settings and picture.
    static DeleteResult deleteUser(int id);

    // Stores the hash of a password; "" removes the password.
    static void setPassword(int id, const QString &password);
    // Checks a typed password; a right password kept in an older form is stored again as a hash.
    static bool checkPassword(int id, const QString &typed);

    static QString picturePath(int id);
    static bool savePicture(int id, const QImage &picture);
};
