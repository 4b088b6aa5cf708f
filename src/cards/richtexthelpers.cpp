#include "richtexthelpers.h"

#include "platform/richtext/richtextbox.h"
#include "platform/richtext/richtextformat.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {

// Whether a character decides a paragraph's direction: a letter of a script written one way
// (Latin and the other left-to-right scripts, Arabic script, Hebrew, ...) or a mark that sets a
// direction. Blanks, digits, punctuation, quotation marks, dashes and pictures are passed over;
// the line ends stop the search at the paragraph's end.
bool decidesDirection(char32_t c)
{
    if (c == u'\r' || c == u'\n')
        return true;
    switch (QChar::direction(c)) {
    case QChar::DirL:
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirLRI:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

// A character of a right-to-left script (Persian and Arabic letters and digits, Hebrew, ...).
bool isRightToLeft(char32_t c)
{
    switch (QChar::direction(c)) {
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
    switch (QChar::script(c)) {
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

// The character at i and the UTF-16 units it takes.
std::pair<char32_t, qsizetype> characterAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

} // namespace

void SetTextDirection(RichTextBox &box)
{
    // Directions change no text, so the text read once holds throughout.
    const QString text = box.Text();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        // The first character that decides; the text's last character decides untested.
        qsizetype sig = start;
        while (sig < n - 1) {
            const auto [c, units] = characterAt(text, sig);
            if (decidesDirection(c) || sig + units >= n)
                break;
            sig += units;
        }
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), sig);
        if (cr >= 0 && cr - sig <= 3) {
            start = cr + 2;
            continue;
        }
        box.setSelStart(int(sig + 2));
        SetParagraphDirection(isRightToLeft(characterAt(text, sig).first) ? 1 : 0, box);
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
