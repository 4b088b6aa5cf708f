#include "textpicturehandler.h"

#include "textpicture.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

void TextPictureHandler::install(QTextDocument *doc)
{
    // One for every document and thread, never deleted: layouts on any thread may hold it.
    static TextPictureHandler *const handler = new TextPictureHandler;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    if (layout->handlerForObject(QTextFormat::ImageObject) != handler)
        layout->registerHandler(QTextFormat::ImageObject, handler);
}

QSizeF TextPictureHandler::intrinsicSize(QTextDocument *doc, int position, const QTextFormat &format)
{
    return TextPicture::laidOutSize(doc, format, position);
}

void TextPictureHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                                    const QTextFormat &format)
{
    TextPicture::paint(painter, rect, doc, format);
}
