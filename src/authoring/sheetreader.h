#pragma once

#include "textformats.h"

#include "platform/clipboard/pastelimits.h"

#include <QList>
#include <QString>
#include <functional>

class QByteArray;
class QMimeData;
class RichTextBox;

// One future card of the spreadsheet window: its cells as copied, and both sides as rich text.
struct SheetRow
{
    QString CellA;       // side A as copied
    QString CellB;       // side B, with the side B cells of its continuation lines
    QString Attributes;  // the third cell: media, group, tags, answers
    qint16 RtfCells = 0; // 1: the side A cell was RTF already; 2: the side B cell was
    QString RtfA, TextA; // side A as the rich text box holds it: RTF, and Text (CR LF, pictures)
    QString RtfB, TextB;
};

// Turns the cells a spreadsheet program leaves on the clipboard into rows. Lines end in CR LF or
// LF, cells are separated by TABs, and a line whose first cell is empty continues the row above it.
//
// Calc offers two texts. Its own tab-separated target quotes a cell that holds a TAB or a line
// break, doubling the quotes in it, and writes every other cell raw, even one that starts or ends
// with a quote. Its plain text quotes nothing and writes a blank for an in-cell TAB or line break,
// so it tells where every cell ends; a copy of one cell is that cell's text, verbatim and with no
// final line end. Other programs offer the plain text only, which is read the same way.
class SheetReader
{
public:
    static constexpr int MaxLines = 30000;
    static constexpr int MaxCells = 4; // side A, side B, attributes, and one that is dropped
    // The most a clipboard target may hold, checked before it is read whole.
    static constexpr qsizetype MaxBytes = PasteLimits::MaxSheetBytes;
    static constexpr const char *CalcTsvType = "application/x-libreoffice-tsvc";

    enum Source { PlainText, CalcTsv };
    struct Clipboard
    {
        QString text;
        Source source = PlainText;
        // Beside Calc's own target, its plain text of several cells: where each cell ends.
        QString plain;
        bool tooBig = false; // a target held more than MaxBytes
        // The program that holds the clipboard failed to hand it over (said once the read is over).
        bool notHandedOver = false;
    };
    // The clipboard's cells: Calc's own target when it is offered, else the plain text.
    static Clipboard clipboard(const QMimeData *data);
    // A target's text. Its name does not say the encoding (Calc's GTK plug-in writes UTF-16LE
    // without a byte-order mark where its X11 plug-in writes UTF-8), so the bytes do.
    static QString decode(const QByteArray &bytes);

    enum Status { Read, TooManyLines, TooManyCells, TooBig };
    struct Result
    {
        Status status = Read;
        int lines = 0;        // lines found (for TooManyLines: the first beyond the limit)
        int line = 0;         // TooManyCells: the 1-based line
        int cells = 0;        // TooManyCells: how many cells it holds
        QList<SheetRow> rows; // CellA, CellB and Attributes filled; none unless Read
    };

    // Splits the clipboard's text into rows. progress is called now and then with the lines read.
    static Result split(const Clipboard &clip, const std::function<void(int linesRead)> &progress = {});
    static Result split(const QString &text, Source source = PlainText,
                        const std::function<void(int linesRead)> &progress = {});

    // Gives the row both sides as rich text through the two boxes: a cell beginning "{\rtf" as
    // it is, any other as plain text in the box's default font, then with the side's formats on
    // all of it.
    static void makeRich(SheetRow &row, RichTextBox &sideA, RichTextBox &sideB,
                         const TextFormats &formatA = {}, const TextFormats &formatB = {});
};
