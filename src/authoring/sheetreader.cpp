#include "sheetreader.h"

#include "platform/clipboard/pasteddata.h"
#include "platform/richtext/richtextbox.h"

#include <QMimeData>
#include <QStringDecoder>

namespace {
constexpr QChar CellQuote = QLatin1Char('"');
constexpr QChar Tab = QLatin1Char('\t');
constexpr QChar Lf = QLatin1Char('\n');
constexpr QChar Cr = QLatin1Char('\r');
const QLatin1String CrLf("\r\n");

// The cells of every line of a plain text.
using Grid = QList<QStringList>;

// The rows a line makes: a new row, or more of the row above when its first cell is empty.
void takeLine(const QStringList &cells, QList<SheetRow> &rows)
{
    const QString &a = cells.at(0);
    const QString b = cells.value(1);
    const QString attributes = cells.value(2);
    if (!a.isEmpty()) {
        SheetRow row;
        row.CellA = a;
        row.CellB = b;
        row.Attributes = attributes;
        rows.append(row);
        return;
    }
    if (rows.isEmpty())
        return; // before the first row: nothing to continue
    // Appended in place: thousands of continuation lines make one long side. A blank line of the
    // sheet adds an empty line to it.
    SheetRow &last = rows.last();
    if (!last.CellB.isEmpty())
        last.CellB += CrLf;
    last.CellB += b;
    if (last.Attributes.isEmpty())
        last.Attributes = attributes;
}

// Reads the text's cells one after the other.
class CellScanner
{
public:
    enum Quoting { NoQuotes, CalcQuotes };

    CellScanner(const QString &text, Quoting quoting) : m_t(text), m_quotes(quoting == CalcQuotes) {}

    bool atEnd() const { return m_i >= m_t.size(); }
    // After a cell: whether its line ends there.
    bool atLineEnd() const { return atEnd() || m_t.at(m_i) != Tab; }

    // The cell at the current place; the place moves to the separator after it.
    QString cell()
    {
        QString quoted;
        if (m_quotes && !atEnd() && m_t.at(m_i) == CellQuote && readQuoted(quoted))
            return quoted;
        const qsizetype start = m_i;
        while (!atEnd() && !separatorAt(m_i))
            ++m_i;
        return m_t.mid(start, m_i - start);
    }

    // The cell at the current place, which the plain text gives as plain: written as that, or
    // quoted. False, the place unmoved, when neither fits.
    bool cell(const QString &plain, QString &cell)
    {
        if (QStringView(m_t).sliced(m_i).startsWith(plain) && endsAt(m_i + plain.size())) {
            cell = plain;
            m_i += plain.size();
            return true;
        }
        return !atEnd() && m_t.at(m_i) == CellQuote && readQuoted(cell);
    }

    // Steps over a TAB after a cell; false at a line end or the end of the text.
    bool nextCell()
    {
        if (atLineEnd())
            return false;
        ++m_i;
        return true;
    }

    void endLine()
    {
        if (!atEnd())
            m_i += m_t.at(m_i) == Cr ? 2 : 1;
    }

private:
    // A TAB, an LF, or a CR LF; a CR of its own belongs to its cell.
    bool separatorAt(qsizetype i) const
    {
        const QChar c = m_t.at(i);
        return c == Tab || c == Lf || (c == Cr && i + 1 < m_t.size() && m_t.at(i + 1) == Lf);
    }

    bool endsAt(qsizetype i) const { return i >= m_t.size() || separatorAt(i); }

    // A cell quoted as Calc quotes, from its opening quote; false, the place unmoved, when it is
    // none.
    bool readQuoted(QString &cell)
    {
        QString inner;
        qsizetype j = m_i + 1;
        bool closed = false;
        while (j < m_t.size()) {
            if (m_t.at(j) != CellQuote) {
                inner += m_t.at(j++);
            } else if (j + 1 < m_t.size() && m_t.at(j + 1) == CellQuote) {
                inner += CellQuote;
                j += 2;
            } else {
                closed = true;
                ++j;
                break;
            }
        }
        if (!closed || !endsAt(j))
            return false;
        // Calc quotes nothing else: there, quotes around a cell without them are its own.
        if (!inner.contains(Tab) && !inner.contains(Lf) && !inner.contains(Cr))
            return false;
        cell = inner;
        m_i = j;
        return true;
    }

