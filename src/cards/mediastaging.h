#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class LockedFolder;

// The folder an import stages the media files it copies in, inside the set's folder, until the
// import's rows are committed: Prefix and a random part (see LockedFolder), holding the lock file,
// the token file (TokenName, a GUID) and the store's four subfolders. The commit stores the token
// as the datavalues row marker(set, token), in the import's transaction. Settling moves the files
// into the store when that row is there and removes the folder when it is not (the import never
// committed), so a kill at any moment leaves neither orphan files nor cards without their files.
//
// A set's folder may be a link to a folder of the user's, so a folder there is settled or removed
// only when the program can tell it is its own: the whole name form, a real folder of this user
// (no link) and the lock file, which nobody holds (a folder in use stays). An earlier version
// staged in the plain folder OlderName: such a folder is the program's only when it is a real
// folder whose token file holds the token that version's commit stored (the row olderMarker(set)).
// Then its files go into the store, and its token and emptied folders go; anything else in it, and
// any other folder of that name, is left alone.
class MediaStaging
{
public:
    static constexpr const char *Prefix = ".importing-";
    static constexpr const char *TokenName = "token";
    static constexpr const char *OlderName = "importing";

    explicit MediaStaging(int setId);
    // What the folder holds stays for the next settling: the import's commit may have taken.
    ~MediaStaging();
    MediaStaging(const MediaStaging &) = delete;
    MediaStaging &operator=(const MediaStaging &) = delete;

    // Makes the folder, its lock file and its token, the token first of what it holds: a folder
    // without a token is never moved into the store. False when it cannot be made.
    bool open();
    bool isOpen() const;
    // Ends with "/"; empty until open() succeeded.
    QString path() const;
    // Inside the import's transaction: the staged files are the import's. Throws DbError.
    void commit();
    // After the transaction: moves the files into the store when the commit took, then the
    // folder goes. False when a file could not be moved (the folder then stays, for the start).
    bool publish();
    // Removes the folder with everything in it.
    void remove();

    static QString marker(int setId, const QString &token);
    static QString olderMarker(int setId);
    // The program's staging folders in the set's folder, each ending with "/".
    static QStringList folders(int setId);
    // Settles every staging folder of the set that the program can tell is its own and no
    // import uses; false when a file could not be moved (that folder stays). Throws DbError.
    static bool settle(int setId);
    // Deleting the set: its own staging folders go, moved nowhere, and so do its rows.
    static void removeAll(int setId);

private:
    int m_setId = 0;
    QString m_token;
    std::unique_ptr<LockedFolder> m_folder;
};
