// Decoding pictures of every kind a card may carry, each in a process of its own so that its peak
// memory is its own.
//
//   bench_pictures [folder]            makes the pictures in folder (kept for later runs), then
//                                       runs itself once per picture and prints the figures
//   bench_pictures --decode <file>      decodes one picture: its size, the time and the peak
//
// The pictures: 8,192 x 8,192 PNGs of 8 bits RGBA, 16 bits RGBA and 16 bits greyscale, a float
// RGBA TIFF of that size, JPEG photographs of 12,000 x 9,000 and 11,648 x 8,736, and a GIF whose
// logical screen is 0 x 0 around a frame of 800 x 600.
#include "benchsets.h"
#include "platform/picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int decodeOne(const QString &path)
{
    QElapsedTimer clock;
    const double cpuStart = cpuMs();
    clock.start();
    const QImage picture = LoadImageFile(path);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%-14s %6d x %-6d %9.0f ms %9.0f ms %7ld MB\n",
                qPrintable(QFileInfo(path).completeBaseName()), picture.width(), picture.height(), ms,
                cpuMs() - cpuStart, peakMegabytes());
    std::fflush(stdout);
    return 0;
}

void paint(QImage &image)
{
    QPainter p(&image);
    QLinearGradient g(0, 0, image.width(), image.height());
    g.setColorAt(0, QColor(200, 30, 30));
    g.setColorAt(0.5, QColor(30, 200, 60, 160));
    g.setColorAt(1, QColor(20, 40, 220));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    for (int x = 0; x < image.width(); x += 97)
        p.drawLine(x, 0, image.width() - x, image.height());
}

QByteArray gifWithEmptyScreen()
{
    QByteArray gif("GIF89a", 6);
    gif += QByteArray("\x00\x00\x00\x00\x80\x00\x00", 7); // screen 0 x 0, two colours
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x20\x03\x58\x02\x00", 10); // a frame of 800 x 600
    gif += QByteArray("\x02\x02\x44\x01\x00\x3B", 6);                  // clear, one pixel, end
    return gif;
}

void makeFixtures(const QString &folder)
{
    QDir().mkpath(folder);
    const auto make = [&](const QString &name, const std::function<bool(const QString &)> &write) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path) && !write(path))
            std::printf("could not write %s\n", qPrintable(name));
    };
    const auto image = [](int w, int h, QImage::Format f) {
        QImage i(w, h, f);
        paint(i);
        return i;
    };
    make("png8-rgba.png", [&](const QString &p) { return image(8192, 8192, QImage::Format_ARGB32).save(p); });
    make("png16-rgba.png",
         [&](const QString &p) { return image(8192, 8192, QImage::Format_RGBA64).save(p); });
    make("png16-grey.png", [&](const QString &p) {
        return image(8192, 8192, QImage::Format_ARGB32).convertToFormat(QImage::Format_Grayscale16).save(p);
    });
    make("tiff-float.tif", [&](const QString &p) {
        // Of one colour, as the small float TIFFs that cost the most to decode.
        QImage flat(8192, 8192, QImage::Format_RGBA32FPx4);
        flat.fill(QColor(40, 160, 90, 200));
        QImageWriter w(p, "tiff");
        w.setCompression(1);
        return w.write(flat);
    });
    make("jpeg-12000.jpg",
         [&](const QString &p) { return image(12000, 9000, QImage::Format_RGB32).save(p, "JPG", 85); });
    make("jpeg-11648.jpg",
         [&](const QString &p) { return image(11648, 8736, QImage::Format_RGB32).save(p, "JPG", 85); });
    make("gif-0x0.gif", [&](const QString &p) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly) && f.write(gifWithEmptyScreen()) > 0;
    });
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--decode"))
        return decodeOne(args.at(2));
    const QString folder = args.size() > 1
                               ? args.at(1)
                               : QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                     .filePath("quendal-bench-pictures");
    makeFixtures(folder);
    std::printf("%-14s %15s %12s %12s %10s\n", "picture", "decoded", "time", "cpu", "peak");
    std::fflush(stdout);
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--decode"), file.filePath()});
        one.waitForFinished(-1);
    }
    return 0;
}
