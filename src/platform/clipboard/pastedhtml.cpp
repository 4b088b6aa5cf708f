#include "pastedhtml.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <vector>

namespace {

// The part of an HTML document that a paste takes: what a browser marks as the selection, else
// the body, else all of it.
QStringView pastedPart(QStringView html)
{
    const QLatin1StringView start("<!--StartFragment-->");
    const qsizetype marked = html.indexOf(start, 0, Qt::CaseInsensitive);
    if (marked >= 0) {
        const qsizetype from = marked + start.size();
        const qsizetype to = html.indexOf(QLatin1StringView("<!--EndFragment-->"), from, Qt::CaseInsensitive);
        return html.sliced(from, (to < 0 ? html.size() : to) - from);
    }
    const qsizetype body = html.indexOf(QLatin1StringView("<body"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return html;
    const qsizetype open = html.indexOf(QLatin1Char('>'), body);
    if (open < 0)
        return QStringView();
    const qsizetype close = html.indexOf(QLatin1StringView("</body"), open, Qt::CaseInsensitive);
    return html.sliced(open + 1, (close < 0 ? html.size() : close) - open - 1);
}

bool isHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\f');
}

// The text as HTML lays it out: every run of white space one blank; comments and scripts, which
// show nothing, left out.
QString laidOut(QStringView part)
{
    QString out;
    out.reserve(part.size());
    bool blank = true; // none at the start
    qsizetype i = 0;
    while (i < part.size()) {
        const QStringView rest = part.sliced(i);
        if (rest.startsWith(QLatin1StringView("<!--"))) {
            const qsizetype end = part.indexOf(QLatin1StringView("-->"), i + 4);
            i = end < 0 ? part.size() : end + 3;
            continue;
        }
        if (rest.startsWith(QLatin1StringView("<script"), Qt::CaseInsensitive)) {
            const qsizetype end = part.indexOf(QLatin1StringView("</script>"), i, Qt::CaseInsensitive);
            i = end < 0 ? part.size() : end + 9;
            continue;
        }
        const QChar c = part.at(i++);
        if (isHtmlSpace(c)) {
            if (!blank)
                out += QLatin1Char(' ');
            blank = true;
            continue;
        }
        blank = false;
        out += c;
    }
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

struct Named
{
    const char *name;
    char16_t character;
};

// The references that text copied from web pages holds; others stay as they are written.
constexpr Named NamedReferences[] = {
    {"amp", u'&'},        {"lt", u'<'},          {"gt", u'>'},          {"quot", u'"'},
    {"apos", u'\''},      {"nbsp", u'\u00A0'},   {"zwnj", u'\u200C'},   {"zwj", u'\u200D'},
    {"lrm", u'\u200E'},   {"rlm", u'\u200F'},    {"shy", u'\u00AD'},    {"copy", u'\u00A9'},
    {"reg", u'\u00AE'},   {"deg", u'\u00B0'},    {"middot", u'\u00B7'}, {"times", u'\u00D7'},
    {"laquo", u'\u00AB'}, {"raquo", u'\u00BB'},  {"ndash", u'\u2013'},  {"mdash", u'\u2014'},
    {"lsquo", u'\u2018'}, {"rsquo", u'\u2019'},  {"ldquo", u'\u201C'},  {"rdquo", u'\u201D'},
    {"bull", u'\u2022'},  {"hellip", u'\u2026'}, {"euro", u'\u20AC'},
};

// The character a reference's name (between "&" and ";") stands for; empty for none.
QString referenced(QStringView name)
{
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex =
            name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
        const uint code = hex ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    for (const Named &n : NamedReferences) {
        if (name == QLatin1StringView(n.name))
            return QString(QChar(n.character));
    }
    return QString();
}

// A colour named in a tag, as red + 256 * green + 65536 * blue: "#rrggbb" or one of the sixteen
// HTML names; -1 for none.
int colorOf(QStringView value)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1Char('#'))) {
        if (value.size() < 7)
            return -1;
        bool ok = false;
        const uint rrggbb = value.sliced(1, 6).toUInt(&ok, 16);
        return ok ? int(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16)) : -1;
    }
    static constexpr struct
    {
        const char *name;
        int value;
    } Names[] = {
        {"black", 0x000000},  {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"white", 0xFFFFFF},
        {"maroon", 0x000080}, {"red", 0x0000FF},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF},
        {"green", 0x008000},  {"lime", 0x00FF00},   {"olive", 0x008080},  {"yellow", 0x00FFFF},
        {"navy", 0x800000},   {"blue", 0xFF0000},   {"teal", 0x808000},   {"aqua", 0xFFFF00},
    };
    for (const auto &n : Names) {
        if (value.compare(QLatin1StringView(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    }
    return -1;
}

// The value of an attribute in a tag's text (lower case), quoted with either quote or not.
QStringView attributeOf(QStringView tag, QLatin1StringView name)
{
    qsizetype at = 0;
    for (;;) {
        at = tag.indexOf(name, at);
        if (at < 0)
            return QStringView();
        const bool starts =
            at > 0 && (tag.at(at - 1) == QLatin1Char(' ') || tag.at(at - 1) == QLatin1Char('"') ||
                       tag.at(at - 1) == QLatin1Char('\''));
        qsizetype pos = at + name.size();
        while (pos < tag.size() && tag.at(pos) == QLatin1Char(' '))
            ++pos;
        if (!starts || pos >= tag.size() || tag.at(pos) != QLatin1Char('=')) {
            at += name.size();
            continue;
        }
        ++pos;
        while (pos < tag.size() && tag.at(pos) == QLatin1Char(' '))
            ++pos;
        if (pos < tag.size() && (tag.at(pos) == QLatin1Char('"') || tag.at(pos) == QLatin1Char('\''))) {
            const qsizetype close = tag.indexOf(tag.at(pos), pos + 1);
            return close < 0 ? tag.sliced(pos + 1) : tag.sliced(pos + 1, close - pos - 1);
        }
        qsizetype end = pos;
        while (end < tag.size() && tag.at(end) != QLatin1Char(' ') && tag.at(end) != QLatin1Char('>'))
            ++end;
        return tag.sliced(pos, end - pos);
    }
}

// The value of a property in a style attribute ("color: #102030; font-weight: bold").
QStringView styleOf(QStringView style, QLatin1StringView property)
{
    for (QStringView part : style.split(QLatin1Char(';'))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon > 0 && part.first(colon).trimmed() == property)
            return part.sliced(colon + 1).trimmed();
    }
    return QStringView();
}

// The RTF that one pass over laid-out HTML writes.
class RtfBuilder
{
public:
    void text(QStringView run)
    {
        // A blank that would begin a line shows nothing, as in HTML.
        while (m_lineStart && run.startsWith(QLatin1Char(' ')))
            run = run.sliced(1);
        if (run.isEmpty())
            return;
        applyFormat();
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QChar c = run.at(i);
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                m_body += QLatin1Char('\\');
                m_body += c;
            } else if (u >= 0x20 && u < 0x80) {
                m_body += c;
            } else {
                m_body += QLatin1String("\\u");
                m_body += QString::number(qint16(u));
                m_body += QLatin1Char('?');
            }
        }
        m_lineStart = false;
    }

    // Ends the paragraph.
    void lineBreak()
    {
        m_body += QLatin1String("\\par\\pard ");
        m_lineStart = true;
    }
    // The paragraph from here on is a list item with a bullet.
    void bulletItem()
    {
        if (!m_lineStart)
            lineBreak();
        m_body += QLatin1String("{\\pntext \\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}"
                                "\\fi-240\\li240 ");
    }
    void tab()
    {
        m_body += QLatin1String("\\tab ");
        m_lineStart = false;
    }
    // A picture inside the HTML, as its bytes came: the paste checks each and stores it in a form
    // that fits (a PNG's or a JPEG's own bytes, another kind made one), shown at width x height
    // pixels when they are given.
    void picture(const QByteArray &bytes, int width, int height)
    {
        const bool jpeg = bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
        m_body += QLatin1String(jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip");
        // In twips, within what a reader lays out (10,000 pixels a side).
        if (width > 0 && height > 0)
            m_body += QStringLiteral("\\picwgoal%1\\pichgoal%2")
                          .arg(qMin(width, 10000) * 15)
                          .arg(qMin(height, 10000) * 15);
        m_body += QLatin1Char(' ');
        m_body += QLatin1String(bytes.toHex());
        m_body += QLatin1Char('}');
        m_lineStart = false;
    }
    bool atLineStart() const { return m_lineStart; }

    // The format in force from here on.
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = -1;
    QString face;

    QString rtf() const
    {
        QString out = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}");
        for (qsizetype i = 0; i < m_faces.size(); ++i) {
            out += QStringLiteral("{\\f%1 ").arg(i + 1);
            for (const QChar c : m_faces.at(i)) {
                if (c.unicode() >= 0x20 && c.unicode() < 0x80 && c != QLatin1Char('\\') &&
                    c != QLatin1Char('{') && c != QLatin1Char('}') && c != QLatin1Char(';'))
                    out += c;
            }
            out += QLatin1String(";}");
        }
        out += QLatin1String("}{\\colortbl;");
        for (const int c : m_colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                       .arg(c & 0xFF)
                       .arg((c >> 8) & 0xFF)
                       .arg((c >> 16) & 0xFF);
        out += QLatin1String("}\\pard ");
        out += m_body;
        out += QLatin1Char('}');
        return out;
    }

private:
    void applyFormat()
    {
        if (bold != m_bold)
            m_body += bold ? QLatin1String("\\b ") : QLatin1String("\\b0 ");
        if (italic != m_italic)
            m_body += italic ? QLatin1String("\\i ") : QLatin1String("\\i0 ");
        if (underline != m_underline)
            m_body += underline ? QLatin1String("\\ul ") : QLatin1String("\\ulnone ");
        if (color != m_color) {
            qsizetype index = 0;
            if (color >= 0) {
                index = m_colorIndex.value(color, -1);
                if (index < 0) {
                    m_colors << color;
                    index = m_colors.size();
                    m_colorIndex.insert(color, index);
                }
            }
            m_body += QStringLiteral("\\cf%1 ").arg(index);
        }
        if (face != m_face) {
            qsizetype index = 0;
            if (!face.isEmpty()) {
                index = m_faceIndex.value(face, -1);
                if (index < 0) {
                    m_faces << face;
                    index = m_faces.size();
                    m_faceIndex.insert(face, index);
                }
            }
            m_body += QStringLiteral("\\f%1 ").arg(index);
        }
        m_bold = bold;
        m_italic = italic;
        m_underline = underline;
        m_color = color;
        m_face = face;
    }

    QString m_body;
    QList<int> m_colors; // the colour table but its first entry (the text's own colour)
    QHash<int, qsizetype> m_colorIndex;
    QStringList m_faces; // the font table but its first entry
    QHash<QString, qsizetype> m_faceIndex;
    bool m_bold = false, m_italic = false, m_underline = false;
    int m_color = -1;
    QString m_face;
    bool m_lineStart = true;
};

