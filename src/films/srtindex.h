#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class RichTextBox;

// One file of the subtitle and text library. The text is kept lower-cased as UTF-8 bytes, so
// that a library of a thousand films stays small and a search is a plain byte scan.
struct SrtEntry
{
    QString FilePath;
    QString MoviePath; // the film of a subtitle file; empty for a text file
    QByteArray LowerText;
    bool isSubtitle() const { return !MoviePath.isEmpty(); }
};

// One place where the searched word stands: a cue of a film, or a paragraph of a text file.
struct SrtMatch
{
    QString MoviePath; // empty for a text match
    QString FilePath;
    // Subtitle match: the clip in seconds, from the cue's start to the whole second after its end.
    // Text match: the paragraph's first and end position in the file's plain text (CR LF breaks).
    float StartPos = 0;
    float EndPos = 0;
    bool isSubtitle() const { return !MoviePath.isEmpty(); }
};

// The library folders as the setting stores them: joined by "|", with "%" and "|" inside a folder
// name written as "%25" and "%7C", so that any name comes back as it went in.
namespace SrtFolders {
QStringList split(const QString &stored);
QString join(const QStringList &folders);
} // namespace SrtFolders

// The index of the subtitle files (each with its film) and short text files under the library
// folders, and the word search over it.
class SrtIndex
{
public:
    static constexpr int MaxEntries = 1000;
    static constexpr int MaxMatches = 1199;
    static constexpr int MaxListing = 99999; // paths taken from one folder
    static constexpr qint64 MaxSubtitleBytes = 300000;
    static constexpr qint64 MaxTextBytes = 50000;

    // The index of the running program.
    static SrtIndex &shared();

    // Told how far a build is: (0, 0) at its start and after each folder is listed, while the count
    // is not known, then (files handled, files listed) before each file and at the end.
    using Progress = std::function<void(int done, int total)>;

    // Builds the index from the stored folder list unless it was built from the same list already
    // or a build is running (the progress may let events run, and with them another search).
    void ensureBuilt(const QString &storedFolders, const Progress &progress = {});
    bool isBuiltFrom(const QString &storedFolders) const;
    bool isBuilding() const { return m_building; }
    void build(const QStringList &folders, const Progress &progress = {});
    const QList<SrtEntry> &entries() const { return m_entries; }
    void clear();

    // Every whole-word occurrence of the word, one a cue or a paragraph, in index order, at most
    // MaxMatches. Letter case does not matter. bytesRead, when given, is told how many bytes the
    // search went over: a small multiple of the index's size, whatever the files hold.
    QList<SrtMatch> search(const QString &word, qint64 *bytesRead = nullptr) const;

    // The folders to walk: existing ones, each once, none inside another, in the given order.
    static QStringList libraryFolders(const QStringList &folders);
    // Every file below a folder, in a fixed order: a folder's files by name, then its subfolders
    // by name, each in the same way. Links to folders are not followed.
    static QStringList listFolder(const QString &folder, int limit = MaxListing);
    // The film of a subtitle file among the paths of its listing: the video file named like it
    // with "-en" added, else the one named like it; empty when there is none.
    static QString partnerFilm(const QString &subtitle, const QStringList &listing);
    // The plain text of a .txt or .rtf file as the text panel shows it (line breaks CR LF).
    static QString plainText(const QString &path);
    // Loads a library text file into box as the index reads it: a plain file smaller than
    // MaxTextBytes, else nothing (false).
    static bool loadText(RichTextBox &box, const QString &path);
    // Lower-cased character by character, so that every position keeps its length.
    static QByteArray lowerUtf8(const QString &text);
    // The same on UTF-8 bytes where they stand; false (the bytes then half done) when a lower
    // case letter needs another number of bytes.
    static bool lowerUtf8InPlace(QByteArray &bytes);
    // Cuts a subtitle text before its last cue, whose text runs to the end of the text: for a
    // text cut short, whose last cue the player leaves out.
    static void dropOpenCue(QByteArray &text);
    // Whether the len bytes at `at` are a whole word: no letter right before or after them.
    static bool isWholeWord(QByteArrayView text, qsizetype at, qsizetype len);

private:
    void addSubtitle(const QString &path, const QString &film);
    void addText(const QString &path);

    QList<SrtEntry> m_entries;
    QString m_builtFrom;
    bool m_built = false;
    bool m_building = false;
};
