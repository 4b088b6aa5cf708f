#include "htmltortf.h"

#include "platform/richtextbox.h"

#include <QLatin1StringView>
#include <array>
#include <cctype>

namespace {

constexpr int Blue = 255 * 65536;
constexpr int ListIndentTwips = 240;

struct NamedColor
{
    QLatin1StringView name;
    int value;
};

constexpr int rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// In this order: where a tag names several, the last one listed wins.
const std::array<NamedColor, 16> NamedColors{{
    {QLatin1StringView("green"), rgb(0, 128, 0)},
    {QLatin1StringView("yellow"), rgb(255, 255, 0)},
    {QLatin1StringView("white"), rgb(255, 255, 255)},
    {QLatin1StringView("teal"), rgb(0, 128, 128)},
    {QLatin1StringView("silver"), rgb(192, 192, 192)},
    {QLatin1StringView("purple"), rgb(128, 0, 128)},
    {QLatin1StringView("olive"), rgb(128, 128, 0)},
    {QLatin1StringView("navy"), rgb(0, 0, 128)},
    {QLatin1StringView("maroon"), rgb(128, 0, 0)},
    {QLatin1StringView("lime"), rgb(0, 255, 0)},
    {QLatin1StringView("gray"), rgb(128, 128, 128)},
    {QLatin1StringView("fuchsia"), rgb(255, 0, 255)},
    {QLatin1StringView("aqua"), rgb(0, 255, 255)},
    {QLatin1StringView("red"), rgb(255, 0, 0)},
    {QLatin1StringView("black"), rgb(0, 0, 0)},
    {QLatin1StringView("blue"), rgb(0, 0, 255)},
}};

// The last listed colour name that occurs after the text's first character; -1 for none.
int namedColorIn(const QString &text)
{
    int color = -1;
    for (const NamedColor &c : NamedColors)
        if (text.indexOf(c.name, 1, Qt::CaseInsensitive) > 0)
            color = c.value;
    return color;
}

// "rrggbb" at pos as a colour value; -1 when those six characters are not hexadecimal.
int hexColorAt(const QString &text, qsizetype pos)
{
    if (pos < 0 || pos + 6 > text.size())
        return -1;
    int rrggbb = 0;
    for (qsizetype i = pos; i < pos + 6; ++i) {
        const int digit = QStringView(text).mid(i, 1).toInt(nullptr, 16);
        if (!isxdigit(text.at(i).toLatin1()))
            return -1;
        rrggbb = rrggbb * 16 + digit;
    }
    return rgb((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

void select(RichTextBox &box, qsizetype start, qsizetype length)
{
    box.setSelStart(int(start));
    box.setSelLength(int(length));
}

void replace(RichTextBox &box, qsizetype start, qsizetype length, const QString &with)
{
    select(box, start, length);
    box.setSelText(with);
}

// Dictionary links: "<a href='bword://word'>text</a>" becomes "*^word^*" for the last stage.
bool linkStage(RichTextBox &box)
{
    const QString text = box.Text();
    qsizetype p = text.indexOf(QLatin1String("<a href='bword://"), 0, Qt::CaseInsensitive);
    if (p < 0)
        p = text.indexOf(QLatin1String("<a href=\"bword://"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return false;
    const qsizetype g = text.indexOf(QLatin1Char('>'), p);
    const qsizetype a = g < 0 ? -1 : text.indexOf(QLatin1String("</a>"), g, Qt::CaseInsensitive);
    if (g < 0 || a < 0)
        return false;
    replace(box, g - 1, a + 4 - (g - 1), QStringLiteral("^*"));
    replace(box, p, 17, QStringLiteral("*^"));
    return true;
}

bool styleStage(RichTextBox &box)
{
    const QString text = box.Text();
    const qsizetype start = text.indexOf(QLatin1String("<style"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return false;
    const qsizetype end = text.indexOf(QLatin1String("</style>"), start, Qt::CaseInsensitive);
    if (end < 0)
        return false;
    replace(box, start, end + 8 - start, QString());
    return true;
}

// A whole font element: its content takes the face and the colour, both tags go.
bool fontStage(RichTextBox &box)
{
    const QString text = box.Text();
    const qsizetype p = text.indexOf(QLatin1String("<font"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return false;
    const qsizetype e = text.indexOf(QLatin1String("</font>"), p, Qt::CaseInsensitive);
    const qsizetype g = text.indexOf(QLatin1Char('>'), p);
    if (e < 0 || g < 0 || g > e)
        return false;
    const QString attributes = text.mid(p + 5, g - p - 5);
    const QString face = GetHtmlAttribute(attributes, QStringLiteral("face"));
    const int color = GetHtmlAttribute(attributes, QStringLiteral("color")).toInt();
    if (e > g + 1) {
        select(box, g + 1, e - g - 1);
        if (!face.isEmpty())
            box.setSelFontName(face);
        if (color >= 0)
            box.setSelColor(color);
    }
    replace(box, e, 7, QString());
    replace(box, p, g - p + 1, QString());
    return true;
}

struct TagState
{
    bool italic = false;
    bool bold = false;
    int color = 0; // 0: none (black is never applied)
    bool fontColor = false;
    bool spanColor = false;
    bool spanBold = false;
    qsizetype previousPosition = -1;
    bool previousItalic = false;
    bool previousBold = false;
    int previousColor = 0;
};

enum class TagResult { Done, NoTag, Cut };

// One tag: it changes the format in force and gives way to its replacement; the text since the
// previous tag takes the format that was in force after it.
TagResult tagStage(RichTextBox &box, TagState &st)
{
    QString text = box.Text();
    // List items wait for the list stage.
    text.replace(QLatin1String("<li>"), QLatin1String("*li*"));
    text.replace(QLatin1String("<LI>"), QLatin1String("*li*"));
    const qsizetype s = text.indexOf(QLatin1Char('<'));
    if (s < 0)
        return TagResult::NoTag;
    const qsizetype e = text.indexOf(QLatin1Char('>'), s);
    if (e < 0) {
        replace(box, s + 1, text.size() - s - 1, QString());
        return TagResult::Cut;
    }
    const QString tag = text.mid(s, e - s + 1).toLower();
    const QString key = RemoveSpaces(tag.trimmed());

    QString replacement;
    if (key == QLatin1String("<i>")) {
        st.italic = true;
    } else if (key == QLatin1String("<b>")) {
        st.bold = true;
    } else if (key == QLatin1String("</i>")) {
        st.italic = false;
    } else if (key == QLatin1String("</b>")) {
        st.bold = false;
    } else if (key == QLatin1String("</font>")) {
        if (st.fontColor) {
            st.color = 0;
            st.fontColor = false;
        }
    } else if (key == QLatin1String("</span>")) {
        if (st.spanColor) {
            st.color = 0;
            st.spanColor = false;
        }
        if (st.spanBold) {
            st.bold = false;
            st.spanBold = false;
        }
    } else if (key == QLatin1String("<br>") || key == QLatin1String("</br>") ||
               key == QLatin1String("</p>") || key == QLatin1String("</li>") ||
               key == QLatin1String("<ol>") || key == QLatin1String("</ol>") ||
               key == QLatin1String("</tr>")) {
        replacement = QStringLiteral("\r\n");
    } else if (key == QLatin1String("</td>")) {
        replacement = QStringLiteral("\t");
    }

    if (tag.contains(QLatin1String("font")) && tag.contains(QLatin1String("color="))) {
        const int named = namedColorIn(tag);
        if (named >= 0)
            st.color = named;
        const int value = GetHtmlAttribute(tag, QStringLiteral("color")).toInt();
        if (value >= 0)
            st.color = value;
        st.fontColor = true;
    }
    if (tag.contains(QLatin1String("span")) && tag.contains(QLatin1String("bold"))) {
        st.spanBold = true;
        st.bold = true;
    }
    if (tag.contains(QLatin1String("span")) && tag.contains(QLatin1String("color"))) {
        const qsizetype c = tag.indexOf(QLatin1String("color"));
        const qsizetype h = tag.indexOf(QLatin1Char('#'), c);
        if (h > c) {
            st.spanColor = true;
            const int value = hexColorAt(tag, h + 1);
            if (value >= 0)
                st.color = value;
        }
    }

    select(box, s, e - s + 1);
    if (st.previousBold)
        box.setSelBold(true);
    box.setSelText(replacement);

    if (st.previousPosition >= 0 && st.previousPosition < s) {
        select(box, st.previousPosition, s - st.previousPosition);
        if (st.previousColor > 0)
            box.setSelColor(st.previousColor);
        if (st.previousBold)
            box.setSelBold(true);
        if (st.previousItalic)
            box.setSelItalic(true);
    }
    st.previousColor = st.color;
    st.previousBold = st.bold;
    st.previousItalic = st.italic;
    st.previousPosition = s;
    return TagResult::Done;
}

void listStage(RichTextBox &box)
{
    box.setBulletIndent(ListIndentTwips);
    qsizetype from = 0;
    for (;;) {
        const qsizetype l = box.Text().indexOf(QLatin1String("<li>"), from, Qt::CaseInsensitive);
        if (l < 0)
            return;
        select(box, l, 4);
        box.setSelBullet(true);
        box.setSelIndent(ListIndentTwips);
        box.setSelText(QString());
        from = l + 1;
    }
}

void linkWordStage(RichTextBox &box)
{
    qsizetype from = 0;
    for (;;) {
        const QString text = box.Text();
        const qsizetype p = text.indexOf(QLatin1String("*^"), from);
        if (p < 0)
            return;
        const qsizetype q = text.indexOf(QLatin1String("^*"), p + 2);
        if (q >= 0) {
            replace(box, q, 2, QString());
            select(box, p, q - p);
            box.setSelBold(true);
            box.setSelUnderline(true);
            box.setSelColor(Blue);
            replace(box, p, 2, QString());
        }
        from = p + 1;
    }
}

} // namespace

QString RemoveSpaces(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString GetHtmlAttribute(const QString &tag, const QString &name)
{
    QString value;
    const qsizetype at = tag.indexOf(name + QLatin1Char('='), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        qsizetype pos = at + name.size() + 1;
        while (pos < tag.size() && tag.at(pos) == QLatin1Char(' '))
            ++pos;
        const QChar first = pos < tag.size() ? tag.at(pos) : QChar();
        if (first == QLatin1Char('"') || first == QLatin1Char('\'')) {
            const qsizetype close = tag.indexOf(first, pos + 1);
            if (close > pos)
                value = tag.mid(pos + 1, close - pos - 1);
        } else {
            qsizetype end = pos;
            while (end < tag.size() && tag.at(end) != QLatin1Char(' ') && tag.at(end) != QLatin1Char('>'))
                ++end;
            value = tag.mid(pos, end - pos);
        }
    }
    if (name != QLatin1String("color"))
        return value;
    int color = -1;
    if (value.startsWith(QLatin1Char('#')))
        color = hexColorAt(value, 1);
    else if (!value.isEmpty())
        color = namedColorIn(QLatin1Char(' ') + value);
    return QString::number(color);
}

void HtmlToRtf(RichTextBox &box)
{
    TagState state;
    for (;;) {
        while (linkStage(box)) {
        }
        while (styleStage(box)) {
        }
        while (fontStage(box)) {
        }
        if (tagStage(box, state) != TagResult::Done)
            break;
    }
    listStage(box);
    linkWordStage(box);
}
