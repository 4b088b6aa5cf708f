#include "userstore.h"

#include "picturepicker.h"
#include "core/database.h"
#include "core/settingsstore.h"

#include <QFile>

QList<UserStore::User> UserStore::listUsers()
{
    QList<User> users;
    Database::OpenDB();
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT id, username, password FROM users WHERE deleted=0 ORDER BY id"));
    while (q.next())
        users.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return users;
}

std::optional<UserStore::User> UserStore::user(int id)
{
    Database::OpenDB();
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT id, username, password FROM users WHERE id=?"), {id});
    if (!q.next())
        return std::nullopt;
    return User{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}

bool UserStore::nameTaken(const QString &name)
{
    return Database::scalar(
               QStringLiteral("SELECT 1 FROM users WHERE username=? COLLATE NOCASE AND deleted=0"), {name})
        .isValid();
}

int UserStore::addUser(const QString &name)
{
    return AddUser(name);
}

void UserStore::rename(int id, const QString &name)
{
    Database::exec(QStringLiteral("UPDATE users SET username=? WHERE id=?"), {name, id});
}

bool UserStore::ownsSets(int id)
{
    return Database::scalar(QStringLiteral("SELECT 1 FROM libraries WHERE userid=? LIMIT 1"), {id}).isValid();
}

UserStore::DeleteResult UserStore::deleteUser(int id)
{
    if (ownsSets(id))
        return DeleteResult::OwnsSets;
    Database::transact([&] {
        Database::exec(QStringLiteral("DELETE FROM settings WHERE userid=?"), {id});
        Database::exec(QStringLiteral("DELETE FROM users WHERE id=?"), {id});
    });
    QFile::remove(picturePath(id));
    return DeleteResult::Deleted;
}

void UserStore::setPassword(int id, const QString &password)
{
    Database::exec(QStringLiteral("UPDATE users SET password=? WHERE id=?"),
                   {PasswordHash::make(password), id});
}

bool UserStore::checkPassword(int id, const QString &typed)
{
    const std::optional<User> u = user(id);
    if (!u)
        return false;
    switch (PasswordHash::check(u->password, typed)) {
    case PasswordHash::Check::Wrong:
        return false;
    case PasswordHash::Check::RightNeedsRehash:
        setPassword(id, typed);
        return true;
    case PasswordHash::Check::Right:
        return true;
    }
    return false;
}

QString UserStore::picturePath(int id)
{
    return PicturePicker::folder() + QString::number(id) + QStringLiteral(".bmp");
}

bool UserStore::savePicture(int id, const QImage &picture)
{
    return PicturePicker::saveBmp(PicturePicker::fitted(picture), picturePath(id));
}