    const QString &m_t;
    const bool m_quotes;
    qsizetype m_i = 0;
};

// The cells of a plain text; false when it has more lines than a sheet may.
bool gridOf(const QString &plain, Grid &grid)
{
    CellScanner scan(plain, CellScanner::NoQuotes);
    while (!scan.atEnd()) {
        if (grid.size() > SheetReader::MaxLines)
            return false;
        QStringList cells{scan.cell()};
        while (scan.nextCell())
            cells << scan.cell();
        scan.endLine();
        grid << cells;
    }
    return true;
}

// Rows from the text's cells. With a grid, each line holds the grid's cells, each of them written
// raw or quoted; *lost tells that the text does not fit the grid.
SheetReader::Result readRows(const QString &text, CellScanner::Quoting quoting, const Grid *grid,
                             const std::function<void(int)> &progress, bool *lost = nullptr)
{
    using R = SheetReader;
    R::Result r;
    CellScanner scan(text, quoting);
    const auto misfit = [&] {
        *lost = true;
        return R::Result();
    };
    while (!scan.atEnd()) {
        QStringList cells;
        if (grid) {
            if (r.lines >= grid->size())
                return misfit();
            for (const QString &plain : grid->at(r.lines)) {
                QString c;
                if ((!cells.isEmpty() && !scan.nextCell()) || !scan.cell(plain, c))
                    return misfit();
                cells << c;
            }
            if (!scan.atLineEnd())
                return misfit();
        } else {
            cells << scan.cell();
            while (scan.nextCell())
                cells << scan.cell();
        }
        scan.endLine();
        ++r.lines;
        if (cells.size() > R::MaxCells) {
            r.status = R::TooManyCells;
            r.line = r.lines;
            r.cells = int(cells.size());
            r.rows.clear();
            return r;
        }
        if (r.lines > R::MaxLines) {
            r.status = R::TooManyLines;
            r.rows.clear();
            return r;
        }
        takeLine(cells, r.rows);
        if (progress && r.lines % 100 == 0)
            progress(r.lines);
    }
    if (grid && r.lines != grid->size())
        return misfit();
    return r;
}

// Characters no copied cell holds, which a wrong guess at the encoding makes. NULs that end the
// text do not count: some programs end a target with one.
qsizetype faults(QStringView text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFD)
            ++n;
    }
    return n;
}

QString decodeAs(QStringDecoder::Encoding encoding, QByteArrayView bytes, qsizetype *faultCount = nullptr)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (faultCount)
        *faultCount = decoder.hasError() ? bytes.size() + 1 : faults(text);
    return text;
}
} // namespace

