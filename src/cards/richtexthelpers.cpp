#include "richtexthelpers.h"

#include "platform/richtextbox.h"
#include "platform/richtextformat.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Characters passed over when looking for the one that decides a paragraph's direction.
bool isSkipped(QChar c)
{
    static constexpr QStringView skipped = u" ()<:;,>.'\"-+_!#$%^*/0123456789";
    return skipped.contains(c);
}

// A character of a right-to-left script (Persian and Arabic letters and digits, Hebrew, ...).
bool isRightToLeft(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        break;
    }
    switch (c.script()) {
    case QChar::Script_Arabic:
    case QChar::Script_Hebrew:
    case QChar::Script_Syriac:
    case QChar::Script_Thaana:
    case QChar::Script_Nko:
        return true;
    default:
        return false;
    }
}

} // namespace

void SetTextDirection(RichTextBox &box)
{
    // Directions change no text, so the text read once holds throughout.
    const QString text = box.Text();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype sig = start;
        while (sig < n - 1 && isSkipped(text.at(sig)))
            ++sig;
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), sig);
        if (cr >= 0 && cr - sig <= 3) {
            start = cr + 2;
            continue;
        }
        box.setSelStart(int(sig + 2));
        SetParagraphDirection(isRightToLeft(text.at(sig)) ? 1 : 0, box);
        if (cr < 0)
            break;
        start = cr + 2;
    }
}

void SetParagraphDirection(qint16 direction, RichTextBox &box)
{
    const int start = box.SelStart();
    const int length = box.SelLength();
    const QString text = box.Text();
    const QLatin1String crlf("\r\n");
    // Whole paragraphs, from the one holding the selection start through the one holding its end.
    const qsizetype before = start >= 2 ? text.lastIndexOf(crlf, start - 2) : -1;
    const int from = before < 0 ? 0 : int(before) + 2;
    const qsizetype after = text.indexOf(crlf, start + length);
    const int to = after < 0 ? int(text.size()) : int(after) + 2;
    const bool rightToLeft = direction == 1;
    box.setSelStart(from);
    box.setSelLength(to - from);
    box.setSelRightToLeft(rightToLeft);
    box.setSelStart(start);
    box.setSelAlignment(rightToLeft ? 1 : 0);
    box.setSelStart(start);
    box.setSelLength(length);
}

QString TrimEnters(const QString &text)
{
    const auto isEnter = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isEnter(text.at(first)))
        ++first;
    while (last > first && isEnter(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString EntersToSpaces(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

QString GetFirstLine(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).unicode() <= 14)
        ++first;
    qsizetype end = first;
    while (end < text.size() && text.at(end).unicode() >= 14)
        ++end;
    return text.mid(first, end - first);
}

QString GetUnicodeText(const RichTextBox &box)
{
    // The box holds Unicode throughout; no character is lost to a code page.
    return box.Text();
}

QString FormatRtf(const QString &text, const QString &fontName, float fontSize, qint32 color, bool underline,
                  bool bold, qint16 alignment, bool italic)
{
    QTextDocument doc;
    RtfReader::read(QStringView(text), &doc);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    if (!fontName.isEmpty())
        format.setFontFamilies(QStringList{fontName});
    if (fontSize > 0)
        format.setFontPointSize(fontSize);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(RichTextFormat::colorFromValue(color));
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    RichTextFormat::mergeChar(all, format);
    RichTextFormat::setAlignment(all, alignment);
    return RtfWriter::write(&doc);
}
