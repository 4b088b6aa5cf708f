// The word list of the recorded pronunciations (wmalist.txt in the data folder), in either of its
// forms, and the lookups of the words it named.

#include "fuzzsupport.h"

#include "cards/pronunciationstore.h"

#include <QDir>
#include <QRegularExpression>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QString folder = Fuzz::dataFolder();
    if (folder.isEmpty())
        return 0;
    const QByteArray bytes = Fuzz::codedFile(Fuzz::bytes(data, size));
    if (!Fuzz::writeFile(folder, QStringLiteral("wmalist.txt"), bytes))
        return 0;
    // A voice file of two words, so that a listed word finds its recording or its end.
    static const bool voice = [&folder] {
        QDir().mkpath(folder + QStringLiteral("wma"));
        return Fuzz::writeFile(folder + QStringLiteral("wma"), QStringLiteral("wordsam.mp3"),
                               QByteArray(2 * VoiceChunkSize, 'v'));
    }();
    Q_UNUSED(voice);
    LoadWordList();
    const QStringList words = QString::fromUtf8(bytes.left(400))
                                  .split(QRegularExpression(QStringLiteral("[\\s,\"]+")), Qt::SkipEmptyParts);
    for (QString word : words.mid(0, 4)) {
        const int index = GetWordIndex(word);
        if (index >= MaxListedWords || index >= WordListCount() || index < -1)
            std::abort();
        const QString stem = FindWordStem(word);
        if (!stem.isEmpty() && GetWordIndex(stem) < 0)
            std::abort();
        const QByteArray clip = WordRecording(stem, AccentOf(1));
        if (!clip.isEmpty() && clip.size() != VoiceClipSize)
            std::abort();
    }
    return 0;
}
