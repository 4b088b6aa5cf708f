#include "pastedhtml.h"

#include "richtextbox.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

PastedHtml::Formatter &formatter()
{
    static PastedHtml::Formatter f;
    return f;
}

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

// Every character reference in the box becomes its character, keeping the format it stands in.
void decodeReferences(RichTextBox &box)
{
    QTextDocument *doc = box.document();
    const QString text = doc->toRawText();
    struct Reference
    {
        qsizetype at;
        qsizetype length;
        QString character;
    };
    std::vector<Reference> references;
    constexpr qsizetype LongestName = 10;
    for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0; i = text.indexOf(QLatin1Char('&'), i + 1)) {
        qsizetype end = i + 1;
        while (end < text.size() && end - i <= LongestName && text.at(end) != QLatin1Char(';') &&
               text.at(end) != QLatin1Char('&'))
            ++end;
        if (end >= text.size() || text.at(end) != QLatin1Char(';'))
            continue;
        const QString character = referenced(QStringView(text).sliced(i + 1, end - i - 1));
        if (!character.isEmpty())
            references.push_back({i, end - i + 1, character});
    }
    // From the last on, so that the positions before each still hold.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (auto r = references.rbegin(); r != references.rend(); ++r) {
        cursor.setPosition(int(r->at));
        cursor.setPosition(int(r->at + r->length), QTextCursor::KeepAnchor);
        cursor.insertText(r->character);
    }
    cursor.endEditBlock();
}

} // namespace

void PastedHtml::setFormatter(Formatter f)
{
    formatter() = std::move(f);
}

bool PastedHtml::hasFormatter()
{
    return bool(formatter());
}

QString PastedHtml::toRtf(const QByteArray &html)
{
    if (!formatter())
        return QString();
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    const QString text = decoder.isValid() ? QString(decoder.decode(html)) : QString::fromUtf8(html);
    RichTextBox box;
    box.setText(laidOut(pastedPart(text)));
    formatter()(box);
    decodeReferences(box);
    // Its text without the paragraph end that closes every document.
    box.setSelStart(0);
    box.setSelLength(int(box.Text().size()));
    return box.SelRTF();
}
