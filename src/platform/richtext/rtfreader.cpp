// The reading of RTF text: its groups and destinations, control symbols and characters in their
// code pages; and the reading into a whole document or at a cursor.
#include "rtfreader.h"

#include "rtfcodepage.h"
#include "rtfreaderparts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// Letters of the right-to-left scripts, whose format RTF gives by \ab, \ai, \af and \afs.
bool isRtlScript(char16_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

// Characters that take the format of the run they stand in (blanks, digits, punctuation).
bool isNeutral(char16_t c)
{
    return (c < 0x80 && !isAsciiLetter(c)) || c == 0xA0 || c == 0x200C || c == 0x200D;
}

} // namespace

namespace RtfParsing {

template <typename Unit> void Parser::parse(const Unit *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && !m_done) {
        const char16_t c = char16_t(p[i]);
        if (top().dest == Dest::Pict && m_skip == 0) {
            // Picture data: hexadecimal digits up to the next control or brace.
            const int v = RtfParsing::hexDigitValue(c);
            if (v >= 0) {
                if (m_nibble < 0) {
                    m_nibble = v;
                } else {
                    m_pict.append(char(m_nibble << 4 | v));
                    m_nibble = -1;
                }
                ++i;
                continue;
            }
        }
        switch (c) {
        case '{':
            ++i;
            openGroup();
            break;
        case '}':
            ++i;
            closeGroup();
            break;
        case '\\':
            ++i;
            if (i < n && isAsciiLetter(char16_t(p[i])))
                controlWord(p, n, i);
            else
                controlSymbol(p, n, i);
            break;
        case '\r':
        case '\n':
            ++i;
            break;
        default:
            if (const qsizetype end = plainRun(p, n, i); end > i) {
                i = end;
                break;
            }
            ++i;
            textUnit(p[i - 1]);
            break;
        }
    }
    finish();
}

// Appends a stretch of plain ASCII text to the current run at once, when nothing about the
// state asks to look at each character; returns where the stretch ends (i when none was taken).
template <typename Unit> qsizetype Parser::plainRun(const Unit *p, qsizetype n, qsizetype i)
{
    if (m_skip > 0 || m_lead || m_fmtDirty || m_hidden || m_pendingBreak || m_assocDiffers ||
        top().dest != Dest::Body || !(m_runKey == m_keyBase))
        return i;
    qsizetype end = i;
    while (end < n) {
        const char16_t c = char16_t(p[end]);
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}')
            break;
        ++end;
    }
    if constexpr (sizeof(Unit) == 1)
        m_run.append(QLatin1StringView(reinterpret_cast<const char *>(p + i), end - i));
    else
        m_run.append(reinterpret_cast<const QChar *>(p + i), end - i);
    return end;
}

