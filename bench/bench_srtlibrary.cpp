// The subtitle and text library: the index build over a large library and the word search in it.
// A library of 1,000 subtitle files of about 250 KB (each beside a film of the same name) and 100
// text files is generated in a temporary folder under /tmp and removed afterwards. Arguments:
// subtitle files (1,000) and text files (100).
#include "films/srtindex.h"
#include "benchsets.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char *const Words[] = {
    "the",   "a",     "you",   "to",     "and",    "it",    "is",    "what",     "we",    "that",  "of",
    "in",    "me",    "this",  "know",   "not",    "for",   "be",    "have",     "here",  "go",    "come",
    "right", "now",   "think", "there",  "good",   "well",  "time",  "could",    "would", "never", "people",
    "house", "water", "night", "always", "before", "after", "maybe", "something"};
const char *const Persian[] = {"این", "کتاب", "خانه", "شب", "آب", "مردم", "همیشه", "امروز", "دوست"};

QByteArray timeText(int ms)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d,%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return QByteArray(text);
}

QByteArray line(QRandomGenerator &random, bool persian)
{
    QByteArray s;
    const int n = 4 + random.bounded(8);
    for (int i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += persian ? Persian[random.bounded(int(std::size(Persian)))]
                     : Words[random.bounded(int(std::size(Words)))];
    }
    return s;
}

// A subtitle file of about `bytes` bytes; the rare word stands in one cue of the chosen files.
QByteArray subtitle(QRandomGenerator &random, int bytes, bool rare)
{
    QByteArray s;
    s.reserve(bytes + 200);
    int cue = 0;
    int ms = 1000;
    while (s.size() < bytes) {
        ++cue;
        s += QByteArray::number(cue) + "\r\n" + timeText(ms) + " --> " + timeText(ms + 2500) + "\r\n";
        s += line(random, cue % 9 == 0) + "\r\n";
        s += (rare && cue == 1000 ? QByteArray("zebracorn ") : QByteArray()) + line(random, false) +
             "\r\n\r\n";
        ms += 3000;
    }
    return s;
}

QByteArray textFile(QRandomGenerator &random, int bytes)
{
    QByteArray s;
    while (s.size() < bytes) {
        for (int i = 0; i < 6; ++i)
            s += line(random, i == 3) + ". ";
        s += "\r\n";
    }
    return s;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int subtitles = countArgument(argc, argv, 1, 1000);
    const int texts = countArgument(argc, argv, 2, 100);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quendal-srtbench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    std::printf("making %d subtitle files of about 250 KB with their films, and %d text files...\n",
                subtitles, texts);
    std::fflush(stdout);
    QRandomGenerator random(33);
    for (int i = 0; i < subtitles; ++i) {
        const QString folder = dir.filePath(QStringLiteral("films/%1").arg(i / 100));
        QDir().mkpath(folder);
        const QString name = folder + QStringLiteral("/film %1").arg(i, 4, 10, QLatin1Char('0'));
        if (!write(name + QStringLiteral(".srt"), subtitle(random, 250000, i % 400 == 399)) ||
            !write(name + QStringLiteral(".mp4"), "film"))
            return 1;
    }
    QDir().mkpath(dir.filePath(QStringLiteral("texts")));
    for (int i = 0; i < texts; ++i)
        if (!write(dir.filePath(QStringLiteral("texts/text %1.txt").arg(i)), textFile(random, 40000)))
            return 1;

    const auto [before, peakBefore] = residentMemoryMiB();
    QElapsedTimer t;
    t.start();
    SrtIndex index;
    // The texts first: the index takes 1,000 files, so they would not fit after the films.
    index.build({dir.filePath(QStringLiteral("texts")), dir.filePath(QStringLiteral("films"))});
    const double buildMs = double(t.nsecsElapsed()) / 1e6;
    const auto [after, peak] = residentMemoryMiB();
    qint64 textBytes = 0;
    for (const SrtEntry &e : index.entries())
        textBytes += e.LowerText.size();
    std::printf("index: %lld entries, %.1f MiB of text, built in %.0f ms; resident memory %.1f MiB more "
                "(%.1f MiB in all, peak %.1f MiB)\n",
                qlonglong(index.entries().size()), double(textBytes) / 1048576.0, buildMs, after - before,
                after, peak);

    const struct
    {
        const char *what;
        QString word;
    } searches[] = {{"rare word", QStringLiteral("zebracorn")},
                    {"common word", QStringLiteral("the")},
                    {"Persian word", QStringLiteral("کتاب")},
                    {"missing word", QStringLiteral("unicorns")}};
    for (const auto &s : searches) {
        std::vector<double> times;
        qsizetype found = 0;
        for (int run = 0; run < 5; ++run) {
            t.restart();
            found = index.search(s.word).size();
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("search, %s: %lld matches; %s\n", s.what, qlonglong(found),
                    figureText(stepFigures(times)).constData());
    }
    return 0;
}
