#include "mediastore.h"

#include "mediastaging.h"
#include "sidetext.h"

#include "core/appstate.h"
#include "core/database.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/files/anycasefolder.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/richtext/richtextbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QRegularExpression>

#include <map>
#include <optional>

QString MediaStore::folderName(Folder folder)
{
    switch (folder) {
    case Image:
        return QStringLiteral("image");
    case Audio:
        return QStringLiteral("audio");
    case Video:
        return QStringLiteral("video");
    case Text:
        return QStringLiteral("text");
    }
    return QString();
}

QString MediaStore::setFolder(int setId)
{
    const QString data = appState().DataFolder;
    if (setId < 1 || data.isEmpty())
        return QString();
    return data + QStringLiteral("data/(") + QString::number(setId) + QStringLiteral(")/");
}

QString MediaStore::folderPath(int setId, Folder folder)
{
    const QString set = setFolder(setId);
    return set.isEmpty() ? QString() : set + folderName(folder) + QLatin1Char('/');
}

QString MediaStore::filePath(int setId, Folder folder, const QString &fileName)
{
    if (!IsBareFileName(fileName))
        return QString();
    const QString dir = folderPath(setId, folder);
    return dir.isEmpty() ? QString() : dir + fileName;
}

QString MediaStore::findFile(int setId, Folder folder, const QString &fileName)
{
    return StoreFiles(setId).find(folder, fileName);
}

QString StoreFiles::find(MediaStore::Folder folder, const QString &fileName) const
{
    if (!IsBareFileName(fileName))
        return QString();
    if (!m_opened[folder]) {
        m_opened[folder] = true;
        const QString dir = MediaStore::folderPath(m_setId, folder);
        if (!dir.isEmpty())
            m_folders[folder] = AnyCaseFolder(dir);
    }
    return m_folders[folder].file(fileName);
}

bool MediaStore::makeSetFolders(int setId)
{
    if (setFolder(setId).isEmpty())
        return false;
    bool ok = true;
    for (Folder f : {Image, Audio, Video, Text})
        ok = QDir().mkpath(folderPath(setId, f)) && ok;
    return ok;
}

void MediaStore::clearNewSetFolder(int setId)
{
    const QString set = setFolder(setId);
    if (!set.isEmpty())
        RemoveTree(set); // a link there goes as a link
}

namespace {
constexpr char RemovalHeader[] = "quendal-removing 1";

QString removalPath(int setId)
{
    const QString data = appState().DataFolder;
    return setId < 1 || data.isEmpty()
               ? QString()
               : data + QStringLiteral("data/(") + QString::number(setId) + QStringLiteral(").removing");
}

// The files the record of a set's delete names, through the set's folder; a line that is no
// "<folder>/<bare name>" of the set's four folders names nothing.
QStringList readRemoval(int setId)
{
    QList<QByteArray> lines = ReadBoundedFile(removalPath(setId), MediaStore::MaxRemovalBytes).split('\n');
    if (lines.isEmpty() || lines.takeFirst() != RemovalHeader)
        return {};
    QStringList paths;
    for (const QByteArray &line : std::as_const(lines)) {
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(line));
        const QString folder = name.section(QLatin1Char('/'), 0, 0);
        const QString file = name.section(QLatin1Char('/'), 1);
        for (const MediaStore::Folder f :
             {MediaStore::Image, MediaStore::Audio, MediaStore::Video, MediaStore::Text}) {
            if (folder == MediaStore::folderName(f) && IsBareFileName(file))
                paths << MediaStore::folderPath(setId, f) + file;
        }
    }
    return paths;
}
} // namespace

bool MediaStore::recordRemoval(int setId, const QStringList &namedBehindLinks)
{
    const QString set = setFolder(setId);
    if (set.isEmpty())
        return false;
    QByteArray bytes = QByteArray(RemovalHeader) + '\n';
    for (const QString &path : namedBehindLinks) {
        if (path.startsWith(set))
            bytes += path.mid(set.size()).toUtf8().toPercentEncoding("/") + '\n';
    }
    return bytes.size() <= MaxRemovalBytes && WholeFile::makeFolder(QFileInfo(removalPath(setId)).path()) &&
           WholeFile::writeFile(removalPath(setId), bytes);
}

