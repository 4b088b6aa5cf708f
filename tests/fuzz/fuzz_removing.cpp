// The record of a set's delete (data/(N).removing), read at every start to finish a delete killed
// after its commit. The set's folder keeps its audio behind a link to a folder of the user's: the
// start removes the set's folder and the link, and behind the link only the files the record names
// there; the link's folder and every other file of the user's stay, whatever the record says.

#include "fuzzsupport.h"

#include "cards/mediastore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QString folder = Fuzz::dataFolder();
    if (folder.isEmpty())
        return 0;
    constexpr int set = 7; // a set without a row: its delete was committed
    const QString setFolder = MediaStore::setFolder(set);
    const QString users = folder + QStringLiteral("users/");
    QFile::remove(folder + QStringLiteral("data/(7)/audio"));
    QDir(setFolder).removeRecursively();
    QDir(users).removeRecursively();
    // The user's files: beside the data folder's database, in the folder the link leads to (one
    // of them in a folder of its own), and one the set's own folder holds.
    const QStringList theirs{QStringLiteral("secret.txt"), QStringLiteral("data/keep.txt"),
                             QStringLiteral("users/named.mp3"), QStringLiteral("users/other.mp3"),
                             QStringLiteral("users/inner/deep.mp3")};
    for (const QString &path : theirs) {
        check(QDir().mkpath(QFileInfo(folder + path).path()));
        check(Fuzz::writeFile(QFileInfo(folder + path).path(), QFileInfo(folder + path).fileName(), "x"));
    }
    check(QDir().mkpath(setFolder + QStringLiteral("images")));
    check(Fuzz::writeFile(setFolder + QStringLiteral("images"), QStringLiteral("own.png"), "x"));
    check(QFile::link(users, setFolder + QStringLiteral("audio")));
    check(Fuzz::writeFile(folder + QStringLiteral("data"), QStringLiteral("(7).removing"),
                          Fuzz::bytes(data, size)));

    try {
        MediaStore::tidy();
    } catch (...) {
        return 0;
    }

    check(!exists(setFolder));
    check(QFileInfo(users).isDir());
    // A file of the user's goes only when the record names it: its name is somewhere in it.
    const QByteArray record = QByteArray::fromPercentEncoding(Fuzz::bytes(data, size));
    for (const QString &path : theirs) {
        const bool named = path.count(QLatin1Char('/')) == 1 && path.startsWith(QLatin1String("users/")) &&
                           record.contains(QFileInfo(path).fileName().toUtf8());
        check(named || QFileInfo::exists(folder + path));
    }
    return 0;
}