// What a font or span element set, undone where it closes.
// What is in force inside a font or span element, its own and what it inherits from the one of
// its kind around it; with the number of the tag that set the colour and the face, so that the
// innermost of a font and a span wins.
struct Opened
{
    int color = -1;
    qsizetype colorSet = -1;
    QString face;
    qsizetype faceSet = -1;
    bool bold = false;
};

// Writes text with its character references read.
void writeText(RtfBuilder &out, QStringView text)
{
    constexpr qsizetype LongestName = 10;
    qsizetype from = 0;
    for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0; i = text.indexOf(QLatin1Char('&'), i + 1)) {
        qsizetype end = i + 1;
        while (end < text.size() && end - i <= LongestName && text.at(end) != QLatin1Char(';') &&
               text.at(end) != QLatin1Char('&'))
            ++end;
        if (end >= text.size() || text.at(end) != QLatin1Char(';'))
            continue;
        const QString character = referenced(text.sliced(i + 1, end - i - 1));
        if (character.isEmpty())
            continue;
        out.text(text.sliced(from, i - from));
        out.text(character);
        from = end + 1;
        i = end;
    }
    out.text(text.sliced(from));
}

// The tag's name, lower case, without its "/" ("b", "font", "h2", ...).
QString tagName(QStringView tag, bool *closing)
{
    qsizetype i = 1;
    while (i < tag.size() && tag.at(i) == QLatin1Char(' '))
        ++i;
    *closing = i < tag.size() && tag.at(i) == QLatin1Char('/');
    if (*closing)
        ++i;
    qsizetype end = i;
    while (end < tag.size() && (tag.at(end).isLetterOrNumber()))
        ++end;
    return tag.sliced(i, end - i).toString().toLower();
}

