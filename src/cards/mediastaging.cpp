#include "mediastaging.h"

#include "mediastore.h"

#include "core/database.h"
#include "platform/files/lockedfolder.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace {
// A token is a GUID; the file is read only to a few bytes more, and only when it is a plain file.
QString readToken(const QString &folder)
{
    QFile file(folder + QLatin1String(MediaStaging::TokenName));
    if (!OpenRegularFile(file))
        return QString();
    const QString token = QString::fromLatin1(file.read(64)).trimmed();
    return IsGuid(token) ? token : QString();
}

QVariant rowValue(const QString &name)
{
    return Database::scalar(QStringLiteral("SELECT datavalue FROM datavalues WHERE dataname=?"), {name});
}

bool hasRow(const QString &name)
{
    return rowValue(name).isValid();
}

void dropRow(const QString &name)
{
    Database::exec(QStringLiteral("DELETE FROM datavalues WHERE dataname=?"), {name});
}

// Whether a folder of the staging folders' name and lock is one the program made: it holds a
// token, or nothing but its lock file yet (made and killed before the token).
bool isOwnStaging(const QString &folder, const QString &token)
{
    return !token.isEmpty() ||
           QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) ==
               QStringList{QLatin1String(LockedFolder::LockName)};
}

// Moves the staged files of a committed import into the store; false when one could not be
// moved (it stays, to be moved at the next settling).
bool moveIntoStore(int setId, const QString &staging)
{
    bool moved = true;
    for (const MediaStore::Folder f :
         {MediaStore::Image, MediaStore::Audio, MediaStore::Video, MediaStore::Text}) {
        const QString from = staging + MediaStore::folderName(f) + QLatin1Char('/');
        if (QFileInfo(QDir::cleanPath(from)).isSymLink())
            continue; // no folder of the import's
        // The hidden file of a copy that was killed is no staged file.
        WholeFile::sweep(from);
        const QStringList names = QDir(from).entryList(QDir::Files | QDir::Hidden);
        if (names.isEmpty())
            continue;
        QDir().mkpath(MediaStore::folderPath(setId, f));
        for (const QString &name : names) {
            const QString target = MediaStore::filePath(setId, f, name);
            if (target.isEmpty())
                continue; // no name that could have been staged
            // The committed rows name the staged file; a file of that name is one an earlier,
            // interrupted settling left half done.
            QFile::remove(target);
            if (!QFile::rename(from + name, target) && !CopyMediaFile(from + name, target))
                moved = false;
        }
    }
    return moved;
}

// Whether the entry at path is a real folder, not a link to one.
bool isPlainFolder(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The earlier version's folder, when its token is the one a commit of that version stored.
bool olderIsOwn(int setId, const QString &older)
{
    if (!isPlainFolder(older))
        return false;
    const QString token = readToken(older + QLatin1Char('/'));
    return !token.isEmpty() && rowValue(MediaStaging::olderMarker(setId)).toString() == token;
}
// Removes what the earlier version put into its folder (the token, the files of the four
// subfolders) and the folders once empty; anything else there stays.
void removeOlder(const QString &older)
{
    const QString base = older + QLatin1Char('/');
    for (const MediaStore::Folder f :
         {MediaStore::Image, MediaStore::Audio, MediaStore::Video, MediaStore::Text}) {
        const QString dir = base + MediaStore::folderName(f);
        if (!isPlainFolder(dir))
            continue;
        const QStringList names =
            QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names)
            QFile::remove(dir + QLatin1Char('/') + name); // a link goes as a link
        QDir().rmdir(dir);
    }
    QFile::remove(base + QLatin1String(MediaStaging::TokenName));
    QDir().rmdir(older);
}
} // namespace

MediaStaging::MediaStaging(int setId) : m_setId(setId) {}

MediaStaging::~MediaStaging()
{
    if (m_folder)
        m_folder->release();
}

bool MediaStaging::open()
{
    if (m_folder)
        return true;
    const QString set = MediaStore::setFolder(m_setId);
    if (set.isEmpty())
        return false;
    auto folder = std::make_unique<LockedFolder>(set, QLatin1String(Prefix));
    if (!folder->isValid())
        return false;
    const QString token = NewGuid();
    if (!WholeFile::writeFile(folder->path() + QLatin1Char('/') + QLatin1String(TokenName), token.toLatin1()))
        return false; // the folder goes with it
    m_token = token;
    m_folder = std::move(folder);
    return true;
}

