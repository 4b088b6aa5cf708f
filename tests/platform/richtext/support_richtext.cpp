#include "platform/richtext/support_richtext.h"

#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/richtextformat.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/textpicture.h"
#include "support/testpaths.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <cmath>

namespace {

QString trimLineEnds(QString s)
{
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

// A picture's own size: its stored bytes', or that of a picture put in by other means.
QSize pictureSize(const QTextDocument &doc, const QTextImageFormat &format)
{
    const QByteArray stored = TextPicture::stored(&doc, format.name());
    if (!stored.isEmpty())
        return PictureClaimOf(stored).size;
    return doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>().size();
}

} // namespace

QString documentText(const QTextDocument &doc)
{
    QString text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        text += b.text();
        text += QLatin1Char('\n');
    }
    return trimLineEnds(text);
}

QString fixtureDir()
{
    return TestPaths::fixtures() + QStringLiteral("/rtf");
}

QByteArray fixtureRtf(const QString &name)
{
    QFile f(fixtureDir() + QLatin1Char('/') + name + QStringLiteral(".rtf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fixtureText(const QString &name)
{
    QFile f(fixtureDir() + QLatin1Char('/') + name + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? trimLineEnds(QString::fromUtf8(f.readAll())) : QString();
}

int findInDocument(const QTextDocument &doc, const QString &needle)
{
    QString all;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        all += b.text() + QChar::ParagraphSeparator;
    const qsizetype bar = needle.indexOf(QLatin1Char('|'));
    qsizetype from = 0;
    QString what = needle;
    if (bar >= 0) {
        const qsizetype anchor = all.indexOf(needle.left(bar));
        if (anchor < 0)
            return -1;
        from = anchor + bar;
        what = needle.mid(bar + 1);
    }
    return int(all.indexOf(what, from));
}

QTextCharFormat formatAt(const QTextDocument &doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(position))
            return it.fragment().charFormat();
    }
    return block.charFormat();
}

QString checkFormat(const QTextDocument &doc, const QString &needle, const QString &check)
{
    const int at = findInDocument(doc, needle);
    if (at < 0)
        return QStringLiteral("not found: ") + needle;
    const qsizetype bar = needle.indexOf(QLatin1Char('|'));
    const int length = int(bar >= 0 ? needle.size() - bar - 1 : needle.size());
    const QString key = check.section(QLatin1Char('='), 0, 0);
    const QString value = check.section(QLatin1Char('='), 1);
    const QTextBlock block = doc.findBlock(at);
    const QTextBlockFormat bf = block.blockFormat();
    auto twips = [](double px) { return QString::number(std::lround(px * 15)); };
    // Paragraph properties.
    if (key == QLatin1String("align"))
        return QString::number(RichTextFormat::alignment(block)) == value
                   ? QString()
                   : QStringLiteral("align %1").arg(RichTextFormat::alignment(block));
    if (key == QLatin1String("rtl") || key == QLatin1String("ltr")) {
        const bool rtl = bf.layoutDirection() == Qt::RightToLeft;
        return rtl == (key == QLatin1String("rtl"))
                   ? QString()
                   : QStringLiteral("direction %1").arg(int(bf.layoutDirection()));
    }
    if (key == QLatin1String("nolist"))
        return block.textList() ? QStringLiteral("in a list") : QString();
    if (key == QLatin1String("list")) {
        if (!block.textList())
            return QStringLiteral("no list");
        const auto style = block.textList()->format().style();
        const QString name = style == QTextListFormat::ListDisc      ? QStringLiteral("disc")
                             : style == QTextListFormat::ListDecimal ? QStringLiteral("decimal")
                                                                     : QString::number(int(style));
        return name == value ? QString() : QStringLiteral("list ") + name;
    }
    if (key == QLatin1String("li") || key == QLatin1String("ri") || key == QLatin1String("fi")) {
        const QVariant listFi = bf.property(RtfReader::ListFirstIndentProperty);
        const double px = key == QLatin1String("li")               ? bf.leftMargin()
                          : key == QLatin1String("ri")             ? bf.rightMargin()
                          : (block.textList() && listFi.isValid()) ? listFi.toDouble()
                                                                   : bf.textIndent();
        return twips(px) == value ? QString() : key + QLatin1Char(' ') + twips(px);
    }
    // Character properties, for every character of the needle.
    for (int pos = at; pos < at + length; ++pos) {
        const QTextCharFormat f = formatAt(doc, pos);
        const QFont font = RichTextFormat::effectiveFont(f, doc.defaultFont());
        QString got;
        bool ok = false;
        if (key == QLatin1String("bold") || key == QLatin1String("!bold")) {
            ok = font.bold() == (key == QLatin1String("bold"));
            got = QStringLiteral("bold %1").arg(font.bold());
        } else if (key == QLatin1String("italic")) {
            ok = font.italic();
            got = QStringLiteral("not italic");
        } else if (key == QLatin1String("underline")) {
            ok = font.underline();
            got = QStringLiteral("not underlined");
        } else if (key == QLatin1String("strike")) {
            ok = font.strikeOut();
            got = QStringLiteral("not struck");
        } else if (key == QLatin1String("super")) {
            ok = f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
            got = QStringLiteral("not superscript");
        } else if (key == QLatin1String("fg") || key == QLatin1String("bg")) {
            const QBrush brush = key == QLatin1String("fg") ? f.foreground() : f.background();
            got = brush.style() == Qt::NoBrush ? QStringLiteral("none") : brush.color().name();
            ok = got == value;
        } else if (key == QLatin1String("nofg")) {
            ok = f.foreground().style() == Qt::NoBrush;
            got = f.foreground().color().name();
        } else if (key == QLatin1String("nobg")) {
            ok = f.background().style() == Qt::NoBrush;
            got = f.background().color().name();
        } else if (key == QLatin1String("family")) {
            got = font.family();
            ok = got == value;
        } else if (key == QLatin1String("size")) {
            got = QString::number(RichTextFormat::pointSize(font));
            ok = got == value;
        } else if (key == QLatin1String("image")) {
            const QSize image = pictureSize(doc, f.toImageFormat());
            got = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            ok = f.isImageFormat() && got == value;
        } else {
            return QStringLiteral("unknown check ") + check;
        }
        if (!ok)
            return QStringLiteral("at %1: %2").arg(pos - at).arg(got);
    }
    return QString();
}

QString documentSignature(const QTextDocument &doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        const QVariant listFi = bf.property(RtfReader::ListFirstIndentProperty);
        const double fi = b.textList() && listFi.isValid() ? listFi.toDouble() : bf.textIndent();
        out += QStringLiteral("P %1 a%2 li%3 ri%4 fi%5 list%6\n")
                   .arg(RichTextFormat::direction(b) == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                        : QStringLiteral("ltr"))
                   .arg(RichTextFormat::alignment(b))
                   .arg(std::lround(bf.leftMargin() * 15))
                   .arg(std::lround(bf.rightMargin() * 15))
                   .arg(std::lround(fi * 15))
                   .arg(b.textList() ? int(b.textList()->format().style()) : 0);
        // Runs of the same look are one run, however the document splits them.
        QString text;
        QString look;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            const QFont font = RichTextFormat::effectiveFont(f, doc.defaultFont());
            QString l = QStringLiteral("%1 %2 b%3 i%4 u%5 s%6 v%7")
                            .arg(font.family())
                            .arg(RichTextFormat::pointSize(font))
                            .arg(font.bold())
                            .arg(font.italic())
                            .arg(font.underline())
                            .arg(font.strikeOut())
                            .arg(int(f.verticalAlignment()));
            l += QStringLiteral(" fg%1 bg%2")
                     .arg(f.foreground().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                : f.foreground().color().name(),
                          f.background().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                : f.background().color().name());
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                const QSize image = pictureSize(doc, img);
                l += QStringLiteral(" image %1x%2 shown %3x%4")
                         .arg(image.width())
                         .arg(image.height())
                         .arg(img.width())
                         .arg(img.height());
            }
            if (l != look && !text.isEmpty()) {
                out += QStringLiteral("  [%1] %2\n").arg(text, look);
                text.clear();
            }
            look = l;
            text += frag.text();
        }
        if (!text.isEmpty())
            out += QStringLiteral("  [%1] %2\n").arg(text, look);
    }
    return out;
}

QStringList pictureNames(const QTextDocument *doc)
{
    QStringList names;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
        }
    }
    return names;
}

QString firstPicture(const QTextDocument *doc)
{
    return pictureNames(doc).value(0);
}

QByteArray noisePicture(QSize size, const char *format, int quality)
{
    QImage noise(size, QImage::Format_RGB32);
    QRandomGenerator random(size.width());
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(noise.scanLine(y)), noise.width());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, format, quality);
    return bytes;
}

void fillSide(RichTextBox &box, int held)
{
    QString words;
    while (words.size() < held)
        words += QStringLiteral("word ");
    // The RTF of the text alone: the room a picture has is what it leaves.
    box.setText(words.left(qMax(0, held - (box.TextRTF().size() + 2))));
    box.moveCursor(QTextCursor::End);
}