void MediaStore::dropRemoval(int setId)
{
    const QString path = removalPath(setId);
    if (!path.isEmpty())
        QFile::remove(path);
}

void MediaStore::tidy()
{
    const QString data = appState().DataFolder;
    if (data.isEmpty())
        return;
    QSet<int> sets;
    QSqlQuery q = Database::query(QStringLiteral("SELECT id FROM libraries"));
    while (q.next())
        sets.insert(q.value(0).toInt());
    q.finish();
    // Deletes killed after their commit are finished as they would have been, behind their links
    // too; the record of one killed before its commit, its set still there, goes.
    static const QRegularExpression removal(QStringLiteral("^\\(([1-9][0-9]{0,9})\\)\\.removing$"));
    for (const QString &name :
         QDir(data + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = removal.match(name);
        bool ok = false;
        const int id = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (!ok)
            continue;
        if (sets.contains(id))
            dropRemoval(id);
        else
            removeSetFolder(id, readRemoval(id));
    }
    static const QRegularExpression setName(QStringLiteral("^\\(([1-9][0-9]{0,9})\\)$"));
    const QStringList folders =
        QDir(data + QStringLiteral("data")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        const QRegularExpressionMatch m = setName.match(name);
        bool ok = false;
        const int id = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (!ok)
            continue;
        if (sets.contains(id)) {
            MediaStaging::settle(id);
            // Hidden files of writes that were killed, where the disk has no unnamed files.
            WholeFile::sweep(setFolder(id));
            for (const Folder f : {Image, Audio, Video, Text})
                WholeFile::sweep(folderPath(id, f));
        } else {
            RemoveTree(setFolder(id)); // a link goes as a link: what it leads to is the user's
        }
    }
}

namespace {
// What a set's rows name in its folders: the media columns' names as written, and the GUIDs that
// the side text files and in-text clips are named after.
struct RowNames
{
    QStringList names[4];
    QSet<QString> guids;

    explicit RowNames(int setId)
    {
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT guid, qnImage, ansImage, qnaudio, ansaudio, qnvideo, ansvideo FROM flashcard "
                "WHERE libraryid=?"),
            {setId});
        while (q.next()) {
            const QString guid = q.value(0).toString();
            if (IsGuid(guid))
                guids.insert(guid);
            const std::pair<int, MediaStore::Folder> columns[] = {
                {1, MediaStore::Image}, {2, MediaStore::Image}, {3, MediaStore::Audio},
                {4, MediaStore::Audio}, {5, MediaStore::Video}, {6, MediaStore::Video}};
            for (const auto &[column, folder] : columns) {
                const QString name = q.value(column).toString();
                if (!name.isEmpty())
                    names[folder] << name;
            }
        }
    }

    // The files of the folder the rows name, each as the store finds it: the name as written,
    // else one of other capitals, never each spelling of it.
    QSet<QString> filesIn(MediaStore::Folder folder, const AnyCaseFolder &dir) const
    {
        QSet<QString> found;
        const auto take = [&](const QString &name) {
            const QString file = dir.listedFile(name);
            if (!file.isEmpty())
                found.insert(file);
        };
        for (const QString &name : names[folder])
            take(name);
        if (folder == MediaStore::Text) {
            for (const QString &guid : guids) {
                take(MediaStore::textFileName(0, guid));
                take(MediaStore::textFileName(1, guid));
            }
        } else if (folder == MediaStore::Audio && !guids.isEmpty()) {
            // A clip's number is whatever its card's text gave it: read from the names there.
            static const QRegularExpression clip(
                QStringLiteral("^text(qn|ans)([a-z]{16})_([1-9][0-9]{0,8})\\.mp3$"),
                QRegularExpression::CaseInsensitiveOption);
            for (const QString &entry : dir.fileNames()) {
                const QRegularExpressionMatch m = clip.match(entry);
                const QString guid = m.captured(2).toUpper();
                if (m.hasMatch() && guids.contains(guid))
                    take(MediaStore::markerClipName(
                        m.captured(1).compare(QLatin1String("qn"), Qt::CaseInsensitive) == 0 ? 0 : 1, guid,
                        m.captured(3).toInt()));
            }
        }
        return found;
    }
};
} // namespace

