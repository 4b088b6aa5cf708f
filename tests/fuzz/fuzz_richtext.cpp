// The RTF reader: a file's bytes read, and what it read written and read again; the same bytes
// pasted from the clipboard into the middle of a card side's text, which is then written, as RTF,
// as plain text and, when they are a picture the clipboard would hand over, as that picture.

#include "fuzzsupport.h"

#include "platform/richtextbox.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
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

    const auto pasted = [](QMimeData *mime) {
        QApplication::clipboard()->setMimeData(mime);
        RichTextBox side;
        side.setText(QStringLiteral("before after"));
        side.setSelStart(7);
        side.setSelLength(1);
        side.paste();
        side.TextRTF();
        QApplication::clipboard()->clear();
    };
    auto *rtf = new QMimeData;
    rtf->setData(QStringLiteral("text/rtf"), bytes);
    pasted(rtf);
    auto *text = new QMimeData;
    text->setText(QString::fromUtf8(bytes));
    pasted(text);
    // The clipboard decodes another program's picture with the toolkit's readers, under their
    // allocation limit; the card side is given the decoded picture.
    const QImage image = QImage::fromData(bytes);
    if (!image.isNull()) {
        auto *picture = new QMimeData;
        picture->setImageData(image);
        pasted(picture);
    }
    return 0;
}
