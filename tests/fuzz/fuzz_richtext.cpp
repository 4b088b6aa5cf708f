// The RTF reader: a file's bytes read, and what it read written and read again; the same bytes
// shown on a card side, painted as the window paints it (its pictures decoded for their place),
// and pasted from the clipboard into the middle of a card side's text, which is then written and
// painted, as RTF, as plain text and, when they are a picture the clipboard would hand over, as
// that picture.

#include "fuzzsupport.h"

#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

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

    // A side as the window shows it: laid out at a card's width and painted.
    const auto painted = [](RichTextBox &side) {
        side.resize(400, 300);
        QImage canvas(side.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        side.render(&canvas);
        // The window's events run between its paints: a showing's share of what is decoded at
        // once ends there, and the copies made aside come in.
        QCoreApplication::processEvents();
    };
    {
        RichTextBox shown;
        shown.setTextRTF(QString::fromLatin1(bytes));
        painted(shown);
    }
    const auto pasted = [&painted](QMimeData *mime) {
        QApplication::clipboard()->setMimeData(mime);
        RichTextBox side;
        side.setText(QStringLiteral("before after"));
        side.setSelStart(7);
        side.setSelLength(1);
        side.paste();
        side.TextRTF();
        painted(side);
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