QStringList MediaStore::namedFilesBehindLinks(int setId)
{
    const QString set = setFolder(setId);
    if (set.isEmpty())
        return {};
    const bool setLinked = QFileInfo(QDir::cleanPath(set)).isSymLink();
    QList<Folder> linked;
    for (const Folder f : {Image, Audio, Video, Text}) {
        if (setLinked || QFileInfo(QDir::cleanPath(folderPath(setId, f))).isSymLink())
            linked << f;
    }
    if (linked.isEmpty())
        return {};
    const RowNames own(setId);
    struct Linked
    {
        QString dir; // the set's folder, through the link
        AnyCaseFolder listing;
        QSet<QString> files; // the names of the set's files there
    };
    std::map<QString, Linked> byPlace; // by where the link leads
    for (const Folder f : std::as_const(linked)) {
        const QString dir = folderPath(setId, f);
        const QString real = QFileInfo(dir).canonicalFilePath();
        if (real.isEmpty())
            continue;
        Linked &place = byPlace[real];
        if (place.dir.isEmpty()) {
            place.dir = dir;
            place.listing = AnyCaseFolder(dir);
        }
        place.files.unite(own.filesIn(f, place.listing));
    }
    // A folder of another set that leads to the same place (the same set imported twice, its
    // media kept in one folder): the files that set's rows name there stay.
    QList<int> others;
    QSqlQuery q = Database::query(QStringLiteral("SELECT id FROM libraries WHERE id<>?"), {setId});
    while (q.next())
        others << q.value(0).toInt();
    q.finish();
    for (const int other : std::as_const(others)) {
        std::optional<RowNames> rows;
        for (const Folder f : {Image, Audio, Video, Text}) {
            const QString real = QFileInfo(folderPath(other, f)).canonicalFilePath();
            const auto place = real.isEmpty() ? byPlace.end() : byPlace.find(real);
            if (place == byPlace.end() || place->second.files.isEmpty())
                continue;
            if (!rows)
                rows.emplace(other);
            place->second.files.subtract(rows->filesIn(f, place->second.listing));
        }
    }
    QStringList paths;
    for (const auto &[real, place] : byPlace) {
        for (const QString &name : place.files)
            paths << place.dir + name;
    }
    paths.sort();
    return paths;
}

void MediaStore::removeSetFolder(int setId, const QStringList &namedBehindLinks)
{
    const QString set = setFolder(setId);
    if (set.isEmpty())
        return;
    for (const QString &file : namedBehindLinks)
        QFile::remove(file); // a link named as a medium goes as a link
    const bool setLinked = QFileInfo(QDir::cleanPath(set)).isSymLink();
    for (const Folder f : {Image, Audio, Video, Text}) {
        const QString dir = QDir::cleanPath(folderPath(setId, f));
        if (setLinked || QFileInfo(dir).isSymLink())
            WholeFile::sweep(dir); // what killed writes of the program left there
    }
    MediaStaging::removeAll(setId);
    if (!setLinked) {
        RemoveTree(set); // the set's own folder; a folder in it that is a link goes as a link
        dropRemoval(setId);
        return;
    }
    // A folder of the user's, elsewhere: the set's folders, when left empty, go with its files;
    // the user's other files stay, and the link goes.
    for (const Folder f : {Image, Audio, Video, Text}) {
        const QString dir = QDir::cleanPath(folderPath(setId, f));
        if (!QFileInfo(dir).isSymLink())
            QDir().rmdir(dir);
    }
    RemoveTree(set);
    dropRemoval(setId);
}

QString MediaStore::sidePrefix(int qnAns)
{
    return qnAns == 0 ? QStringLiteral("qn") : QStringLiteral("ans");
}

QString MediaStore::textFileName(int qnAns, const QString &guid)
{
    if (!IsGuid(guid))
        return QString();
    return sidePrefix(qnAns) + guid + QStringLiteral(".dat");
}

QString MediaStore::textFilePath(int setId, int qnAns, const QString &guid)
{
    const QString name = textFileName(qnAns, guid);
    return name.isEmpty() ? QString() : filePath(setId, Text, name);
}

