// The subtitle readers: the cues of a file as the player reads it (whole, and stopped by a byte
// bound in the middle), and the library index with a search of it.

#include "fuzzsupport.h"

#include "films/srtfile.h"
#include "films/srtindex.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {
void checkCues(const QList<SrtChunk> &cues)
{
    if (cues.size() > SrtFile::MaxChunks)
        std::abort();
    for (const SrtChunk &c : cues)
        if (c.Text.isEmpty() || c.Text.size() > SrtFile::MaxCueChars)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray bytes = Fuzz::bytes(data, size);
    checkCues(SrtFile::GetChunk(SrtFile::decode(bytes)));

    const QString folder = Fuzz::emptyFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("film.srt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
        QFile film(QDir(folder).filePath(QStringLiteral("film.mp4")));
        if (!film.open(QIODevice::WriteOnly))
            return 0;
    }
    checkCues(SrtFile::ReadChunks(path));
    checkCues(SrtFile::ReadChunks(path, qint64(size / 2)));

    SrtIndex index;
    index.build({folder});
    // The word of the first cue, or of the text's start.
    const QString text = SrtFile::decode(bytes);
    const QStringList words = text.left(200).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words.mid(0, 3))
        index.search(word);
    return 0;
}