bool isHeading(const QString &name)
{
    return name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1') &&
           name.at(1) <= QLatin1Char('6');
}

// Longer than any font's name: a face named longer is none.
constexpr qsizetype LongestFace = 64;

// The bytes of a picture given inside its address ("data:image/png;base64,..."); empty for one
// only named by an address.
QByteArray dataOf(QStringView src)
{
    src = src.trimmed();
    if (!src.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = src.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QStringView head = src.first(comma);
    const QByteArray data = src.sliced(comma + 1).toLatin1();
    QByteArray bytes = head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                           ? QByteArray::fromBase64(data)
                           : QByteArray::fromPercentEncoding(data);
    // Something all the same, so that a picture that cannot be read is said rather than lost.
    return bytes.isEmpty() ? QByteArray(1, '\0') : bytes;
}

QString convert(QStringView html, int *linked)
{
    RtfBuilder out;
    std::vector<Opened> fonts, spans;
    int boldDepth = 0, italicDepth = 0, underlineDepth = 0, headingDepth = 0;
    const auto refresh = [&] {
        const Opened none;
        const Opened &font = fonts.empty() ? none : fonts.back();
        const Opened &span = spans.empty() ? none : spans.back();
        out.color = font.colorSet > span.colorSet ? font.color : span.color;
        out.face = font.faceSet > span.faceSet ? font.face : span.face;
        out.bold = boldDepth > 0 || headingDepth > 0 || span.bold;
        out.italic = italicDepth > 0;
        out.underline = underlineDepth > 0;
    };
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        if (lt < 0) {
            writeText(out, html.sliced(i));
            break;
        }
        writeText(out, html.sliced(i, lt - i));
        const qsizetype gt = html.indexOf(QLatin1Char('>'), lt);
        if (gt < 0)
            break; // a tag cut off: the rest is part of it
        // Names of tags and attributes are ASCII: lowering only those letters keeps each character
        // of the tag where it is in the HTML (a full lowering may lengthen a character to two).
        QString tag = html.sliced(lt, gt - lt + 1).toString();
        for (QChar &c : tag) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + ('a' - 'A'));
        }
        i = gt + 1;
        bool closing = false;
        const QString name = tagName(tag, &closing);
        const int step = closing ? -1 : 1;
        if (name == QLatin1String("style") && !closing) {
            const qsizetype end = html.indexOf(QLatin1StringView("</style"), i, Qt::CaseInsensitive);
            const qsizetype close = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
            i = close < 0 ? html.size() : close + 1;
            continue;
        }
        if (name == QLatin1String("b") || name == QLatin1String("strong")) {
            boldDepth = qMax(0, boldDepth + step);
        } else if (name == QLatin1String("i") || name == QLatin1String("em")) {
            italicDepth = qMax(0, italicDepth + step);
        } else if (name == QLatin1String("u")) {
            underlineDepth = qMax(0, underlineDepth + step);
        } else if (name == QLatin1String("font") || name == QLatin1String("span")) {
            std::vector<Opened> &stack = name == QLatin1String("font") ? fonts : spans;
            if (closing) {
                if (!stack.empty())
                    stack.pop_back();
            } else {
                const QStringView style = attributeOf(tag, QLatin1StringView("style"));
                Opened o = stack.empty() ? Opened() : stack.back();
                int color = colorOf(attributeOf(tag, QLatin1StringView("color")));
                if (color < 0)
                    color = colorOf(styleOf(style, QLatin1StringView("color")));
                if (color >= 0) {
                    o.color = color == 0 ? -1 : color; // black is the text's own colour
                    o.colorSet = lt;
                }
                // The face as the tag writes it.
                if (const QStringView face = attributeOf(tag, QLatin1StringView("face"));
                    !face.isEmpty() && face.size() <= LongestFace) {
                    o.face = html.sliced(lt + (face.data() - tag.constData()), face.size()).toString();
                    o.faceSet = lt;
                }
                const QStringView weight = styleOf(style, QLatin1StringView("font-weight"));
                o.bold = o.bold || weight == QLatin1String("bold") || weight == QLatin1String("bolder") ||
                         weight.toInt() >= 600;
                stack.push_back(o);
            }
        } else if (isHeading(name)) {
            headingDepth = qMax(0, headingDepth + step);
            if (!out.atLineStart())
                out.lineBreak();
        } else if (name == QLatin1String("li") && !closing) {
            out.bulletItem();
        } else if (name == QLatin1String("br")) {
            out.lineBreak();
        } else if ((closing && (name == QLatin1String("p") || name == QLatin1String("li") ||
                                name == QLatin1String("div") || name == QLatin1String("tr") ||
                                name == QLatin1String("table"))) ||
                   name == QLatin1String("ol") || name == QLatin1String("ul")) {
            if (!out.atLineStart())
                out.lineBreak();
        } else if ((name == QLatin1String("td") || name == QLatin1String("th")) && closing) {
            out.tab();
        } else if (name == QLatin1String("img") && !closing) {
            // The address as the tag writes it: a picture's own bytes keep their capitals.
            const QStringView lowered = attributeOf(tag, QLatin1StringView("src"));
            const QByteArray bytes =
                lowered.isNull()
                    ? QByteArray() // none (a page's picture loaded later names it otherwise)
                    : dataOf(html.sliced(lt + (lowered.data() - tag.constData()), lowered.size()));
            if (!bytes.isEmpty())
                out.picture(bytes, attributeOf(tag, QLatin1StringView("width")).toInt(),
                            attributeOf(tag, QLatin1StringView("height")).toInt());
            else if (!lowered.isEmpty() && linked)
                ++*linked;
        }
        refresh();
    }
    return out.rtf();
}

} // namespace

QString PastedHtml::toRtf(const QByteArray &html, int *linked)
{
    if (linked)
        *linked = 0;
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    const QString text = decoder.isValid() ? QString(decoder.decode(html)) : QString::fromUtf8(html);
    return convert(laidOut(pastedPart(text)), linked);
}
