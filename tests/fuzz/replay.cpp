// Replays files through a fuzz target without the fuzzer: each argument is a file, or a folder
// whose files are replayed in name order. The suite runs every target over its corpus so, in the
// sanitizer build, an input that once found a fault keeps proving it is gone.

#include "fuzzsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    // The targets find this application rather than making one of their own that lives until the
    // statics go: then Qt's caches of each thread are freed in order, and the leak check of the
    // sanitizer build sees only what a target itself leaves.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        } else {
            files << path;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "No input to replay\n");
        return 1;
    }
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray content = file.readAll();
        // An exact copy, so that a read past its end is one past the allocation.
        std::vector<uint8_t> input(content.begin(), content.end());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("Replayed %lld inputs\n", static_cast<long long>(files.size()));
    return 0;
}
