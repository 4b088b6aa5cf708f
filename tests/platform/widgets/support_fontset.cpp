#include "platform/widgets/support_fontset.h"

#include "platform/widgets/textdirection.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

bool fallbackFontSet()
{
    return qEnvironmentVariable("QUENDAL_TEST_FONTS") == QLatin1String("fallback");
}

void useTestFontSet()
{
    if (!fallbackFontSet())
        return;
    // The configuration lives as long as the test: fontconfig reads it when the first font is asked for.
    static QTemporaryDir folder;
    const QString system = qEnvironmentVariable("FONTCONFIG_FILE", QStringLiteral("/etc/fonts/fonts.conf"));
    const QString extra = qEnvironmentVariable("QUENDAL_EXTRA_FONTS");
    QString conf =
        QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<fontconfig>\n  <include ignore_missing=\"no\">%1</include>\n")
            .arg(system.toHtmlEscaped());
    if (!extra.isEmpty())
        conf += QStringLiteral("  <dir>%1</dir>\n").arg(QDir(extra).absolutePath().toHtmlEscaped());
    // Noto's faces share one folder; only the two monospaced families of fonts-noto-mono stay.
    conf +=
        QStringLiteral("  <selectfont>\n"
                       "    <acceptfont><glob>*/NotoMono-*</glob><glob>*/NotoSansMono-*</glob></acceptfont>\n"
                       "    <rejectfont><glob>*/noto/Noto*</glob></rejectfont>\n"
                       "  </selectfont>\n</fontconfig>\n");
    const QString path = folder.filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(conf.toUtf8()) < 0 ||
        !file.flush())
        qFatal("cannot write the font configuration %s", qPrintable(path));
    file.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

QString fontSetProblem()
{
    if (!fallbackFontSet())
        return QString();
    const QStringList families = QFontDatabase::families();
    QStringList missing;
    for (const auto &[family, package] : {std::pair{"Droid Sans Fallback", "fonts-droid-fallback"},
                                          std::pair{"Noto Sans Mono", "fonts-noto-mono"}}) {
        if (!families.contains(QLatin1String(family)))
            missing << QLatin1String(package);
    }
    if (!missing.isEmpty())
        return QStringLiteral("not installed (nor unpacked in the folder QUENDAL_EXTRA_FONTS names): ") +
               missing.join(QStringLiteral(", "));
    if (families.contains(QStringLiteral("Noto Sans")))
        return QStringLiteral("Noto Sans is not hidden");
    // The set is worth running only while a font other than the interface font draws the isolates.
    const QString interfaceFamily = QFontInfo(QGuiApplication::font()).family();
    QTextLayout layout(isolateLeftToRight(QStringLiteral("a")), QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (run.rawFont().familyName() != interfaceFamily)
            return QString();
    }
    return QStringLiteral("the interface font %1 draws the direction isolates itself").arg(interfaceFamily);
}
