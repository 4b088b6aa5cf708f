// The RTF reader: a file's bytes read, and what it read written and read again; the same bytes
// pasted from the clipboard into the middle of a card side's text, which is then written.

#include "fuzzsupport.h"

#include "platform/richtextbox.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray bytes = Fuzz::bytes(data, size);
    QTextDocument doc;
    RtfReader::read(QByteArrayView(bytes), &doc);
    const QString written = RtfWriter::write(&doc);
    QTextDocument again;
    RtfReader::read(QStringView(written), &again);

    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), bytes);
    QApplication::clipboard()->setMimeData(mime);
    RichTextBox side;
    side.setText(QStringLiteral("before after"));
    side.setSelStart(7);
    side.setSelLength(1);
    side.paste();
    side.TextRTF();
    QApplication::clipboard()->clear();
    return 0;
}