bool MediaStaging::isOpen() const
{
    return m_folder != nullptr;
}

QString MediaStaging::path() const
{
    return m_folder ? m_folder->path() + QLatin1Char('/') : QString();
}

void MediaStaging::commit()
{
    if (m_folder)
        Database::exec(QStringLiteral("INSERT OR REPLACE INTO datavalues(dataname,datavalue) VALUES(?,?)"),
                       {marker(m_setId, m_token), m_token});
}

bool MediaStaging::publish()
{
    if (!m_folder)
        return true;
    const QString name = marker(m_setId, m_token);
    const bool committed = hasRow(name);
    if (committed && !moveIntoStore(m_setId, path()))
        return false;
    remove();
    if (committed)
        dropRow(name);
    return true;
}

void MediaStaging::remove()
{
    if (m_folder)
        m_folder->remove();
    m_folder.reset();
    m_token.clear();
}

QString MediaStaging::marker(int setId, const QString &token)
{
    return olderMarker(setId) + QLatin1Char(':') + token;
}

QString MediaStaging::olderMarker(int setId)
{
    return QStringLiteral("mediastaging") + QString::number(setId);
}

QStringList MediaStaging::folders(int setId)
{
    const QString set = MediaStore::setFolder(setId);
    if (set.isEmpty())
        return {};
    QStringList found;
    const QStringList names = QDir(set).entryList({QLatin1String(Prefix) + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                                      QDir::System | QDir::CaseSensitive);
    for (const QString &name : names) {
        if (LockedFolder::isOwnName(name, QLatin1String(Prefix)) && isPlainFolder(set + name))
            found << set + name + QLatin1Char('/');
    }
    return found;
}

bool MediaStaging::settle(int setId)
{
    const QString set = MediaStore::setFolder(setId);
    // A set folder that leads nowhere now (a disk not mounted) keeps its marks for when it is back.
    if (set.isEmpty() || !QFileInfo(set).isDir())
        return true;
    bool moved = true;
    QSet<QString> standing; // the marks of folders that stay
    for (const QString &folder : folders(setId)) {
        const QString token = readToken(folder);
        const QString name = marker(setId, token);
        const bool committed = !token.isEmpty() && hasRow(name);
        const bool gone =
            LockedFolder::settle(folder.chopped(1), QLatin1String(Prefix), [&](const QString &) {
                if (!isOwnStaging(folder, token))
                    return false;
                const bool all = !committed || moveIntoStore(setId, folder);
                moved = moved && all;
                return all;
            });
        // One begun and killed before its lock file holds nothing yet.
        if (!gone && !QDir().rmdir(folder) && !token.isEmpty())
            standing.insert(name);
    }

    const QString older = set + QLatin1String(OlderName);
    const QString olderName = olderMarker(setId);
    const bool olderOwn = olderIsOwn(setId, older);
    if (olderOwn && !moveIntoStore(setId, older + QLatin1Char('/'))) {
        moved = false;
    } else {
        if (olderOwn)
            removeOlder(older);
        dropRow(olderName);
    }

    // Marks whose folder has gone (a kill between the two).
    QStringList rows;
    QSqlQuery q =
        Database::query(QStringLiteral("SELECT dataname FROM datavalues WHERE substr(dataname,1,?)=?"),
                        {olderName.size() + 1, olderName + QLatin1Char(':')});
    while (q.next())
        rows << q.value(0).toString();
    q.finish();
    for (const QString &row : std::as_const(rows)) {
        if (!standing.contains(row))
            dropRow(row);
    }
    return moved;
}

void MediaStaging::removeAll(int setId)
{
    const QString set = MediaStore::setFolder(setId);
    if (set.isEmpty())
        return;
    try {
        for (const QString &folder : folders(setId)) {
            LockedFolder::settle(folder.chopped(1), QLatin1String(Prefix),
                                 [&](const QString &) { return isOwnStaging(folder, readToken(folder)); });
        }
        const QString older = set + QLatin1String(OlderName);
        if (olderIsOwn(setId, older))
            removeOlder(older);
        const QString olderName = olderMarker(setId);
        Database::exec(QStringLiteral("DELETE FROM datavalues WHERE dataname=? OR substr(dataname,1,?)=?"),
                       {olderName, olderName.size() + 1, olderName + QLatin1Char(':')});
    } catch (const DbError &) {
        // Without the rows nothing of the earlier version's is removed; a mark left costs nothing.
    }
}
