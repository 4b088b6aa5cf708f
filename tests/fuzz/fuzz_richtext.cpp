// The RTF reader, and what it read written and read again.

#include "fuzzsupport.h"

#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    QTextDocument doc;
    RtfReader::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), &doc);
    const QString written = RtfWriter::write(&doc);
    QTextDocument again;
    RtfReader::read(QStringView(written), &again);
    return 0;
}
