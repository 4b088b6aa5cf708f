#include "support_print.h"

#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/languagefile.h"
#include "core/languagetext.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

QString rtfText(const QString &text, int points, QColor colour)
{
    QString escaped;
    for (const QChar c : text) {
        if (c.unicode() > 127)
            escaped += QStringLiteral("\\u%1?").arg(int(c.unicode()));
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\par ");
        else
            escaped += c;
    }
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red%1\\green%2\\blue%3;}"
                          "\\pard\\ltrpar\\cf1\\f0\\fs%4 %5\\par}")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(points * 2)
        .arg(escaped);
}

QString writePicture(int setId, const QString &name, QColor top, QColor bottom, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(top);
    if (bottom.isValid()) {
        for (int y = size.height() / 2; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, bottom);
    }
    const QString path = MediaStore::filePath(setId, MediaStore::Image, name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "PNG");
    return name;
}

int addCard(const CardSpec &spec)
{
    FlashCardRecord c;
    c.userid = appState().UserId();
    c.libraryid = appState().LibraryId();
    c.qnrtext = spec.qnRtf;
    c.ansrtext = spec.ansRtf;
    c.qnImage = spec.qnPicture;
    c.ansImage = spec.ansPicture;
    c.qntype = spec.qnType;
    c.anstype = spec.ansType;
    c.mediapercenta = spec.percentA;
    c.mediapercentb = spec.percentB;
    return c.insert();
}

QColor sideAColour(int k)
{
    return QColor::fromHsv((k * 47) % 360, 255, 230);
}

QColor sideBColour(int k)
{
    return QColor::fromHsv((k * 47 + 23) % 360, 150, 160);
}

int addColouredCard(int k)
{
    const int set = appState().LibraryId();
    CardSpec spec;
    spec.qnPicture = writePicture(set, QStringLiteral("a%1.png").arg(k), sideAColour(k));
    spec.ansPicture = writePicture(set, QStringLiteral("b%1.png").arg(k), sideBColour(k));
    spec.qnType = 4; // a picture and no text: the picture takes the whole side
    spec.ansType = 4;
    return addCard(spec);
}

int cardOfColour(QColor pixel, bool sideA, int cards)
{
    int best = 0;
    int bestDistance = 40;
    for (int k = 1; k <= cards; ++k) {
        const QColor c = sideA ? sideAColour(k) : sideBColour(k);
        const int d =
            qAbs(c.red() - pixel.red()) + qAbs(c.green() - pixel.green()) + qAbs(c.blue() - pixel.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

bool havePdfRasteriser()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

QList<QImage> rasterisePdf(const QString &path, int dotsPerInch)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dotsPerInch),
                                         QStringLiteral("-png"), path, dir.filePath(QStringLiteral("page"))});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QList<QImage> pages;
    const QStringList files =
        QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        pages << QImage(dir.filePath(f)).convertToFormat(QImage::Format_RGB32);
    return pages;
}
