#pragma once

#include "textformats.h"

#include <QList>
#include <QString>
#include <functional>

class QMimeData;
class RichTextBox;

// One future card of the spreadsheet window: its cells as copied, and both sides as rich text.
struct SheetRow
{
    QString CellA;       // side A as copied
    QString CellB;       // side B, with the side B cells of its continuation lines
    QString Attributes;  // the third cell: media, group, tags, answers
    qint16 RtfCells = 0; // 1: the side A cell was RTF already; 2: the side B cell was
    QString RtfA, TextA; // side A as the rich text box holds it: RTF, and plain text with CR LF
    QString RtfB, TextB;
};

// Turns the cells a spreadsheet program leaves on the clipboard into rows. Lines end in CR LF or
// LF, cells are separated by TABs. A cell that begins with a quote and whose closing quote stands
// right before a separator is quoted: it may hold TABs and line breaks, and a quote in it is
// written twice. Any other cell is taken as it stands, quotes and all. A line whose first cell is
// empty continues the row above it.
class SheetReader
{
public:
    static constexpr int MaxLines = 30000;
    static constexpr int MaxCells = 4; // side A, side B, attributes, and one that is dropped
    // What Calc offers beside its plain text, which quotes nothing. In it Calc quotes only the
    // cells that hold a TAB or a line break; "a" with quotes of its own stands unquoted there.
    static constexpr const char *CalcTsvType = "application/x-libreoffice-tsvc";

    enum Source { PlainText, CalcTsv };
    struct Clipboard
    {
        QString text;
        Source source = PlainText;
    };
    // The clipboard's cells: Calc's own target when it is offered, else the plain text.
    static Clipboard clipboard(const QMimeData *data);

    enum Status { Read, TooManyLines, TooManyCells };
    struct Result
    {
        Status status = Read;
        int lines = 0;        // lines found (for TooManyLines: the first beyond the limit)
        int line = 0;         // TooManyCells: the 1-based line
        int cells = 0;        // TooManyCells: how many cells it holds
        QList<SheetRow> rows; // CellA, CellB and Attributes filled; none unless Read
    };

    // Splits the text into rows. progress is called now and then with the lines read so far.
    static Result split(const QString &text, Source source = PlainText,
                        const std::function<void(int linesRead)> &progress = {});

    // Gives the row both sides as rich text through the two boxes: a cell beginning "{\rtf" as
    // it is, any other as plain text in the box's default font, then with the side's formats on
    // all of it.
    static void makeRich(SheetRow &row, RichTextBox &sideA, RichTextBox &sideB,
                         const TextFormats &formatA = {}, const TextFormats &formatB = {});
};
