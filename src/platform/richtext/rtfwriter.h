#pragma once

#include <QString>

class QTextDocument;

// Writes a QTextDocument as RTF: ASCII only (every other character as \uN? with the fallback
// "?"), a \pard with \ltrpar or \rtlpar and the alignment (\ql, \qr, \qc, \qj) for every
// paragraph, \li, \ri, \fi, bullets and numbers in the \pn form, \line, \tab, \~, character
// formats (\f, \fs, \b, \i, \ul, \strike, \cf, \highlight, \super, \sub) and pictures as PNG.
class RtfWriter
{
public:
    // The whole document, every paragraph ended by \par.
    static QString write(const QTextDocument *doc);
    // The characters from position from up to position to; a paragraph end is written only
    // when it lies inside that range.
    static QString write(const QTextDocument *doc, int from, int to);
};