QString SheetReader::decode(const QByteArray &bytes)
{
    const QByteArrayView b(bytes);
    QString text;
    if (b.startsWith("\xEF\xBB\xBF")) {
        text = decodeAs(QStringDecoder::Utf8, b.sliced(3));
    } else if (b.startsWith("\xFF\xFE")) {
        text = decodeAs(QStringDecoder::Utf16LE, b.sliced(2));
    } else if (b.startsWith("\xFE\xFF")) {
        text = decodeAs(QStringDecoder::Utf16BE, b.sliced(2));
    } else {
        // Unmarked: UTF-8, unless that reads as nonsense that UTF-16LE does not. Text in UTF-16LE
        // reads in UTF-8 with a NUL in every Latin character, a line end included, and a
        // Persian letter's bytes are rarely valid UTF-8.
        qsizetype utf8Faults = 0;
        text = decodeAs(QStringDecoder::Utf8, b, &utf8Faults);
        if (utf8Faults > 0 && b.size() % 2 == 0) {
            qsizetype utf16Faults = 0;
            QString utf16 = decodeAs(QStringDecoder::Utf16LE, b, &utf16Faults);
            if (utf16Faults < utf8Faults)
                text = std::move(utf16);
        }
    }
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

SheetReader::Clipboard SheetReader::clipboard(const QMimeData *data)
{
    Clipboard c;
    if (!data)
        return c;
    // A target's text, read no further than the bound; false when it is not offered.
    const auto target = [&](const char *type, QString &text) {
        const PastedData::Bytes read = PastedData::read(data, {QLatin1String(type)}, MaxBytes);
        if (read.status == PastedData::Missing)
            return false;
        if (read.status == PastedData::TooLarge)
            c.tooBig = true;
        else if (PastedData::ownerFailed(read.status))
            c.notHandedOver = true;
        else
            text = decode(read.bytes);
        return true;
    };
    QString plain;
    for (const char *type : {"text/plain;charset=utf-8", "text/plain;charset=utf-16", "text/plain"}) {
        if (target(type, plain))
            break;
    }
    QString tsv;
    if (target(CalcTsvType, tsv) && !tsv.isEmpty()) {
        c.text = tsv;
        c.source = CalcTsv;
        // The plain text of one cell is that cell verbatim, and tells nothing of its ends.
        if (plain.endsWith(Lf))
            c.plain = plain;
    } else {
        c.text = plain;
    }
    if (c.tooBig || c.notHandedOver) {
        c.text.clear();
        c.plain.clear();
    }
    return c;
}

SheetReader::Result SheetReader::split(const Clipboard &clip, const std::function<void(int)> &progress)
{
    if (clip.tooBig) {
        Result r;
        r.status = TooBig;
        return r;
    }
    if (clip.source == PlainText) {
        // One cell copied alone: its text as it stands, line breaks and all. A text with TABs
        // is cells, whatever its end.
        const QString &t = clip.text;
        if (!t.isEmpty() && !t.endsWith(Lf) && !t.contains(Tab)) {
            Result r;
            r.lines = 1;
            SheetRow row;
            row.CellA = t;
            r.rows.append(row);
            return r;
        }
        return readRows(t, CellScanner::NoQuotes, nullptr, progress);
    }
    // Calc's target: a quoted cell and raw cells that begin and end with quotes can be written
    // alike, and its plain text tells them apart.
    Grid grid;
    if (!clip.plain.isEmpty() && gridOf(clip.plain, grid)) {
        bool lost = false;
        const Result r = readRows(clip.text, CellScanner::CalcQuotes, &grid, progress, &lost);
        if (!lost)
            return r;
    }
    return readRows(clip.text, CellScanner::CalcQuotes, nullptr, progress);
}

SheetReader::Result SheetReader::split(const QString &text, Source source,
                                       const std::function<void(int)> &progress)
{
    Clipboard clip;
    clip.text = text;
    clip.source = source;
    return split(clip, progress);
}
void SheetReader::makeRich(SheetRow &row, RichTextBox &sideA, RichTextBox &sideB, const TextFormats &formatA,
                           const TextFormats &formatB)
{
    const auto load = [](RichTextBox &box, const QString &cell, const TextFormats &formats) {
        // Only the cell's own RTF is read as RTF, and keeps its formats; any other text arrives
        // character for character.
        const bool rtf = cell.startsWith(QLatin1String("{\\rtf"));
        if (rtf) {
            box.setTextRTF(cell);
        } else {
            box.setText(cell);
            formats.applyToWhole(box);
        }
        return rtf;
    };
    row.RtfCells = 0;
    if (load(sideA, row.CellA, formatA))
        row.RtfCells |= 1;
    if (load(sideB, row.CellB, formatB))
        row.RtfCells |= 2;
    row.RtfA = sideA.TextRTF();
    row.TextA = sideA.Text();
    row.RtfB = sideB.TextRTF();
    row.TextB = sideB.Text();
}