QString MediaStore::mediaFileName(int qnAns, Kind kind, const QString &guid, const QString &extensionPart)
{
    static const char *const words[3][2] = {
        {"qnImage", "ansImage"}, {"QnAudio", "AnsAudio"}, {"QnVideo", "AnsVideo"}};
    if (!IsGuid(guid))
        return QString();
    const QString name = QLatin1String(words[kind][qnAns == 0 ? 0 : 1]) + guid + extensionPart;
    return IsBareFileName(name) ? name : QString();
}

QString MediaStore::findTextFile(int setId, int qnAns, const QString &guid)
{
    const QString name = textFileName(qnAns, guid);
    return name.isEmpty() ? QString() : findFile(setId, Text, name);
}

MediaStore::Folder MediaStore::folderOf(Kind kind)
{
    switch (kind) {
    case Picture:
        return Image;
    case AudioClip:
        return Audio;
    case VideoClip:
        return Video;
    }
    return Image;
}

QString MediaStore::markerClipName(int qnAns, const QString &guid, int number)
{
    if (!IsGuid(guid) || number < 1)
        return QString();
    return QStringLiteral("text") + (qnAns == 0 ? QStringLiteral("Qn") : QStringLiteral("Ans")) + guid +
           QLatin1Char('_') + QString::number(number) + QStringLiteral(".mp3");
}

QStringList MediaStore::markerClips(int setId, const QString &guid)
{
    const QString dir = folderPath(setId, Audio);
    if (dir.isEmpty() || !IsGuid(guid))
        return {};
    // The guid is 16 capitals, so it is safe inside the pattern.
    const QRegularExpression clip(QStringLiteral("^text(Qn|Ans)") + guid + QStringLiteral("_[0-9]+\\.mp3$"),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    const QStringList entries =
        QDir(dir).entryList({QStringLiteral("text*") + guid + QStringLiteral("_*.mp3")},
                            QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries) {
        if (clip.match(e).hasMatch())
            found << e;
    }
    return found;
}

QString MediaStore::readTextFile(const QString &path, bool *ok, qint64 maxChars)
{
    if (ok)
        *ok = false;
    // Never past a side's bound: a file holding more is not read, and one that grows while it is
    // read is read no further.
    bool read = false;
    const QByteArray bytes =
        ReadBoundedFile(path, 2 * (maxChars < 0 ? SideText::MaxChars : maxChars), &read);
    if (!read)
        return QString();
    QString text(bytes.size() / 2, Qt::Uninitialized);
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    if (ok)
        *ok = true;
    return text;
}

bool MediaStore::writeTextFile(const QString &path, const QString &text)
{
    if (path.isEmpty())
        return false;
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        bytes[2 * i] = char(u & 0xff);
        bytes[2 * i + 1] = char(u >> 8);
    }
    // Written whole or not at all: a reader never meets half a text.
    return WholeFile::writeFile(path, bytes);
}

QString MediaStore::storeSideRtf(int setId, int qnAns, const QString &guid, const QString &offered, bool *ok)
{
    const QString rtf = SideText::admit(offered).rtf;
    if (ok)
        *ok = true;
    const QString path = textFilePath(setId, qnAns, guid);
    if (rtf.size() <= MaxColumnRtf) {
        if (!path.isEmpty())
            removeUnnamed(setId, Text, path);
        return rtf.isNull() ? QStringLiteral("") : rtf;
    }
    if (path.isEmpty() || !QDir().mkpath(folderPath(setId, Text)) || !writeTextFile(path, rtf)) {
        if (ok)
            *ok = false;
        return QString();
    }
    return QLatin1String(FileMarker);
}

