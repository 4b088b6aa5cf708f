#include "htmltortf.h"

#include "platform/richtext/richtextbox.h"

#include <QLatin1StringView>
#include <QTextDocument>

#include <array>
#include <cctype>
#include <memory>
#include <vector>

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

// The text of a piece of the box as the stages read it: every line break as CR LF.
QString textForm(QStringView piece)
{
    QString out;
    out.reserve(piece.size());
    for (const QChar c : piece) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

// The first occurrence of a text at or after a position, kept through the edits so that no part
// of the text is searched again: the stages look from the same place after every tag.
class Finder
{
public:
    Finder(QLatin1StringView pattern, Qt::CaseSensitivity cs) : m_pattern(pattern), m_cs(cs) {}

    qsizetype find(const QString &text, qsizetype from)
    {
        if (from < m_from) {
            m_from = from;
            m_scanned = from;
            m_at = Unknown;
        } else if (from > m_from) {
            m_from = from;
            if (m_scanned < from) {
                m_scanned = from;
                if (m_at >= 0)
                    m_at = Unknown;
            }
        }
        if (m_at == Unknown) {
            m_at = text.indexOf(m_pattern, m_scanned, m_cs);
            m_scanned = m_at >= 0 ? m_at : text.size();
            if (m_at < 0)
                m_at = None;
        }
        return m_at >= 0 ? m_at : -1;
    }

    // The text after `removed` characters at `at` gave way to `inserted` others. An occurrence
    // that did not stand before can only start across the edit's ends.
    void edited(const QString &text, qsizetype at, qsizetype removed, qsizetype inserted)
    {
        const qsizetype length = m_pattern.size();
        const auto shift = [&](qsizetype x) {
            return x >= at + removed ? x + inserted - removed : std::min(x, at);
        };
        const qsizetype windowFrom = std::max<qsizetype>(at - length + 1, 0);
        const qsizetype windowTo = at + inserted; // where a new occurrence may start, exclusive
        m_from = shift(m_from);
        if (m_at == Unknown) {
            if (m_scanned > windowFrom)
                m_scanned = std::max(m_from, windowFrom);
            return;
        }
        if (m_at >= 0) {
            if (m_at + length <= at)
                return; // before the edit, and still the first
            if (m_at < at + removed) {
                m_at = Unknown; // the edit took it: look again from where it may stand
                m_scanned = std::max(m_from, windowFrom);
                return;
            }
            m_at += inserted - removed;
            m_scanned = m_at;
        } else {
            m_scanned = text.size();
        }
        const qsizetype from = std::max(m_from, windowFrom);
        const qsizetype end = std::min<qsizetype>(text.size(), windowTo + length - 1);
        if (from < windowTo && end - from >= length) {
            const qsizetype hit = QStringView(text).sliced(from, end - from).indexOf(m_pattern, 0, m_cs);
            if (hit >= 0 && (m_at == None || from + hit < m_at)) {
                m_at = from + hit;
                m_scanned = m_at;
            }
        }
    }

private:
    static constexpr qsizetype None = -1;
    static constexpr qsizetype Unknown = -2;

    QLatin1StringView m_pattern;
    Qt::CaseSensitivity m_cs;
    // No occurrence starts in [m_from, m_scanned); m_at is the one at m_scanned, None when there
    // is none up to the end, Unknown when the text past m_scanned was not looked at.
    qsizetype m_from = 0;
    qsizetype m_scanned = 0;
    qsizetype m_at = Unknown;
};

// The box and its text through one conversion. The text is kept in step with every edit, with
// positions of the box's document (a line break is one character), and the edits run in one
// edit block of the box: the stages never read the whole text again, nor does an edit lay out
// the paragraph it changes, so a cue converts in time linear in its length.
class Conversion
{
public:
    explicit Conversion(RichTextBox &box) : m_box(box)
    {
        const QTextDocument *doc = box.document();
        m_text = doc->toRawText().left(std::max(doc->characterCount() - 1, 0));
        box.beginEdits();
    }
    ~Conversion() { m_box.endEdits(); }

    RichTextBox &box() { return m_box; }
    const QString &text() const { return m_text; }
    qsizetype find(Finder &finder, qsizetype from) { return finder.find(m_text, from); }

    void select(qsizetype start, qsizetype length)
    {
        m_box.selectDocumentRange(int(start), int(start + length));
    }

    // Replaces a piece through the selection; with holds no line break but CR LF.
    void replace(qsizetype start, qsizetype length, const QString &with)
    {
        select(start, length);
        replaceSelection(start, length, with);
    }
    // The same for the piece selected already.
    void replaceSelection(qsizetype start, qsizetype length, const QString &with)
    {
        m_box.setSelText(with);
        QString inserted = with;
        inserted.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
        start = std::min(start, m_text.size());
        length = std::min(length, m_text.size() - start);
        m_text.replace(start, length, inserted);
        for (Finder *f : m_finders)
            f->edited(m_text, start, length, inserted.size());
    }

    // A finder whose positions follow the edits.
    Finder &finder(QLatin1StringView pattern, Qt::CaseSensitivity cs)
    {
        m_owned.push_back(std::make_unique<Finder>(pattern, cs));
        m_finders.push_back(m_owned.back().get());
        return *m_owned.back();
    }

private:
    RichTextBox &m_box;
    QString m_text;
    std::vector<std::unique_ptr<Finder>> m_owned;
    std::vector<Finder *> m_finders;
};

// Every search of the stages, each from where it looked last.
struct Searches
{
    explicit Searches(Conversion &c)
        : linkSingle(c.finder(QLatin1StringView("<a href='bword://"), Qt::CaseInsensitive)),
          linkDouble(c.finder(QLatin1StringView("<a href=\"bword://"), Qt::CaseInsensitive)),
          linkClose(c.finder(QLatin1StringView(">"), Qt::CaseSensitive)),
          linkEnd(c.finder(QLatin1StringView("</a>"), Qt::CaseInsensitive)),
          style(c.finder(QLatin1StringView("<style"), Qt::CaseInsensitive)),
          styleEnd(c.finder(QLatin1StringView("</style>"), Qt::CaseInsensitive)),
          font(c.finder(QLatin1StringView("<font"), Qt::CaseInsensitive)),
          fontEnd(c.finder(QLatin1StringView("</font>"), Qt::CaseInsensitive)),
          fontClose(c.finder(QLatin1StringView(">"), Qt::CaseSensitive)),
          linkWordEnd(c.finder(QLatin1StringView("^*"), Qt::CaseSensitive))
    {}
    Finder &linkSingle, &linkDouble, &linkClose, &linkEnd, &style, &styleEnd, &font, &fontEnd, &fontClose,
        &linkWordEnd;
};

// Dictionary links: "<a href='bword://word'>text</a>" becomes "*^word^*" for the last stage.
// Nothing before `from` can hold a tag: every tag before it was taken out.
bool linkStage(Conversion &c, Searches &find, qsizetype from)
{
    qsizetype p = c.find(find.linkSingle, from);
    if (p < 0)
        p = c.find(find.linkDouble, from);
    if (p < 0)
        return false;
    const qsizetype g = c.find(find.linkClose, p);
    const qsizetype a = g < 0 ? -1 : c.find(find.linkEnd, g);
    if (g < 0 || a < 0)
        return false;
    // The stage counts a line break as CR LF: one before the ">" starts the piece at its CR and
    // so ends it a character before the end of "</a>".
    const QChar before = c.text().at(g - 1);
    const bool breakBefore = before == QChar::ParagraphSeparator || before == QChar::LineSeparator;
    c.replace(g - 1, a + (breakBefore ? 3 : 4) - (g - 1), QStringLiteral("^*"));
    c.replace(p, 17, QStringLiteral("*^"));
    return true;
}

bool styleStage(Conversion &c, Searches &find, qsizetype from)
{
    const qsizetype start = c.find(find.style, from);
    if (start < 0)
        return false;
    const qsizetype end = c.find(find.styleEnd, start);
    if (end < 0)
        return false;
    c.replace(start, end + 8 - start, QString());
    return true;
}

// A whole font element: its content takes the face and the colour, both tags go.
bool fontStage(Conversion &c, Searches &find, qsizetype from)
{
    const qsizetype p = c.find(find.font, from);
    if (p < 0)
        return false;
    const qsizetype e = c.find(find.fontEnd, p);
    const qsizetype g = c.find(find.fontClose, p);
    if (e < 0 || g < 0 || g > e)
        return false;
    const QString attributes = textForm(QStringView(c.text()).sliced(p + 5, g - p - 5));
    const QString face = GetHtmlAttribute(attributes, QStringLiteral("face"));
    const int color = GetHtmlAttribute(attributes, QStringLiteral("color")).toInt();
    if (e > g + 1) {
        c.select(g + 1, e - g - 1);
        if (!face.isEmpty())
            c.box().setSelFontName(face);
        if (color >= 0)
            c.box().setSelColor(color);
    }
    c.replace(e, 7, QString());
    c.replace(p, g - p + 1, QString());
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

// A list item "<li>" or "<LI>" (these two spellings only) at a position: it waits for the list
// stage, so the tag stage reads it as no tag.
bool isListItemAt(const QString &text, qsizetype at)
{
    if (at < 0 || at + 4 > text.size())
        return false;
    const QStringView four = QStringView(text).sliced(at, 4);
    return four == QLatin1String("<li>") || four == QLatin1String("<LI>");
}

// One tag, the first from `from` on: it changes the format in force and gives way to its
// replacement; the text since the previous tag takes the format that was in force after it.
TagResult tagStage(Conversion &c, TagState &st, qsizetype from, qsizetype *tagAt)
{
    const QString &text = c.text();
    qsizetype s = from;
    for (; s < text.size(); ++s) {
        if (text.at(s) == QLatin1Char('<') && !isListItemAt(text, s))
            break;
    }
    if (s >= text.size())
        return TagResult::NoTag;
    qsizetype e = s + 1;
    for (; e < text.size(); ++e) {
        if (text.at(e) == QLatin1Char('>') && !isListItemAt(text, e - 3))
            break;
    }
    if (e >= text.size()) {
        c.replace(s + 1, text.size() - s - 1, QString());
        return TagResult::Cut;
    }
    *tagAt = s;
    QString tag = textForm(QStringView(text).sliced(s, e - s + 1));
    tag.replace(QLatin1String("<li>"), QLatin1String("*li*"));
    tag.replace(QLatin1String("<LI>"), QLatin1String("*li*"));
    tag = tag.toLower();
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
        const qsizetype colorAt = tag.indexOf(QLatin1String("color"));
        const qsizetype h = tag.indexOf(QLatin1Char('#'), colorAt);
        if (h > colorAt) {
            st.spanColor = true;
            const int value = hexColorAt(tag, h + 1);
            if (value >= 0)
                st.color = value;
        }
    }

    c.select(s, e - s + 1);
    if (st.previousBold)
        c.box().setSelBold(true);
    c.replaceSelection(s, e - s + 1, replacement);

    if (st.previousPosition >= 0 && st.previousPosition < s) {
        c.select(st.previousPosition, s - st.previousPosition);
        if (st.previousColor > 0)
            c.box().setSelColor(st.previousColor);
        if (st.previousBold)
            c.box().setSelBold(true);
        if (st.previousItalic)
            c.box().setSelItalic(true);
    }
    st.previousColor = st.color;
    st.previousBold = st.bold;
    st.previousItalic = st.italic;
    st.previousPosition = s;
    return TagResult::Done;
}

void listStage(Conversion &c)
{
    c.box().setBulletIndent(ListIndentTwips);
    qsizetype from = 0;
    for (;;) {
        const qsizetype l = c.text().indexOf(QLatin1String("<li>"), from, Qt::CaseInsensitive);
        if (l < 0)
            return;
        c.select(l, 4);
        c.box().setSelBullet(true);
        c.box().setSelIndent(ListIndentTwips);
        c.replaceSelection(l, 4, QString());
        from = l + 1;
    }
}

void linkWordStage(Conversion &c, Searches &find)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = c.text().indexOf(QLatin1String("*^"), from);
        if (p < 0)
            return;
        const qsizetype q = c.find(find.linkWordEnd, p + 2);
        if (q >= 0) {
            c.replace(q, 2, QString());
            c.select(p, q - p);
            c.box().setSelBold(true);
            c.box().setSelUnderline(true);
            c.box().setSelColor(Blue);
            c.replace(p, 2, QString());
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
    Conversion c(box);
    Searches find(c);
    TagState state;
    // Every tag before this position has been taken out.
    qsizetype from = 0;
    for (;;) {
        while (linkStage(c, find, from)) {
        }
        while (styleStage(c, find, from)) {
        }
        while (fontStage(c, find, from)) {
        }
        if (tagStage(c, state, from, &from) != TagResult::Done)
            break;
    }
    listStage(c);
    linkWordStage(c, find);
}
