// The line breaks a locked box shows before pictures that went on to the next line after words:
// for its layout alone, never a character of its text.
#include "richtextbox.h"

#include "textpicture.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>

void RichTextBox::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() != QEvent::ReadOnlyChange)
        return;
    if (isReadOnly())
        placeLayoutBreaks();
    else
        removeLayoutBreaks();
}

void RichTextBox::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A burst of resizes (a window's edge dragged) places them once.
    if (isReadOnly() && event->size().width() != event->oldSize().width())
        m_layoutBreaksTimer.start();
}

bool RichTextBox::layoutBreakAt(int position) const
{
    QTextCursor at(document());
    at.setPosition(position + 1);
    return at.charFormat().hasProperty(TextPicture::LayoutBreakProperty);
}

void RichTextBox::editLayout(const std::function<void()> &edit)
{
    // The caret and selection move with the characters around them: where they were in the text.
    // The line at the top of the view stays there (its height may change).
    QTextDocument *doc = document();
    const bool modified = doc->isModified();
    QScrollBar *bar = verticalScrollBar();
    const int top = bar->value() > 0 ? toTextPosition(cursorForPosition(QPoint(0, 0)).position()) : -1;
    ++m_quiet;
    edit();
    if (top >= 0) {
        QTextCursor at(doc);
        at.setPosition(toDocumentPosition(top));
        bar->setValue(bar->value() + cursorRect(at).top());
    }
    // Undone, a break would come back into a text being edited.
    doc->clearUndoRedoStacks();
    doc->setModified(modified);
    m_lastAnchor = textCursor().anchor();
    m_lastPosition = textCursor().position();
    --m_quiet;
}

void RichTextBox::removeLayoutBreaks()
{
    m_layoutBreaksTimer.stop();
    if (m_layoutBreaks == 0)
        return;
    editLayout([this] {
        QTextDocument *doc = document();
        const QString raw = doc->toRawText();
        QTextCursor at(doc);
        at.beginEditBlock();
        for (qsizetype i = raw.size() - 1; i >= 0; --i) {
            if (raw.at(i) != QChar::LineSeparator || !layoutBreakAt(int(i)))
                continue;
            at.setPosition(int(i));
            at.setPosition(int(i) + 1, QTextCursor::KeepAnchor);
            at.removeSelectedText();
        }
        at.endEditBlock();
        m_layoutBreaks = 0;
    });
}

void RichTextBox::placeLayoutBreaks()
{
    removeLayoutBreaks();
    QTextDocument *doc = document();
    // A text not laid out at a width yet wraps nothing; one without a picture has none to break.
    if (!isReadOnly() || doc->textWidth() <= 0 ||
        !doc->toRawText().contains(QChar::ObjectReplacementCharacter))
        return;
    QTextCharFormat layoutBreak;
    layoutBreak.setProperty(TextPicture::LayoutBreakProperty, true);
    // Looked for before anything changes: a text without such a picture keeps its undo history.
    if (TextPicture::wrappedPictures(doc).isEmpty())
        return;
    editLayout([&] { m_layoutBreaks = TextPicture::breakBeforeWrapped(doc, layoutBreak); });
}
