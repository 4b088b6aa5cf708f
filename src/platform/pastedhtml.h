#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class RichTextBox;

// HTML that a paste takes where nothing else of it is offered (a web page's selection that its
// program hands over as HTML alone), turned into rich text by the formatter the program installs:
// one that turns HTML markup standing as plain text in a box into formatting of that box, and
// loads nothing the markup names.
class PastedHtml
{
public:
    using Formatter = std::function<void(RichTextBox &box)>;
    static void setFormatter(Formatter formatter);
    static bool hasFormatter();

    // The RTF of the HTML's text and formatting: of the part a browser marks as the selection
    // (else the body), its runs of white space as one blank, its character references as the
    // characters they stand for. Empty without a formatter.
    static QString toRtf(const QByteArray &html);
};
