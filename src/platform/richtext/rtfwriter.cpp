#include "rtfwriter.h"

#include "platform/pictures/picture.h"
#include "platform/widgets/windowutils.h"
#include "richtextformat.h"
#include "rtfreader.h"
#include "textpicture.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <cmath>

namespace {

struct WriterState
{
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fg = 0;     // colour table index, 0 automatic
    int bg = 0;     // 0 none
    int valign = 0; // 0 normal, 1 superscript, 2 subscript
};

class Writer
{
public:
    explicit Writer(const QTextDocument *doc) : m_doc(doc), m_docFont(doc->defaultFont())
    {
        m_body.reserve(doc->characterCount() * 2 + 256);
        fontIndex(m_docFont.family());
    }

    QString write(int from, int to, bool whole);

private:
    void paragraphStart(const QTextBlock &block);
    void charState(const QTextCharFormat &format, int formatIndex);
    void text(QStringView text);
    void picture(const QTextImageFormat &format);
    void word(QLatin1StringView w);
    void word(QLatin1StringView w, int n);
    void unicode(char16_t c);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    WriterState resolve(const QTextCharFormat &format);

    const QTextDocument *m_doc;
    QFont m_docFont;
    QString m_body;
    bool m_pendingSpace = false;
    WriterState m_cur;
    QHash<int, WriterState> m_resolved; // by format index
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
};

int formatNumber(char *buf, int n)
{
    char digits[12];
    int len = 0;
    unsigned v = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        digits[len++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    int out = 0;
    if (n < 0)
        buf[out++] = '-';
    while (len)
        buf[out++] = digits[--len];
    return out;
}

void appendNumber(QString &out, int n)
{
    char buf[16];
    out.append(QLatin1StringView(buf, formatNumber(buf, n)));
}

void Writer::word(QLatin1StringView w)
{
    m_body.append(QLatin1Char('\\'));
    m_body.append(w);
    m_pendingSpace = true;
}

void Writer::word(QLatin1StringView w, int n)
{
    m_body.append(QLatin1Char('\\'));
    m_body.append(w);
    appendNumber(m_body, n);
    m_pendingSpace = true;
}

void Writer::unicode(char16_t c)
{
    // RTF numbers are signed 16-bit.
    char buf[16] = {'\\', 'u'};
    int len = 2 + formatNumber(buf + 2, c > 32767 ? int(c) - 65536 : int(c));
    buf[len++] = '?';
    m_body.append(QLatin1StringView(buf, len));
    m_pendingSpace = false;
}

int Writer::fontIndex(const QString &family)
{
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.cend())
        return *it;
    const int i = int(m_fonts.size());
    m_fonts.append(family);
    m_fontIndex.insert(family, i);
    return i;
}

int Writer::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.cend())
        return *it;
    m_colors.append(rgb);
    const int i = int(m_colors.size()); // index 0 is the automatic colour
    m_colorIndex.insert(rgb, i);
    return i;
}

WriterState Writer::resolve(const QTextCharFormat &format)
{
    const QFont font = RichTextFormat::effectiveFont(format, m_docFont);
    WriterState s;
    s.font = fontIndex(font.family());
    s.halfPoints = std::max(1, int(std::lround(RichTextFormat::pointSize(font) * 2)));
    s.bold = font.bold();
    s.italic = font.italic();
    s.underline = font.underline();
    s.strike = font.strikeOut();
    const QBrush fg = format.foreground();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && fg.style() != Qt::NoBrush)
        s.fg = colorIndex(fg.color());
    const QBrush bg = format.background();
    if (format.hasProperty(QTextFormat::BackgroundBrush) && bg.style() != Qt::NoBrush)
        s.bg = colorIndex(bg.color());
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        s.valign = 1;
        break;
    case QTextCharFormat::AlignSubScript:
        s.valign = 2;
        break;
    default:
        break;
    }
    return s;
}

void Writer::charState(const QTextCharFormat &format, int formatIndex)
{
    auto it = m_resolved.constFind(formatIndex);
    if (it == m_resolved.cend())
        it = m_resolved.insert(formatIndex, resolve(format));
    const WriterState &s = *it;
    if (s.font != m_cur.font)
        word(QLatin1StringView("f"), s.font);
    if (s.halfPoints != m_cur.halfPoints)
        word(QLatin1StringView("fs"), s.halfPoints);
    if (s.bold != m_cur.bold)
        word(QLatin1StringView(s.bold ? "b" : "b0"));
    if (s.italic != m_cur.italic)
        word(QLatin1StringView(s.italic ? "i" : "i0"));
    if (s.underline != m_cur.underline)
        word(QLatin1StringView(s.underline ? "ul" : "ulnone"));
    if (s.strike != m_cur.strike)
        word(QLatin1StringView(s.strike ? "strike" : "strike0"));
    if (s.fg != m_cur.fg)
        word(QLatin1StringView("cf"), s.fg);
    if (s.bg != m_cur.bg)
        word(QLatin1StringView("highlight"), s.bg);
    if (s.valign != m_cur.valign)
        word(QLatin1StringView(s.valign == 1 ? "super" : s.valign == 2 ? "sub" : "nosupersub"));
    m_cur = s;
}