template <typename Unit> void Parser::controlWord(const Unit *p, qsizetype n, qsizetype &i)
{
    char name[kMaxWordLength];
    int len = 0;
    while (i < n && isAsciiLetter(char16_t(p[i]))) {
        if (len < kMaxWordLength)
            name[len] = char(p[i]);
        ++len;
        ++i;
    }
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    if (i + 1 < n && p[i] == '-' && isDigit(char16_t(p[i + 1]))) {
        negative = true;
        ++i;
    }
    while (i < n && isDigit(char16_t(p[i]))) {
        hasParam = true;
        if (value < 10'000'000'000LL)
            value = value * 10 + (p[i] - '0');
        ++i;
    }
    if (i < n && p[i] == ' ')
        ++i;
    if (len > kMaxWordLength)
        return;
    value = std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
    if (len == 1 && name[0] == 'u' && hasParam && !m_star) {
        // The most frequent word of non-Latin text, spared the table.
        unicode(int(value));
        return;
    }
    const std::string_view w(name, size_t(len));
    if (w == "bin") {
        // Binary data: so many units taken as they stand.
        const qsizetype count = std::clamp<qint64>(value, 0, n - i);
        if (top().dest == Dest::Pict) {
            for (qsizetype k = 0; k < count; ++k)
                m_pict.append(char(p[i + k]));
        }
        i += count;
        if (m_skip > 0)
            --m_skip;
        return;
    }
    word(w, hasParam, int(value));
}

template <typename Unit> void Parser::controlSymbol(const Unit *p, qsizetype n, qsizetype &i)
{
    if (i >= n)
        return;
    const char16_t c = char16_t(p[i++]);
    switch (c) {
    case '\'': {
        const int hi = i < n ? RtfParsing::hexDigitValue(char16_t(p[i])) : -1;
        const int lo = i + 1 < n ? RtfParsing::hexDigitValue(char16_t(p[i + 1])) : -1;
        if (hi < 0 || lo < 0)
            return;
        i += 2;
        byte(uchar(hi << 4 | lo));
        return;
    }
    case '\\':
    case '{':
    case '}':
        put(c);
        return;
    case '~':
        put(0x00A0);
        return;
    case '_':
        put(0x2011);
        return;
    case '-':
        put(0x00AD);
        return;
    case '*':
        m_star = true;
        return;
    case '\r':
    case '\n':
        word("par", false, 0);
        return;
    default:
        return;
    }
}

template <typename Unit> void Parser::textUnit(Unit c)
{
    if constexpr (sizeof(Unit) == 1) {
        if (uchar(c) >= 0x80) {
            byte(uchar(c));
            return;
        }
    }
    if (c == '\t') {
        put(u'\t');
        return;
    }
    if (char16_t(c) < 0x20)
        return;
    put(char16_t(c));
}

void Parser::openGroup()
{
    m_skip = 0;
    m_star = false;
    if (m_stack.size() > size_t(kMaxDepth)) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
}

void Parser::closeGroup()
{
    m_skip = 0;
    m_star = false;
    if (m_overflow > 0) {
        // A destination begun this deep ends with its group, as it would in a group kept: a
        // picture is finished there, and what follows is no part of it.
        if (m_destOverflow == m_overflow) {
            if (top().dest == Dest::Pict)
                finishPicture();
            top().dest = m_destBefore;
            m_destOverflow = 0;
        }
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 2) {
        // The end of the document: what follows its last brace is no part of it.
        finish();
        m_done = true;
        return;
    }
    const Group closed = m_stack.back();
    m_stack.pop_back();
    const Dest parent = top().dest;
    switch (closed.dest) {
    case Dest::FontTable:
        commitFont();
        break;
    case Dest::ColorTable:
        m_formats.clear();
        break;
    case Dest::Pict:
        if (parent != Dest::Pict)
            finishPicture();
        break;
    case Dest::Pn:
        if (parent != Dest::Pn)
            top().para.pn = closed.para.pn;
        break;
    default:
        break;
    }
    m_fmtDirty = true;
}

void Parser::overflowDest()
{
    if (m_overflow > 0 && m_destOverflow == 0) {
        m_destOverflow = m_overflow;
        m_destBefore = top().dest;
    }
}

bool Parser::destination(Dest dest)
{
    Group &g = top();
    // A skipped group stays skipped, whatever it holds.
    if (g.dest == Dest::Skip)
        return false;
    overflowDest();
    if (dest == Dest::Pict && g.dest != Dest::Body) {
        g.dest = Dest::Skip;
        return false;
    }
    g.dest = dest;
    if (dest == Dest::Pict) {
        m_blip = Blip::None;
        m_pict.clear();
        m_nibble = -1;
        m_picW = m_picH = m_goalW = m_goalH = 0;
        m_scaleX = m_scaleY = 100;
    }
    return true;
}

void Parser::unicode(int param)
{
    if (top().dest == Dest::Skip)
        return;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const qint64 v = param < 0 ? qint64(param) + 65536 : param;
    if (v > 0 && v <= 0x10FFFF)
        put(char32_t(v));
    m_skip = top().uc;
}

int Parser::codePage()
{
    const Group &g = top();
    if (g.dest == Dest::FontTable)
        return m_fontCp ? m_fontCp : m_docCp;
    const int font = g.ch.font < 0 ? m_deff : g.ch.font;
    if (font != m_cpFont) {
        m_cpFont = font;
        const auto it = m_fonts.constFind(font);
        m_cpValue = it != m_fonts.cend() && it->codePage ? it->codePage : m_docCp;
    }
    // Right-to-left text may take its code page from the associated font alone.
    if (m_cpValue == m_docCp && g.ch.afont >= 0) {
        const auto it = m_fonts.constFind(g.ch.afont);
        if (it != m_fonts.cend() && it->codePage)
            return it->codePage;
    }
    return m_cpValue;
}

void Parser::byte(uchar b)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const Dest dest = top().dest;
    if (dest == Dest::Skip || dest == Dest::Pict || dest == Dest::ListTable ||
        dest == Dest::ListOverrideTable || dest == Dest::Pn)
        return;
    const int cp = codePage();
    if (RtfCodePage::isDoubleByte(cp)) {
        if (m_lead) {
            const uchar lead = m_lead;
            m_lead = 0;
            put(RtfCodePage::decodePair(cp, lead, b));
            return;
        }
        if (RtfCodePage::isLeadByte(cp, b)) {
            m_lead = b;
            return;
        }
    }
    put(RtfCodePage::decodeByte(cp, b));
}

void Parser::put(char32_t c)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_lead) {
        // A lead byte without its trail byte.
        m_lead = 0;
        put(U'?');
    }
    switch (top().dest) {
    case Dest::Body:
        if (c > 0xFFFF) {
            bodyChar(QChar::highSurrogate(c));
            bodyChar(QChar::lowSurrogate(c));
        } else {
            bodyChar(char16_t(c));
        }
        return;
    case Dest::FontTable:
        if (c == ';')
            commitFont();
        else if (m_fontId >= 0 && c >= 0x20 && m_fontName.size() < 256)
            m_fontName.append(QChar::fromUcs4(c));
        return;
    case Dest::ColorTable:
        if (c == ';') {
            m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorGiven = false;
        }
        return;
    default:
        return;
    }
}