bool MediaStore::isNamed(int setId, Folder folder, const QString &fileName)
{
    // Each lookup runs on an index of its own (schema: idx_flashcard_*name), so checking the files
    // of many departing cards costs a few steps each.
    static const QString byColumns = QStringLiteral(
        "SELECT EXISTS(SELECT 1 FROM flashcard WHERE libraryid=?1 AND %1=?2 COLLATE NOCASE AND %1<>'') "
        "OR EXISTS(SELECT 1 FROM flashcard WHERE libraryid=?1 AND %2=?2 COLLATE NOCASE AND %2<>'')");
    static const QRegularExpression textFile(QStringLiteral("^(qn|ans)([a-z]{16})\\.dat$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clip(QStringLiteral("^text(?:qn|ans)([a-z]{16})_[0-9]+\\.mp3$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto exists = [](const QString &sql, const QVariantList &params) {
        const std::optional<QVariantList> row = Database::values(sql, params, 1);
        return row && row->at(0).toInt() != 0;
    };
    switch (folder) {
    case Image:
        return exists(byColumns.arg(QLatin1String("qnImage"), QLatin1String("ansImage")), {setId, fileName});
    case Video:
        return exists(byColumns.arg(QLatin1String("qnvideo"), QLatin1String("ansvideo")), {setId, fileName});
    case Audio: {
        if (exists(byColumns.arg(QLatin1String("qnaudio"), QLatin1String("ansaudio")), {setId, fileName}))
            return true;
        const QRegularExpressionMatch m = clip.match(fileName);
        return m.hasMatch() &&
               exists(QStringLiteral("SELECT EXISTS(SELECT 1 FROM flashcard WHERE libraryid=? AND guid=?)"),
                      {setId, m.captured(1).toUpper()});
    }
    case Text: {
        const QRegularExpressionMatch m = textFile.match(fileName);
        if (!m.hasMatch())
            return false;
        const bool sideA = m.captured(1).compare(QLatin1String("qn"), Qt::CaseInsensitive) == 0;
        return exists(
            QStringLiteral("SELECT EXISTS(SELECT 1 FROM flashcard WHERE libraryid=? AND guid=? AND %1=?)")
                .arg(sideA ? QLatin1String("qnrtext") : QLatin1String("ansrtext")),
            {setId, m.captured(2).toUpper(), QLatin1String(FileMarker)});
    }
    }
    return false;
}

bool MediaStore::removeUnnamed(int setId, Folder folder, const QString &path)
{
    if (path.isEmpty() || !FileExists(path))
        return false;
    try {
        if (isNamed(setId, folder, QFileInfo(path).fileName()))
            return false;
    } catch (const DbError &) {
        return false; // a file kept too long costs less than a card without its file
    }
    return QFile::remove(path);
}

bool CopyMediaFile(const QString &sourcePath, const QString &targetPath)
{
    // The target is replaced only once the whole copy is written.
    return !sourcePath.isEmpty() && !targetPath.isEmpty() && WholeFile::copyFile(sourcePath, targetPath);
}

int NextMarkerNumber(const QString &text)
{
    int largest = 0;
    for (qsizetype i = text.indexOf(QLatin1Char('<')); i >= 0; i = text.indexOf(QLatin1Char('<'), i + 1)) {
        if (i + 3 >= text.size() || text.at(i + 3) != QLatin1Char(')'))
            continue;
        const QChar a = text.at(i + 1);
        const QChar b = text.at(i + 2);
        // A marker-shaped piece typed by the user ("<ab)") is no marker.
        if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9'))
            continue;
        largest = qMax(largest, (a.unicode() - '0') * 10 + (b.unicode() - '0'));
    }
    return largest + 1;
}

namespace {
// The first "<" from `from` on whose first following ")" stands three places after it.
int findMarker(const QString &text, int from)
{
    for (qsizetype i = text.indexOf(QLatin1Char('<'), from); i >= 0;
         i = text.indexOf(QLatin1Char('<'), i + 1)) {
        if (text.indexOf(QLatin1Char(')'), i + 1) == i + 3)
            return int(i);
    }
    return -1;
}
} // namespace

void RemoveMarkers(RichTextBox &box)
{
    // Positions of Text count a line break as CR LF, as SelStart and SelLength do.
    QString text = box.Text();
    int from = 0;
    for (int at = findMarker(text, from); at >= 0; at = findMarker(text, from)) {
        box.setSelStart(at);
        box.setSelLength(4);
        box.setSelText(QString());
        text.remove(at, 4);
        // Removing a marker can complete one that starts up to three characters before it.
        from = qMax(0, at - 3);
    }
}