void Writer::text(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Plain ASCII goes out in one piece.
        qsizetype end = i;
        while (end < n) {
            const char16_t c = text[end].unicode();
            if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}')
                break;
            ++end;
        }
        if (end > i) {
            if (m_pendingSpace) {
                m_body.append(QLatin1Char(' '));
                m_pendingSpace = false;
            }
            m_body.append(text.mid(i, end - i));
            i = end;
            continue;
        }
        const char16_t c = text[i++].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            m_body.append(QLatin1Char('\\'));
            m_body.append(QChar(c));
            m_pendingSpace = false;
        } else if (c == '\t') {
            word(QLatin1StringView("tab"));
        } else if (c == 0x2028) {
            word(QLatin1StringView("line"));
        } else if (c == 0xA0) {
            m_body.append(QLatin1String("\\~"));
            m_pendingSpace = false;
        } else if (c < 0x20 || c == 0x7F || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 ||
                   c == QChar::ObjectReplacementCharacter) {
            // Structure and controls are no text.
        } else {
            unicode(c);
        }
    }
}

void Writer::picture(const QTextImageFormat &format)
{
    // The picture as it is stored, never the copy made for the screen: a PNG or a JPEG as it came.
    QByteArray bytes = TextPicture::stored(m_doc, format.name());
    QSize size = PictureClaimOf(bytes).size;
    const bool jpeg = bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
    if (bytes.isEmpty()) {
        // A picture put into the document by other means than ours.
        QImage image;
        const QVariant res = m_doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
        if (res.userType() == QMetaType::QImage)
            image = res.value<QImage>();
        else if (res.userType() == QMetaType::QPixmap)
            image = res.value<QPixmap>().toImage();
        else if (res.userType() == QMetaType::QByteArray)
            image.loadFromData(res.toByteArray());
        if (image.isNull())
            return;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        size = image.size();
    } else if (size.isEmpty()) {
        // One whose header tells no size keeps its bytes all the same.
        size = QSize(qRound(format.width()), qRound(format.height()));
    }
    const double w = format.width() > 0 ? format.width() : size.width();
    const double h = format.height() > 0 ? format.height() : size.height();
    m_body.append(QLatin1String(jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip"));
    word(QLatin1StringView("picw"), size.width());
    word(QLatin1StringView("pich"), size.height());
    word(QLatin1StringView("picwgoal"), roundedTwips(w));
    word(QLatin1StringView("pichgoal"), roundedTwips(h));
    static const char hex[] = "0123456789abcdef";
    QByteArray digits(bytes.size() * 2 + bytes.size() / 64 + 2, Qt::Uninitialized);
    char *d = digits.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0)
            *d++ = '\n';
        const uchar b = uchar(bytes[i]);
        *d++ = hex[b >> 4];
        *d++ = hex[b & 15];
    }
    digits.truncate(d - digits.data());
    m_body.append(QLatin1StringView(digits));
    m_body.append(QLatin1Char('}'));
    m_pendingSpace = false;
}