void Parser::bodyChar(char16_t c)
{
    // Characters Qt takes for structure, and controls, are no text.
    if ((c < 0x20 && c != u'\t') || c == 0x7F || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC)
        return;
    if (m_fmtDirty)
        resolveFormat();
    if (m_hidden)
        return;
    if (m_pendingBreak)
        openPendingBlock();
    const FormatKey *key = &m_keyBase;
    if (m_assocDiffers) {
        if (isRtlScript(c) || (isNeutral(c) && !m_run.isEmpty() && m_runKey == m_keyRtl))
            key = &m_keyRtl;
    }
    if (!(*key == m_runKey)) {
        flushRun();
        m_runKey = *key;
    }
    m_run.append(QChar(c));
}

void Parser::commitFont()
{
    if (m_fontId >= 0 && !m_fontName.isEmpty()) {
        m_fonts.insert(m_fontId, FontEntry{m_fontName.trimmed(), m_fontCp});
        m_formats.clear();
        m_cpFont = INT_MIN;
    }
    m_fontName.clear();
    m_fontId = -1;
}

} // namespace RtfParsing

namespace {

using RtfParsing::Parser;

bool startsWithRtf(const auto *p, qsizetype n)
{
    return n >= 5 && p[0] == '{' && p[1] == '\\' && p[2] == 'r' && p[3] == 't' && p[4] == 'f';
}

// A text of paragraphs and runs only: no pictures (their resources go only with clear()), no
// lists, tables or frames. Emptied through a cursor it is the same as a cleared document.
bool plainDocument(const QTextDocument *doc)
{
    if (doc->blockCount() > 64 || !doc->rootFrame()->childFrames().isEmpty())
        return false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.textList())
            return false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return false;
        }
    }
    return true;
}

template <typename Unit>
void readInto(const Unit *p, qsizetype n, QTextDocument *doc, auto plainText,
              const std::function<void()> &finish = {})
{
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // A plain text is emptied inside the edit block of the new one: the text is laid out once,
    // not once empty and again filled.
    const bool plain = plainDocument(doc);
    if (!plain)
        doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    if (plain) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
        cursor.setCharFormat(QTextCharFormat());
    }
    if (startsWithRtf(p, n)) {
        Parser parser(cursor, Parser::Mode::Replace);
        parser.parse(p, n);
    } else {
        RtfReader::insertPlain(cursor, plainText());
    }
    if (finish)
        finish();
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
}

template <typename Unit> void insertInto(const Unit *p, qsizetype n, QTextCursor &cursor, auto plainText)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (startsWithRtf(p, n)) {
        Parser parser(cursor, Parser::Mode::Insert);
        parser.parse(p, n);
    } else {
        RtfReader::insertPlain(cursor, plainText());
    }
    cursor.endEditBlock();
}

} // namespace

bool RtfReader::isRtf(QStringView text)
{
    return startsWithRtf(text.utf16(), text.size());
}

bool RtfReader::isRtf(QByteArrayView data)
{
    return startsWithRtf(data.data(), data.size());
}

void RtfReader::read(QStringView rtf, QTextDocument *doc, const std::function<void()> &finish)
{
    readInto(
        rtf.utf16(), rtf.size(), doc, [rtf] { return rtf.toString(); }, finish);
}

void RtfReader::read(QByteArrayView rtf, QTextDocument *doc)
{
    readInto(reinterpret_cast<const uchar *>(rtf.data()), rtf.size(), doc,
             [rtf] { return QString::fromUtf8(rtf); });
}

void RtfReader::insert(QStringView rtf, QTextCursor &cursor)
{
    insertInto(rtf.utf16(), rtf.size(), cursor, [rtf] { return rtf.toString(); });
}

void RtfReader::insert(QByteArrayView rtf, QTextCursor &cursor)
{
    insertInto(reinterpret_cast<const uchar *>(rtf.data()), rtf.size(), cursor,
               [rtf] { return QString::fromUtf8(rtf); });
}

void RtfReader::insertPlain(QTextCursor &cursor, const QString &text)
{
    insertPlain(cursor, text, cursor.charFormat());
}

void RtfReader::insertPlain(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == '\r') {
            plain.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == '\n' || c == '\t' ||
                   (c >= 0x20 && c != 0x7F && c != 0x2029 && c != 0xFDD0 && c != 0xFDD1 &&
                    c != QChar::ObjectReplacementCharacter)) {
            // Controls, and characters Qt would take for paragraphs, frames or objects, are no text.
            plain.append(QChar(c));
        }
    }
    cursor.insertText(plain, format);
}
