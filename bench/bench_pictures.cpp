// Decoding pictures of every kind a card may carry, each in a process of its own so that its peak
// memory is its own.
//
//   bench_pictures [folder]            makes the pictures in folder (kept for later runs), then
//                                       runs itself once per picture and prints the figures
//   bench_pictures --decode <file>      decodes one picture: its size, the time and the peak
//
// The pictures: 8,192 x 8,192 PNGs of 8 bits RGBA, 16 bits RGBA and 16 bits greyscale, a float
// RGBA TIFF of that size, JPEG photographs of 12,000 x 9,000, 11,648 x 8,736 and 6,000 x 4,000
// (a camera's, also as taken upright), a GIF whose logical screen is 0 x 0 around a frame of
// 800 x 600, files of a few hundred bytes that claim far more: progressive JPEGs of 16,384 x 16,384
// and 12,000 x 9,000, a GIF whose screen has one side of 0 and whose frame lies far off, a TIFF
// whose strip has no data; and the largest progressive JPEG read, through the most scans read.
// Files whose data ends long before what they claim: a GIF of 26 bytes claiming 1,102 x 15,215, a
// deflate TIFF of 162 bytes claiming 4,200 x 4,100, a baseline JPEG of a few hundred bytes claiming
// 24,000 x 5,296, a GIF of 35 bytes whose screen of 6,900 x 6,900 holds a frame of one pixel; and,
// packed as tightly, real pictures of one colour: a GIF of 4,096 x 4,096 and a blank fax page of
// 10,000 x 4,000.
#include "benchsets.h"
#include "platform/pictures/picture.h"
#include "../tests/platform/pictures/support_picturebytes.h"

#include <QBuffer>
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
    // What the export budgets before it decodes, read from the header.
    const qint64 planned = PictureCost(path);
    QElapsedTimer clock;
    const double cpuStart = cpuMs();
    clock.start();
    const QImage picture = LoadImageFile(path);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%-17s %8lld B %6d x %-6d %9.0f ms %9.0f ms %7ld MB %7lld MB\n",
                qPrintable(QFileInfo(path).completeBaseName()), QFileInfo(path).size(), picture.width(),
                picture.height(), ms, cpuMs() - cpuStart, peakMegabytes(), planned >> 20);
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

// A GIF of one colour whose logical screen is 0 x 0 around a frame of 800 x 600.
QByteArray gifWithEmptyScreen()
{
    return PictureBytes::gif(QSize(0, 0), QRect(0, 0, 800, 600), QByteArray(800 * 600, 1),
                             {qRgb(0, 0, 0), qRgb(255, 255, 255)});
}

// A progressive JPEG of a few pixels whose frame header claims width by height, of three
// components: every one at full size (a camera's best quality, the most coefficients to hold) or
// the colours at half size; its last scan comes extraScans times more.
QByteArray progressiveClaiming(int width, int height, int side, bool fullColour, int extraScans = 0)
{
    QImage small(side, side, QImage::Format_RGB32);
    paint(small);
    QByteArray jpeg = PictureBytes::progressiveClaiming(small, width, height, extraScans);
    const qsizetype frame = jpeg.indexOf("\xFF\xC2");
    for (int c = 0; frame >= 0 && c < jpeg.at(frame + 9); ++c)
        jpeg[frame + 11 + 3 * c] = c == 0 && !fullColour ? 0x22 : 0x11;
    return jpeg;
}

// A GIF whose logical screen is 0 wide and 6,300 high, with a frame of one pixel 6,300 to the right.
QByteArray gifWithZeroSide()
{
    QByteArray gif("GIF89a", 6);
    gif += QByteArray("\x00\x00\x9C\x18\x80\x00\x00", 7); // screen 0 x 6,300, two colours
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += QByteArray("\x2C\x9C\x18\x00\x00\x01\x00\x01\x00\x00", 10); // 1 x 1 at 6,300, 0
    gif += QByteArray("\x02\x02\x44\x01\x00\x3B", 6);
    return gif;
}

// 26 bytes: a screen and frame of 1,102 x 15,215 without colours, and a byte of data.
QByteArray gifOf26Bytes()
{
    QByteArray gif("GIF89a\x4E\x04\x6F\x3B\x00\x00\x00", 13);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x4E\x04\x6F\x3B\x00", 10);
    return gif + QByteArray("\x02\x01\x4C", 3);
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
    make("jpeg-6000.jpg",
         [&](const QString &p) { return image(6000, 4000, QImage::Format_RGB32).save(p, "JPG", 85); });
    const auto bytes = [&](const char *name, const QByteArray &content) {
        make(QString::fromLatin1(name), [&](const QString &p) {
            QFile f(p);
            return !content.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
        });
    };
    bytes("gif-0x0.gif", gifWithEmptyScreen());
    bytes("gif-0-side.gif", gifWithZeroSide());
    bytes("prog-16384.jpg", progressiveClaiming(16384, 16384, 40, true));
    bytes("prog-12000.jpg", progressiveClaiming(12000, 9000, 12, true));
    // The most a progressive JPEG may hold, gone through the most scans it may have.
    bytes("prog-8192-64scans.jpg", progressiveClaiming(8192, 8192, 12, false, 54));
    make("jpeg-6000-upright.jpg", [&](const QString &p) {
        QFile camera(QDir(folder).filePath(QStringLiteral("jpeg-6000.jpg")));
        QFile f(p);
        return camera.open(QIODevice::ReadOnly) && f.open(QIODevice::WriteOnly) &&
               f.write(PictureBytes::withOrientation(camera.readAll(), 6)) > 0;
    });
    bytes("tiff-no-strip.tif", PictureBytes::tiffWithStrip(8, 0, 2)); // in fax code
    bytes("gif-26-bytes.gif", gifOf26Bytes());
    // Three rows' deflate data, and nothing after its end.
    bytes("tiff-deflate-162-bytes.tif",
          PictureBytes::tiffClaiming(QSize(4200, 4100), 1, COMPRESSION_ADOBE_DEFLATE,
                                     qCompress(QByteArray(3 * 525, '\0'), 9).mid(4).leftJustified(40, '\0')));
    {
        QImage small(16, 16, QImage::Format_RGB32);
        paint(small);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPG", 75);
        bytes("jpeg-claiming-24000.jpg", PictureBytes::claiming(jpeg, "\xFF\xC0", 24000, 5296));
    }
    bytes("gif-screen-6900.gif", PictureBytes::gif(QSize(6900, 6900), QRect(0, 0, 1, 1), QByteArray(1, 1),
                                                   {qRgb(0, 0, 255), qRgb(255, 0, 0)}));
    bytes("gif-4096-one-colour.gif",
          PictureBytes::gif(QSize(4096, 4096), QRect(0, 0, 4096, 4096), QByteArray(4096 * 4096, 1),
                            {qRgb(0, 0, 255), qRgb(255, 0, 0)}));
    bytes("tiff-fax-blank-page.tif", PictureBytes::blankFaxPage());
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
    std::printf("%-17s %10s %15s %12s %12s %10s %10s\n", "picture", "file", "kept", "time", "cpu", "peak",
                "planned");
    std::fflush(stdout);
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--decode"), file.filePath()});
        one.waitForFinished(-1);
    }
    return 0;
}
