#include "srtfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

QString SrtFile::decode(const QByteArray &bytes)
{
    const auto starts = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : mark)
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        return true;
    };
    if (starts({0xFF, 0xFE}))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (starts({0xFE, 0xFF}))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (starts({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

bool SrtFile::endsInsideCharacter(QByteArrayView head, QByteArrayView tail, qint64 size)
{
    if (tail.isEmpty())
        return false;
    const auto byte = [&](qsizetype fromEnd) {
        return static_cast<unsigned char>(tail[tail.size() - fromEnd]);
    };
    const bool little = head.startsWith("\xFF\xFE");
    if (little || head.startsWith("\xFE\xFF")) {
        if (size % 2 != 0)
            return true;
        if (tail.size() < 2)
            return false;
        const unsigned char high = little ? byte(1) : byte(2);
        return high >= 0xD8 && high <= 0xDB; // the first unit of a surrogate pair
    }
    // UTF-8: the last lead byte, and whether the bytes after it complete its sequence.
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, tail.size()); ++back) {
        const unsigned char b = byte(back);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return b >= 0xC0 && b < 0xF8 && length > back;
    }
    return false;
}

namespace {

bool isTimeLine(const QString &line)
{
    return line.contains(QLatin1String("-->"));
}

bool isNumberLine(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

// Cuts cues out of a subtitle text handed over line by line, so that a file need not be held
// whole: a time line, then its text lines up to the next cue's number and time line. A blank line
// inside a cue's text does not end it (lines after it are still the cue's, as the word search of
// the library counts them); blank lines at the end of a cue are no part of it.
class CueCutter
{
public:
    // False once the cue table is full: nothing further is needed.
    bool line(const QString &line)
    {
        if (!m_inCue) {
            if (isTimeLine(line))
                start(line, m_afterNumber);
            else
                m_afterNumber = isNumberLine(line);
            return !full();
        }
        const bool blank = line.trimmed().isEmpty();
        if (blank && m_textLines.isEmpty()) {
            // Blank lines before the first text line are breaks the text begins with.
            m_leadingBreaks = std::min(m_leadingBreaks + 1, SrtFile::MaxCueChars / 2 + 1);
        } else if (isTimeLine(line)) {
            // The next cue's number stands right before its time line. In a file whose cues carry
            // no numbers a line of digits is text ("1984"), unless a blank line parts it from the
            // text above.
            const bool nextNumbered = isNumberLine(m_lastLine) && (m_numbered || m_lastAfterBlank);
            if (nextNumbered && m_lastKept)
                m_textLines.removeLast();
            finish();
            start(line, nextNumbered);
            return !full();
        } else {
            // What lies beyond the longest text a cue keeps is not held.
            m_lastKept = m_textChars <= SrtFile::MaxCueChars;
            if (m_lastKept) {
                m_textLines << line;
                m_textChars += line.size() + 2;
            }
            m_lastAfterBlank = m_lastBlank;
            m_lastLine = line;
        }
        m_lastBlank = blank;
        return !full();
    }

    // cutShort: the text stopped inside its last cue (a bound, a cut character), which is then
    // left out.
    QList<SrtChunk> end(bool cutShort = false)
    {
        if (!cutShort)
            finish();
        return std::move(m_chunks);
    }

private:
    bool full() const { return m_chunks.size() >= SrtFile::MaxChunks; }

    void start(const QString &timeLine, bool numbered)
    {
        m_inCue = true;
        m_numbered = numbered;
        m_timeLine = timeLine;
        m_textLines.clear();
        m_textChars = 0;
        m_leadingBreaks = 0;
        m_lastLine.clear();
        m_lastKept = m_lastBlank = m_lastAfterBlank = false;
    }

    void finish()
    {
        if (!m_inCue || full())
            return;
        m_inCue = false;
        while (!m_textLines.isEmpty() && m_textLines.last().trimmed().isEmpty())
            m_textLines.removeLast();
        const qsizetype arrow = m_timeLine.indexOf(QLatin1String("-->"));
        SrtChunk chunk;
        if (m_textLines.isEmpty() || !SrtFile::readTime(m_timeLine.left(arrow), &chunk.StartTime) ||
            !SrtFile::readTime(m_timeLine.mid(arrow + 3), &chunk.EndTime))
            return;
        chunk.EndTime += 1;
        // The second and third lines are joined only below a first line of text: a text that
        // begins with a line break keeps every break.
        if (m_leadingBreaks == 0 && m_textLines.size() >= 3) {
            m_textLines[1] += QLatin1Char(' ') + m_textLines.at(2);
            m_textLines.removeAt(2);
        }
        chunk.Text =
            QStringLiteral("\r\n").repeated(m_leadingBreaks) + m_textLines.join(QLatin1String("\r\n"));
        if (chunk.Text.size() > SrtFile::MaxCueChars)
            chunk.Text.truncate(chunk.Text.at(SrtFile::MaxCueChars).isLowSurrogate()
                                    ? SrtFile::MaxCueChars - 1
                                    : SrtFile::MaxCueChars);
        m_chunks << chunk;
    }

    bool m_inCue = false;
    bool m_numbered = false;    // the cue at hand came after a number line
    bool m_afterNumber = false; // outside a cue: the last line was a number
    QString m_timeLine;
    QStringList m_textLines;
    qsizetype m_textChars = 0;
    int m_leadingBreaks = 0; // blank lines between the time line and the first text line
    QString m_lastLine;      // the cue's last line after its first text line
    bool m_lastKept = false; // ... is the last of m_textLines
    bool m_lastBlank = false;
    bool m_lastAfterBlank = false; // ... came right after a blank line
    QList<SrtChunk> m_chunks;
};

// Splits text that arrives in pieces into lines ended by CR LF, LF or CR; a CR LF split
// between two pieces is still one line end.
class LineSplitter
{
public:
    // Hands each whole line to take until it returns false; false then.
    template <typename Take> bool feed(QStringView text, Take take)
    {
        qsizetype from = 0;
        if (m_afterCr && !text.isEmpty()) {
            m_afterCr = false;
            if (text.front() == QLatin1Char('\n'))
                from = 1;
        }
        for (qsizetype i = from; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                continue;
            m_line += text.sliced(from, i - from);
            const bool more = take(std::exchange(m_line, QString()));
            if (c == QLatin1Char('\r')) {
                if (i + 1 < text.size()) {
                    if (text[i + 1] == QLatin1Char('\n'))
                        ++i;
                } else {
                    m_afterCr = true;
                }
            }
            from = i + 1;
            if (!more)
                return false;
        }
        m_line += text.sliced(from);
        return true;
    }
    // The text after the last line end.
    QString rest() { return std::exchange(m_line, QString()); }

private:
    QString m_line;
    bool m_afterCr = false;
};

} // namespace

QList<SrtChunk> SrtFile::GetChunk(const QString &text)
{
    CueCutter cutter;
    LineSplitter lines;
    QStringView t(text);
    if (t.startsWith(QChar(0xFEFF)))
        t = t.sliced(1);
    if (lines.feed(t, [&](const QString &l) { return cutter.line(l); }))
        cutter.line(lines.rest());
    return cutter.end();
}

QList<SrtChunk> SrtFile::ReadChunks(const QString &filename, qint64 maxBytes)
{
    // A pipe would hold the player in open() and a device would never end.
    if (!QFileInfo(filename).isFile())
        return {};
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return {};
    constexpr qint64 Block = 64 * 1024;
    QByteArray block = file.read(std::min(Block, maxBytes));
    qint64 read = block.size();
    const QByteArray head = block.left(3);
    QByteArray tail;
    // The decoder drops the byte-order mark it starts with.
    QStringDecoder decoder(block.startsWith("\xFF\xFE")   ? QStringConverter::Utf16LE
                           : block.startsWith("\xFE\xFF") ? QStringConverter::Utf16BE
                                                          : QStringConverter::Utf8);
    CueCutter cutter;
    LineSplitter lines;
    const auto take = [&](const QString &l) { return cutter.line(l); };
    bool more = true;
    while (!block.isEmpty()) {
        tail = (tail + block.right(4)).right(4);
        const QString text = decoder.decode(block);
        more = lines.feed(text, take);
        if (!more || read >= maxBytes)
            break;
        block = file.read(std::min(Block, maxBytes - read));
        read += block.size();
    }
    if (!more)
        return cutter.end(); // the cue table is full
    // At the end of the file its last line counts; a line cut off by the bound or by a character
    // the file ends inside does not, nor does the cue it belongs to.
    if (!file.atEnd() || endsInsideCharacter(head, tail, read))
        return cutter.end(true);
    cutter.line(lines.rest());
    return cutter.end();
}

float SrtFile::GetTime(const QString &txt)
{
    float seconds = 0;
    return readTime(txt, &seconds) ? seconds : 0;
}

bool SrtFile::readTime(const QString &txt, float *seconds)
{
    static const QRegularExpression time(
        QStringLiteral("^\\s*(\\d{1,3}):(\\d{1,2})(?::(\\d{1,2}))?(?:[,.](\\d+))?\\s*$"));
    // A time line may carry position marks after the end time ("X1:40 X2:600 ...").
    QString t = txt.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank > 0)
        t.truncate(blank);
    const QRegularExpressionMatch m = time.match(t);
    if (!m.hasMatch())
        return false;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (min > 59 || s > 59)
        return false;
    // Hundredths: the fraction's first two digits as a decimal fraction (",5" is half a second).
    const QString fraction = (m.captured(4) + QStringLiteral("00")).left(2);
    *seconds = float(h * 3600 + min * 60 + s) + float(fraction.toInt()) / 100.0f;
    return true;
}
