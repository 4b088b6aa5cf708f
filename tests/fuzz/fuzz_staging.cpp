// The folders an import stages its media in, settled at every start and at each import's: the
// input is a set's folder as a kill, a crash or the user left it, and the marks of the imports
// committed. Whatever is not the program's own (any file but those of its staging folders and its
// store) stays as it was.
//
// The input: lines, each "path<TAB>content" for a file of the set's folder (its path of letters,
// digits, dots, dashes and slashes; ".lock" and "token" make a staging folder the program's), or
// "=token" for the mark of an import committed with that token, or "=older token" for the mark an
// earlier version left.

#include "fuzzsupport.h"

#include "cards/mediastaging.h"
#include "cards/mediastore.h"
#include "core/database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cstdlib>

namespace {

// Whether a file at this path, relative to the set's folder, is one the settling may move or
// remove: inside a folder of a staging folder's name, or in the store it moves files into.
bool programs(const QString &path)
{
    const QString top = path.section(QLatin1Char('/'), 0, 0);
    if (top.startsWith(QLatin1String(MediaStaging::Prefix)) || top == QLatin1String(MediaStaging::OlderName))
        return true;
    for (const auto folder : {MediaStore::Image, MediaStore::Audio, MediaStore::Video, MediaStore::Text})
        if (top == MediaStore::folderName(folder))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QString folder = Fuzz::dataFolder();
    if (folder.isEmpty())
        return 0;
    constexpr int set = 1;
    const QString setFolder = MediaStore::setFolder(set);
    QDir(setFolder).removeRecursively();
    // The marks of the inputs before.
    Database::exec(QStringLiteral("DELETE FROM datavalues WHERE dataname=? OR dataname LIKE ?"),
                   {MediaStaging::olderMarker(set), MediaStaging::olderMarker(set) + QStringLiteral(":%")});
    QDir().mkpath(setFolder);
    static const QRegularExpression safePath(QStringLiteral("^[A-Za-z0-9._-]+(/[A-Za-z0-9._-]+){0,3}$"));
    QMap<QString, QByteArray> written;
    const QList<QByteArray> lines = Fuzz::bytes(data, size).split('\n');
    for (const QByteArray &line : lines.mid(0, 64)) {
        if (line.startsWith('=')) {
            const bool older = line.startsWith("=older ");
            const QString token = QString::fromLatin1(line.mid(older ? 7 : 1));
            Database::exec(
                QStringLiteral("INSERT OR REPLACE INTO datavalues(dataname,datavalue) VALUES(?,?)"),
                {older ? MediaStaging::olderMarker(set) : MediaStaging::marker(set, token), token});
            continue;
        }
        const qsizetype tab = line.indexOf('\t');
        const QString path = QString::fromLatin1(tab < 0 ? line : line.left(tab));
        if (!safePath.match(path).hasMatch() || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            continue;
        const QString file = setFolder + path;
        if (!QDir().mkpath(QFileInfo(file).path()) || QFileInfo(file).isDir())
            continue;
        const QByteArray content = tab < 0 ? QByteArray() : line.mid(tab + 1);
        if (Fuzz::writeFile(QFileInfo(file).path(), QFileInfo(file).fileName(), content))
            written[path] = content;
    }
    try {
        MediaStaging::settle(set);
    } catch (...) {
        return 0;
    }
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        if (programs(it.key()))
            continue;
        QFile f(setFolder + it.key());
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != it.value())
            std::abort();
    }
    return 0;
}