void Writer::paragraphStart(const QTextBlock &block)
{
    const QTextBlockFormat bf = block.blockFormat();
    word(QLatin1StringView("pard"));
    word(QLatin1StringView(RichTextFormat::direction(block) == Qt::RightToLeft ? "rtlpar" : "ltrpar"));
    static const char *const align[] = {"ql", "qr", "qc", "qj"};
    word(QLatin1StringView(align[RichTextFormat::alignment(block)]));
    const QTextList *list = block.textList();
    const int li = roundedTwips(bf.leftMargin());
    const int ri = roundedTwips(bf.rightMargin());
    const QVariant listFi = bf.property(RtfReader::ListFirstIndentProperty);
    const int fi = roundedTwips(list && listFi.isValid() ? listFi.toDouble() : bf.textIndent());
    if (fi)
        word(QLatin1StringView("fi"), fi);
    if (li)
        word(QLatin1StringView("li"), li);
    if (ri)
        word(QLatin1StringView("ri"), ri);
    if (!list)
        return;
    const QTextListFormat::Style style = list->format().style();
    const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                        style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
    // The marker as text for readers that know no lists, then the list itself.
    m_body.append(QLatin1String("{\\pntext "));
    if (bullet) {
        m_body.append(QLatin1String("\\'95"));
    } else {
        m_pendingSpace = false;
        text(list->itemText(block));
    }
    m_body.append(QLatin1String("\\tab}{\\*\\pn"));
    if (bullet) {
        m_body.append(QLatin1String("\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}"));
    } else {
        m_body.append(QLatin1String("\\pnlvlbody"));
        switch (style) {
        case QTextListFormat::ListUpperAlpha:
            m_body.append(QLatin1String("\\pnucltr"));
            break;
        case QTextListFormat::ListLowerAlpha:
            m_body.append(QLatin1String("\\pnlcltr"));
            break;
        case QTextListFormat::ListUpperRoman:
            m_body.append(QLatin1String("\\pnucrm"));
            break;
        case QTextListFormat::ListLowerRoman:
            m_body.append(QLatin1String("\\pnlcrm"));
            break;
        default:
            m_body.append(QLatin1String("\\pndec"));
            break;
        }
        m_body.append(QLatin1String("\\pnindent0\\pnstart1{\\pntxta .}}"));
    }
    m_pendingSpace = false;
}

QString Writer::write(int from, int to, bool whole)
{
    for (QTextBlock b = m_doc->findBlock(from); b.isValid(); b = b.next()) {
        const int start = b.position();
        const int end = start + b.length() - 1; // the paragraph end
        if (start > to || (start == to && !whole && to > from))
            break;
        paragraphStart(b);
        bool empty = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = std::max(frag.position(), from);
            const int fe = std::min(frag.position() + frag.length(), to);
            if (fs >= fe)
                continue;
            const QTextCharFormat format = frag.charFormat();
            const QString fragText = frag.text();
            QStringView piece = QStringView(fragText).mid(fs - frag.position(), fe - fs);
            // A shown text's line breaks for its layout alone are no text (text put in after one
            // takes its format, and is).
            QString kept;
            if (format.hasProperty(TextPicture::LayoutBreakProperty)) {
                kept = piece.toString().remove(QChar::LineSeparator);
                if (kept.isEmpty())
                    continue;
                piece = kept;
            }
            empty = false;
            charState(format, frag.charFormatIndex());
            if (format.isImageFormat())
                picture(format.toImageFormat());
            else
                text(piece);
        }
        if (empty)
            charState(b.charFormat(), b.charFormatIndex());
        if (whole || end < to) {
            m_body.append(QLatin1String("\\par\n"));
            m_pendingSpace = false;
        }
        if (end >= to)
            break;
    }

    QString out;
    out.reserve(m_body.size() + 256);
    out.append(QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl"));
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out.append(QLatin1String("{\\f"));
        appendNumber(out, int(i));
        out.append(QLatin1String("\\fnil\\fcharset0 "));
        for (const QChar qc : m_fonts.at(i)) {
            const char16_t c = qc.unicode();
            if (c == ';' || c < 0x20)
                continue;
            if (c >= 0x7F) {
                out.append(QLatin1String("\\u"));
                appendNumber(out, c > 32767 ? int(c) - 65536 : int(c));
                out.append(QLatin1Char('?'));
                continue;
            }
            if (c == '\\' || c == '{' || c == '}')
                out.append(QLatin1Char('\\'));
            out.append(qc);
        }
        out.append(QLatin1String(";}"));
    }
    out.append(QLatin1Char('}'));
    if (!m_colors.isEmpty()) {
        out.append(QLatin1String("{\\colortbl ;"));
        for (const QRgb c : std::as_const(m_colors)) {
            out.append(QLatin1String("\\red"));
            appendNumber(out, qRed(c));
            out.append(QLatin1String("\\green"));
            appendNumber(out, qGreen(c));
            out.append(QLatin1String("\\blue"));
            appendNumber(out, qBlue(c));
            out.append(QLatin1Char(';'));
        }
        out.append(QLatin1Char('}'));
    }
    out.append(QLatin1String("\n\\viewkind4\\uc1\n"));
    out.append(m_body);
    out.append(QLatin1String("}\n"));
    return out;
}

} // namespace

QString RtfWriter::write(const QTextDocument *doc)
{
    return Writer(doc).write(0, doc->characterCount() - 1, true);
}

QString RtfWriter::write(const QTextDocument *doc, int from, int to)
{
    const int last = doc->characterCount() - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);
    return Writer(doc).write(from, to, false);
}
