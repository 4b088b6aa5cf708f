// The line breaks the layout of a text with pictures wants before a picture that went on to the
// next line after words.
#include "textpicture.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

QList<int> TextPicture::wrappedPictures(QTextDocument *doc)
{
    doc->documentLayout()->documentSize(); // laid out
    QList<int> wrapped;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() < 2)
            continue;
        const QString text = block.text();
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int start = layout->lineAt(i).textStart();
            if (start <= 0 || start >= text.size() || text.at(start) != QChar::ObjectReplacementCharacter ||
                text.at(start - 1) == QChar::LineSeparator)
                continue;
            QTextCursor at(doc);
            at.setPosition(block.position() + start + 1);
            if (at.charFormat().isImageFormat())
                wrapped.append(block.position() + start);
        }
    }
    return wrapped;
}

int TextPicture::breakBeforeWrapped(QTextDocument *doc, const QTextCharFormat &format)
{
    // A break moves what follows it in its paragraph: laid out again until no picture is left
    // wrapped, each round taking one at least.
    int made = 0;
    for (QList<int> wrapped = wrappedPictures(doc); !wrapped.isEmpty(); wrapped = wrappedPictures(doc)) {
        std::reverse(wrapped.begin(), wrapped.end()); // from the end: the earlier stay where they are
        for (const int position : std::as_const(wrapped)) {
            QTextCursor at(doc);
            at.setPosition(position);
            // The break takes the format of the words before it (their height), never a picture's.
            QTextCharFormat f = at.charFormat();
            if (f.isImageFormat())
                f = QTextCharFormat();
            f.merge(format);
            at.insertText(QString(QChar::LineSeparator), f);
        }
        made += int(wrapped.size());
    }
    return made;
}
