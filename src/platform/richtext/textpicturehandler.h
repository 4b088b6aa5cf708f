#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Lays out and paints the pictures of a document that holds TextPictures, in the toolkit's place:
// from the copy made at the size painted, never from a picture converted again at each paint.
class TextPictureHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Makes the handler the one of doc's layout for its pictures.
    static void install(QTextDocument *doc);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    TextPictureHandler() = default;
};
