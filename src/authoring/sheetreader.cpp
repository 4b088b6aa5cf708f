#include "sheetreader.h"

#include "platform/richtextbox.h"

#include <QMimeData>

namespace {
constexpr QChar Quote = QLatin1Char('"');
constexpr QChar Tab = QLatin1Char('\t');
const QLatin1String CrLf("\r\n");

// The rows a line makes: a new row, or more of the row above when its first cell is empty.
void takeLine(const QStringList &cells, QList<SheetRow> &rows)
{
    const QString &a = cells.at(0);
    const QString b = cells.value(1);
    const QString attributes = cells.value(2);
    // A blank line of the sheet adds nothing, not even an empty line to the side above.
    if (a.isEmpty() && b.isEmpty() && attributes.isEmpty())
        return;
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
    SheetRow &last = rows.last();
    last.CellB = last.CellB.isEmpty() ? b : last.CellB + CrLf + b;
    if (last.Attributes.isEmpty())
        last.Attributes = attributes;
}

// Reads the text's cells one after the other.
class CellScanner
{
public:
    CellScanner(const QString &text, SheetReader::Source source)
        : m_t(text), m_calc(source == SheetReader::CalcTsv)
    {}

    bool atEnd() const { return m_i >= m_t.size(); }

    // The cell at the current place; the place moves to the separator after it.
    QString cell()
    {
        QString quoted;
        if (!atEnd() && m_t.at(m_i) == Quote && readQuoted(quoted))
            return quoted;
        const qsizetype start = m_i;
        while (!atEnd() && !separatorAt(m_i))
            ++m_i;
        return m_t.mid(start, m_i - start);
    }

    // Steps over a TAB after a cell; false at a line end or the end of the text.
    bool nextCell()
    {
        if (atEnd() || m_t.at(m_i) != Tab)
            return false;
        ++m_i;
        return true;
    }

    void endLine()
    {
        if (!atEnd())
            m_i += m_t.at(m_i) == QLatin1Char('\r') ? 2 : 1;
    }

private:
    // A TAB, an LF, or a CR LF; a CR of its own belongs to its cell.
    bool separatorAt(qsizetype i) const
    {
        const QChar c = m_t.at(i);
        return c == Tab || c == QLatin1Char('\n') ||
               (c == QLatin1Char('\r') && i + 1 < m_t.size() && m_t.at(i + 1) == QLatin1Char('\n'));
    }

    // A quoted cell from its opening quote; false, the place unmoved, when it is none.
    bool readQuoted(QString &cell)
    {
        QString inner;
        qsizetype j = m_i + 1;
        bool closed = false;
        while (j < m_t.size()) {
            if (m_t.at(j) != Quote) {
                inner += m_t.at(j++);
            } else if (j + 1 < m_t.size() && m_t.at(j + 1) == Quote) {
                inner += Quote;
                j += 2;
            } else {
                closed = true;
                ++j;
                break;
            }
        }
        if (!closed || (j < m_t.size() && !separatorAt(j)))
            return false;
        // Calc quotes nothing else: there, quotes around a cell without them are its own.
        if (m_calc && !inner.contains(Tab) && !inner.contains(QLatin1Char('\n')) &&
            !inner.contains(QLatin1Char('\r')))
            return false;
        cell = inner;
        m_i = j;
        return true;
    }

    const QString &m_t;
    const bool m_calc;
    qsizetype m_i = 0;
};
} // namespace

SheetReader::Clipboard SheetReader::clipboard(const QMimeData *data)
{
    Clipboard c;
    if (!data)
        return c;
    const QString tsv = QString::fromLatin1(CalcTsvType);
    if (data->hasFormat(tsv)) {
        c.text = QString::fromUtf8(data->data(tsv));
        c.source = CalcTsv;
        return c;
    }
    c.text = data->text();
    return c;
}

SheetReader::Result SheetReader::split(const QString &text, Source source,
                                       const std::function<void(int)> &progress)
{
    Result r;
    CellScanner scan(text, source);
    while (!scan.atEnd()) {
        QStringList cells{scan.cell()};
        while (scan.nextCell())
            cells << scan.cell();
        scan.endLine();
        ++r.lines;
        if (cells.size() > MaxCells) {
            r.status = TooManyCells;
            r.line = r.lines;
            r.cells = int(cells.size());
            r.rows.clear();
            return r;
        }
        if (r.lines > MaxLines) {
            r.status = TooManyLines;
            r.rows.clear();
            return r;
        }
        takeLine(cells, r.rows);
        if (progress && r.lines % 100 == 0)
            progress(r.lines);
    }
    return r;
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
