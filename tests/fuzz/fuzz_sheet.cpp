// The reader of spreadsheet cells from the clipboard: the target's bytes in either form, the
// rows, and the first rows' sides made rich text.

#include "fuzzsupport.h"

#include "authoring/sheetreader.h"
#include "platform/richtextbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QString text = SheetReader::decode(Fuzz::bytes(data, size));
    for (const SheetReader::Source source : {SheetReader::PlainText, SheetReader::CalcTsv}) {
        SheetReader::Result result = SheetReader::split(text, source);
        RichTextBox a;
        RichTextBox b;
        for (qsizetype i = 0; i < std::min<qsizetype>(result.rows.size(), 3); ++i)
            SheetReader::makeRich(result.rows[i], a, b);
    }
    return 0;
}
