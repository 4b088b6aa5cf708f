// The language files laid into the data folder at every start, over what a user left there: the
// input is the copy the program ships, what the data folder holds under its name (an edit of the
// user's, or a copy laid before) and an edit kept before, and the program ships a copy twice, the
// second time changed. Whatever the user wrote stays in the folder, in use or kept beside.
//
// The input: a flag byte (1: the data folder holds a file under the name, 2: an edit kept before
// is there too), then the copy shipped and what the folder holds, apart at the first 0xFF byte.

#include "fuzzsupport.h"

#include "core/languagetext.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QSet<QByteArray> contentsOf(const QString &folder)
{
    QSet<QByteArray> found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            found.insert(f.readAll());
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QString folder = Fuzz::dataFolder();
    if (folder.isEmpty() || size < 1)
        return 0;
    const QByteArray input = Fuzz::bytes(data, size);
    const int flags = uchar(input[0]);
    const QByteArray rest = input.mid(1);
    const qsizetype apart = rest.indexOf('\xFF');
    const QByteArray shipped = apart < 0 ? rest : rest.left(apart);
    const QByteArray held = apart < 0 ? QByteArray() : rest.mid(apart + 1);
    // A name of its own for each input: the program remembers what it laid under a name.
    static int inputs = 0;
    const QString name = QStringLiteral("x%1.dat").arg(++inputs);
    const QString edited = QStringLiteral("x%1 (your edit).dat").arg(inputs);
    QTemporaryDir program;
    const QString to = folder + QStringLiteral("settings/languages");
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    if (!program.isValid() || !Fuzz::writeFile(program.path(), name, shipped))
        return 0;
    QSet<QByteArray> users; // what the user wrote, which must stay
    if (flags & 1) {
        if (!Fuzz::writeFile(to, name, held))
            return 0;
        if (held != shipped)
            users.insert(held);
    }
    if (flags & 2) {
        const QByteArray older("an edit kept before");
        if (!Fuzz::writeFile(to, edited, older))
            return 0;
        users.insert(older);
    }
    QStringList kept;
    for (const QByteArray &copy : {shipped, shipped + "\nchanged"}) {
        if (!Fuzz::writeFile(program.path(), name, copy))
            return 0;
        installLanguageFiles(program.path(), to, &kept);
        const QSet<QByteArray> there = contentsOf(to);
        for (const QByteArray &wrote : users)
            if (!there.contains(wrote))
                std::abort();
    }
    return 0;
}
