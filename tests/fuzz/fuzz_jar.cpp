// The phone application's template jar (dd3.dat or dd4.dat in the data folder) as the phone export
// takes it: checked, then copied entry by entry into a new jar with the export's own entries.

#include "fuzzsupport.h"

#include "export/jarfile.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = Fuzz::emptyFolder();
    const QString templ = QDir(folder).filePath(QStringLiteral("dd4.dat"));
    if (!Fuzz::writeFile(folder, QStringLiteral("dd4.dat"), Fuzz::bytes(data, size)) ||
        !Fuzz::writeFile(folder, QStringLiteral("cards"), QByteArrayLiteral("1\r\nword\r\n")))
        return 0;
    if (JarFile::checkTemplate(templ) != JarFile::Usable)
        return 0;
    const QString jar = QDir(folder).filePath(QStringLiteral("set.jar"));
    const QList<JarFile::Entry> entries{
        {QStringLiteral("Data/"), QString()},
        {QStringLiteral("Data/cards"), QDir(folder).filePath(QStringLiteral("cards"))}};
    // A failed export leaves no jar behind.
    if (JarFile::write(templ, entries, jar) != JarFile::Written && QFile::exists(jar))
        std::abort();
    return 0;
}
