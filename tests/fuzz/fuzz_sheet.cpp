// The spreadsheet window's reading of the clipboard: the input up to three NULs in a row is Calc's
// own target and the rest its plain text (an input without them is the plain text alone; a
// UTF-16 text has no three NULs in a row); the rows
// read, the first rows' sides made rich text, and every row's attribute cell read.

#include "fuzzsupport.h"

#include "authoring/sheetattributes.h"
#include "authoring/sheetreader.h"
#include "platform/richtext/richtextbox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype split = input.indexOf(QByteArrayView("\0\0\0", 3));
    auto *mime = new QMimeData;
    if (split >= 0)
        mime->setData(QLatin1String(SheetReader::CalcTsvType), input.left(split));
    mime->setData(QStringLiteral("text/plain"), split >= 0 ? input.mid(split + 3) : input);
    QApplication::clipboard()->setMimeData(mime);

    const SheetReader::Clipboard clip = SheetReader::clipboard(QApplication::clipboard()->mimeData());
    SheetReader::Result result = SheetReader::split(clip);
    if (result.status != SheetReader::Read && !result.rows.isEmpty())
        std::abort();
    RichTextBox a;
    RichTextBox b;
    for (qsizetype i = 0; i < result.rows.size(); ++i) {
        SheetRow &row = result.rows[i];
        if (i < 3)
            SheetReader::makeRich(row, a, b);
        for (int side = 0; side < 2; ++side) {
            for (const SheetAttributes::Key key :
                 {SheetAttributes::Image, SheetAttributes::Audio, SheetAttributes::Video,
                  SheetAttributes::Group, SheetAttributes::Tag})
                SheetAttributes::item(row.Attributes, key, side);
            for (const SheetAttributes::Clip &c : SheetAttributes::clips(row.Attributes, side))
                if (c.number < 1)
                    std::abort();
        }
        SheetAttributes::answers(row.Attributes);
    }
    QApplication::clipboard()->clear();
    return 0;
}
