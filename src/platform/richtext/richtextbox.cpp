#include "richtextbox.h"

#include "platform/files/pathutils.h"
#include "platform/widgets/foreigndatagate.h"
#include "richtextformat.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "textpicture.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

namespace {

bool isBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    // Its paste and drop read another program's data within the side's bounds.
    ForeignDataGate::readsForItself(this);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_quiet)
            Q_EMIT Change();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::checkSelection);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::checkSelection);
    // Told before the changed text is laid out.
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::checkLongWords);
    m_layoutBreaksTimer.setSingleShot(true);
    m_layoutBreaksTimer.setInterval(50);
    connect(&m_layoutBreaksTimer, &QTimer::timeout, this, &RichTextBox::placeLayoutBreaks);
    // A locked text changed by the program (marks, underlines) lays out anew.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (isReadOnly() && !m_quiet)
            m_layoutBreaksTimer.start();
    });
}

qsizetype RichTextBox::longestWord(QStringView text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

void RichTextBox::checkLongWords(int position, int removed, int added)
{
    const QTextDocument *doc = document();
    bool longWords = false;
    if (m_longWords && removed > 0) {
        // What was taken out may have been the long word: the whole text is looked at again.
        for (QTextBlock b = doc->begin(); b.isValid() && !longWords; b = b.next())
            longWords = longestWord(b.text()) > MaxWrappedWord;
    } else {
        longWords = m_longWords;
        // The paragraphs the change touched; a word does not run past its paragraph.
        const QTextBlock last = doc->findBlock(position + std::max(added, 0));
        for (QTextBlock b = doc->findBlock(position); b.isValid() && !longWords; b = b.next()) {
            longWords = longestWord(b.text()) > MaxWrappedWord;
            if (b == last)
                break;
        }
    }
    if (longWords == m_longWords)
        return;
    m_longWords = longWords;
    setWordWrapMode(longWords ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    // Tab types a TAB into the text; Ctrl+Tab leaves the box for the next control and
    // Ctrl+Shift+Tab for the one before, also while the box is being edited.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && event->modifiers().testFlag(Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
        QWidget::focusNextPrevChild(!back); // QTextEdit's own keeps the focus in an editable box
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::checkSelection()
{
    if (m_quiet)
        return;
    const QTextCursor c = textCursor();
    if (c.anchor() == m_lastAnchor && c.position() == m_lastPosition)
        return;
    m_lastAnchor = c.anchor();
    m_lastPosition = c.position();
    Q_EMIT SelChange();
}

void RichTextBox::beginLoad()
{
    ++m_quiet;
    m_layoutBreaks = 0; // they go with the text replaced
    m_layoutBreaksTimer.stop();
}

void RichTextBox::endLoad()
{
    if (isReadOnly())
        placeLayoutBreaks();
    setTextCursor(QTextCursor(document()));
    if (--m_quiet == 0) {
        Q_EMIT Change();
        checkSelection();
    }
}

QString RichTextBox::Text() const
{
    const QTextDocument *doc = document();
    const QString raw = doc->toRawText();
    const qsizetype last = std::min<qsizetype>(raw.size(), doc->characterCount() - 1);
    QString text;
    text.reserve(last + last / 16);
    for (qsizetype i = 0; i < last; ++i) {
        const QChar c = raw.at(i);
        if (!isBreak(c))
            text.append(c);
        else if (!m_layoutBreaks || c != QChar::LineSeparator || !layoutBreakAt(int(i)))
            text.append(QLatin1String("\r\n"));
    }
    return text;
}

QString RichTextBox::PlainText() const
{
    return plainTextOf(Text());
}

QString RichTextBox::plainTextOf(const QString &text)
{
    QString plain = text;
    plain.remove(QChar::ObjectReplacementCharacter);
    return plain;
}

void RichTextBox::setText(const QString &text)
{
    beginLoad();
    QTextDocument *doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor cursor(doc);
    RtfReader::insertPlain(cursor, text);
    doc->setUndoRedoEnabled(undo);
    endLoad();
}

QString RichTextBox::TextRTF() const
{
    return RtfWriter::write(document());
}

void RichTextBox::setTextRTF(const QString &rtf)
{
    beginLoad();
    RtfReader::read(QStringView(rtf), document());
    endLoad();
}

void RichTextBox::setTextRTF(const QString &rtf, int leftIndentTwips, int rightIndentTwips)
{
    beginLoad();
    RtfReader::read(QStringView(rtf), document(),
                    [&] { setWholeIndents(leftIndentTwips, rightIndentTwips); });
    endLoad();
}

bool RichTextBox::LoadFile(const QString &path, qint64 maxBytes)
{
    // A device or a pipe in the file's place would never end, or never answer.
    QFile file(path);
    if (!OpenRegularFile(file))
        return false;
    const QByteArray data = file.read(maxBytes + 1);
    if (data.size() > maxBytes)
        return false;
    if (RtfReader::isRtf(QByteArrayView(data))) {
        beginLoad();
        RtfReader::read(QByteArrayView(data), document());
        endLoad();
        return true;
    }
    QStringDecoder decoder(QStringDecoder::encodingForData(data).value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(data);
    setText(text.startsWith(QChar::ByteOrderMark) ? text.mid(1) : text);
    return true;
}

int RichTextBox::toTextPosition(int documentPosition) const
{
    const QTextDocument *doc = document();
    const QString raw = doc->toRawText();
    const qsizetype end = std::clamp<qsizetype>(documentPosition, 0,
                                                std::min<qsizetype>(raw.size(), doc->characterCount() - 1));
    int breaks = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (!isBreak(raw.at(i)))
            continue;
        // A line break is CR LF; one laid before a picture for the layout alone is nothing.
        if (m_layoutBreaks && raw.at(i) == QChar::LineSeparator && layoutBreakAt(int(i)))
            --breaks;
        else
            ++breaks;
    }
    return int(end) + breaks;
}

int RichTextBox::toDocumentPosition(int textPosition, bool roundUp) const
{
    const QTextDocument *doc = document();
    const QString raw = doc->toRawText();
    const int last = int(std::min<qsizetype>(raw.size(), doc->characterCount() - 1));
    int text = 0;
    for (int i = 0; i < last; ++i) {
        if (text >= textPosition)
            return i;
        const bool layoutBreak = m_layoutBreaks && raw.at(i) == QChar::LineSeparator && layoutBreakAt(i);
        const int next = text + (layoutBreak ? 0 : isBreak(raw.at(i)) ? 2 : 1);
        if (next > textPosition)
            return roundUp ? i + 1 : i;
        text = next;
    }
    return last;
}

QTextCursor RichTextBox::editCursor() const
{
    return m_edits ? *m_edits : textCursor();
}

void RichTextBox::setEditCursor(const QTextCursor &cursor)
{
    if (m_edits)
        *m_edits = cursor;
    else
        setTextCursor(cursor);
}

void RichTextBox::beginEdits()
{
    if (m_editDepth++ > 0)
        return;
    m_edits = textCursor();
    m_edits->beginEditBlock();
}

void RichTextBox::endEdits()
{
    if (m_editDepth == 0 || --m_editDepth > 0)
        return;
    QTextCursor c = *m_edits;
    m_edits.reset();
    c.endEditBlock();
    setTextCursor(c);
}

void RichTextBox::selectDocumentRange(int from, int to)
{
    QTextCursor c = editCursor();
    const int last = std::max(document()->characterCount() - 1, 0);
    c.setPosition(std::clamp(from, 0, last));
    c.setPosition(std::clamp(to, 0, last), QTextCursor::KeepAnchor);
    setEditCursor(c);
}

int RichTextBox::SelStart() const
{
    return toTextPosition(editCursor().selectionStart());
}

void RichTextBox::setSelStart(int start)
{
    QTextCursor c = editCursor();
    c.setPosition(toDocumentPosition(std::max(start, 0)));
    setEditCursor(c);
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = editCursor();
    return toTextPosition(c.selectionEnd()) - toTextPosition(c.selectionStart());
}

void RichTextBox::setSelLength(int length)
{
    QTextCursor c = editCursor();
    const int start = c.selectionStart();
    const int end = toDocumentPosition(toTextPosition(start) + std::max(length, 0), true);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setEditCursor(c);
}

QString RichTextBox::SelText() const
{
    const QTextCursor c = editCursor();
    const QString text = c.selectedText();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (!isBreak(ch))
            out.append(ch);
        else if (!m_layoutBreaks || ch != QChar::LineSeparator || !layoutBreakAt(c.selectionStart() + int(i)))
            out.append(QLatin1String("\r\n"));
    }
    return out;
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor c = editCursor();
    QTextCharFormat format = c.charFormat();
    if (c.hasSelection()) {
        // The format of the character at the start, unless that is a paragraph's end; found
        // without a walk along the paragraph, which thousands of edits of a long one would repeat.
        const int start = c.selectionStart();
        const QTextBlock block = document()->findBlock(start);
        if (start < block.position() + block.length() - 1) {
            QTextCursor probe(document());
            probe.setPosition(start + 1);
            format = probe.charFormat();
        }
    }
    if (format.isImageFormat()) {
        format.setObjectType(QTextFormat::NoObject);
        format.clearProperty(QTextFormat::ImageName);
        format.clearProperty(QTextFormat::ImageWidth);
        format.clearProperty(QTextFormat::ImageHeight);
    }
    c.beginEditBlock();
    c.removeSelectedText();
    RtfReader::insertPlain(c, text, format);
    c.endEditBlock();
    setEditCursor(c);
}

QString RichTextBox::SelRTF() const
{
    const QTextCursor c = editCursor();
    return RtfWriter::write(document(), c.selectionStart(), c.selectionEnd());
}

void RichTextBox::setSelRTF(const QString &rtf)
{
    QTextCursor c = editCursor();
    RtfReader::insert(QStringView(rtf), c);
    setEditCursor(c);
}

int RichTextBox::Find(const QString &text, int start, int end, int options)
{
    if (text.isEmpty())
        return -1;
    const QString all = Text();
    const qsizetype limit = end < 0 || end > all.size() ? all.size() : end;
    const Qt::CaseSensitivity cs = options & FindMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    qsizetype from = std::max(start, 0);
    while (true) {
        const qsizetype at = all.indexOf(text, from, cs);
        if (at < 0 || at + text.size() > limit)
            return -1;
        if (options & FindWholeWord) {
            const bool before = at > 0 && isWordChar(all.at(at - 1));
            const bool after = at + text.size() < all.size() && isWordChar(all.at(at + text.size()));
            if (before || after) {
                from = at + 1;
                continue;
            }
        }
        if (!(options & FindNoHighlight)) {
            QTextCursor c = editCursor();
            c.setPosition(toDocumentPosition(int(at)));
            c.setPosition(toDocumentPosition(int(at + text.size()), true), QTextCursor::KeepAnchor);
            setEditCursor(c);
        }
        return int(at);
    }
}

bool RichTextBox::Locked() const
{
    return isReadOnly();
}

void RichTextBox::setLocked(bool locked)
{
    setReadOnly(locked); // the layout's breaks follow (changeEvent)
    if (locked)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int RichTextBox::BackColor() const
{
    return RichTextFormat::valueFromColor(palette().color(QPalette::Base));
}

void RichTextBox::setBackColor(int color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, RichTextFormat::colorFromValue(color));
    setPalette(p);
}

int RichTextBox::charFromPos(const QPoint &point) const
{
    return toTextPosition(cursorForPosition(point).position());
}

void RichTextBox::paintText(QPainter &painter)
{
    QTextDocument *doc = document();
    if (lineWrapMode() == WidgetWidth) {
        // A box that was never shown has not laid its text out at its width yet.
        const qreal width = isVisible() ? viewport()->width() : contentsRect().width();
        if (doc->textWidth() != width)
            doc->setTextWidth(width);
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    doc->documentLayout()->draw(&painter, context);
}

void RichTextBox::makePicturesAhead()
{
    QTextDocument *doc = document();
    if (!isVisible() && lineWrapMode() == WidgetWidth) {
        if (!testAttribute(Qt::WA_Resized))
            return;
        if (doc->textWidth() != contentsRect().width())
            doc->setTextWidth(contentsRect().width());
    }
    TextPicture::makeAhead(doc, devicePixelRatioF());
}

bool RichTextBox::canUndo() const
{
    return document()->isUndoAvailable();
}
