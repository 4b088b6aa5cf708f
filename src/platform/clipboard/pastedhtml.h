#pragma once

#include <QByteArray>
#include <QString>

// HTML that a paste takes where nothing else of it is offered (a web page's selection that its
// program hands over as HTML alone), turned into rich text in one pass over it, in time linear in
// its size and without any widget, so that it may be done on a worker: its text, bold, italic and
// underlined runs, the colours and faces of its font and span elements, line breaks where its
// paragraphs, line breaks, headings, list items and table rows end, a tab after each table cell
// and a bullet before each list item; the pictures inside it (an img whose address holds its
// bytes, "data:..."), as pictures of the rich text. Nothing the markup names (pictures, style
// sheets, links) is loaded: a picture only named by an address is counted in linked.
class PastedHtml
{
public:
    // The RTF of the HTML's text and formatting: of the part a browser marks as the selection
    // (else the body), its runs of white space as one blank, its character references as the
    // characters they stand for, comments, scripts and style sheets left out.
    static QString toRtf(const QByteArray &html, int *linked = nullptr);
};
