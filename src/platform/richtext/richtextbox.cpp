#include "richtextbox.h"

#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastedhtml.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/files/pathutils.h"
#include "platform/pictures/picture.h"
#include "platform/processes/asidework.h"

#include "platform/widgets/windowutils.h"
#include "richtextformat.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "textpicture.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>
#include <functional>

namespace {

const char *const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

bool isBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The first-line indent of a paragraph in pixels (negative: a hanging indent).
double firstIndent(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    const QVariant listFi = f.property(RtfReader::ListFirstIndentProperty);
    return block.textList() && listFi.isValid() ? listFi.toDouble() : f.textIndent();
}

void setIndents(const QTextBlock &block, double left, double first)
{
    QTextBlockFormat f = block.blockFormat();
    f.setLeftMargin(left);
    // In a list the bullet stands in the room of a hanging first line.
    if (block.textList() && first < 0) {
        f.setProperty(RtfReader::ListFirstIndentProperty, first);
        f.setTextIndent(0);
    } else {
        f.clearProperty(RtfReader::ListFirstIndentProperty);
        f.setTextIndent(first);
    }
    QTextCursor(block).setBlockFormat(f);
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_quiet)
            Q_EMIT Change();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::checkSelection);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::checkSelection);
    // Told before the changed text is laid out.
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::checkLongWords);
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
}

void RichTextBox::endLoad()
{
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
        if (isBreak(c))
            text.append(QLatin1String("\r\n"));
        else
            text.append(c);
    }
    return text;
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
        if (isBreak(raw.at(i)))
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
        const int next = text + (isBreak(raw.at(i)) ? 2 : 1);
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
    QString text = editCursor().selectedText();
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (isBreak(c))
            out.append(QLatin1String("\r\n"));
        else
            out.append(c);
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

void RichTextBox::mergeSelection(const QTextCharFormat &modifier)
{
    QTextCursor c = editCursor();
    RichTextFormat::mergeChar(c, modifier);
    setEditCursor(c);
}

std::optional<bool> RichTextBox::SelBold() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.bold(); });
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat m;
    m.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelection(m);
}

std::optional<bool> RichTextBox::SelItalic() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.italic(); });
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat m;
    m.setFontItalic(on);
    mergeSelection(m);
}

std::optional<bool> RichTextBox::SelUnderline() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.underline(); });
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat m;
    m.setFontUnderline(on);
    mergeSelection(m);
}

std::optional<bool> RichTextBox::SelStrikeThru() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.strikeOut(); });
}

void RichTextBox::setSelStrikeThru(bool on)
{
    QTextCharFormat m;
    m.setFontStrikeOut(on);
    mergeSelection(m);
}

std::optional<int> RichTextBox::SelColor() const
{
    return RichTextFormat::commonChar(editCursor(), [](const QTextCharFormat &f, const QFont &) {
        const QBrush b = f.foreground();
        return f.hasProperty(QTextFormat::ForegroundBrush) && b.style() != Qt::NoBrush
                   ? RichTextFormat::valueFromColor(b.color())
                   : 0;
    });
}

void RichTextBox::setSelColor(int color)
{
    QTextCharFormat m;
    m.setForeground(RichTextFormat::colorFromValue(color));
    mergeSelection(m);
}

int RichTextBox::SelBackColor() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &f, const QFont &) {
                                          const QBrush b = f.background();
                                          return f.hasProperty(QTextFormat::BackgroundBrush) &&
                                                         b.style() != Qt::NoBrush
                                                     ? RichTextFormat::valueFromColor(b.color())
                                                     : -1;
                                      })
        .value_or(-1);
}

void RichTextBox::setSelBackColor(int color)
{
    QTextCharFormat m;
    m.setBackground(color < 0 ? QBrush(Qt::NoBrush) : QBrush(RichTextFormat::colorFromValue(color)));
    mergeSelection(m);
}

std::optional<QString> RichTextBox::SelFontName() const
{
    return RichTextFormat::commonChar(editCursor(),
                                      [](const QTextCharFormat &, const QFont &f) { return f.family(); });
}

void RichTextBox::setSelFontName(const QString &name)
{
    if (name.isEmpty())
        return;
    QTextCharFormat m;
    m.setFontFamilies(QStringList{name});
    mergeSelection(m);
}

std::optional<double> RichTextBox::SelFontSize() const
{
    return RichTextFormat::commonChar(
        editCursor(), [](const QTextCharFormat &, const QFont &f) { return RichTextFormat::pointSize(f); });
}

void RichTextBox::setSelFontSize(double points)
{
    if (!(points > 0))
        return;
    QTextCharFormat m;
    m.setFontPointSize(std::min(points, 1638.0));
    mergeSelection(m);
}

std::optional<int> RichTextBox::SelAlignment() const
{
    return RichTextFormat::commonBlock(editCursor(), &RichTextFormat::alignment);
}

void RichTextBox::setSelAlignment(int alignment)
{
    QTextCursor c = editCursor();
    RichTextFormat::setAlignment(c, alignment);
}

std::optional<bool> RichTextBox::SelBullet() const
{
    return RichTextFormat::commonBlock(editCursor(),
                                       [](const QTextBlock &b) { return b.textList() != nullptr; });
}

void RichTextBox::setSelBullet(bool on)
{
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c)) {
        const double left = b.blockFormat().leftMargin();
        const double first = firstIndent(b);
        if (on && !b.textList()) {
            // Join the bullet list of the paragraph before, if it has one.
            QTextList *list = b.previous().textList();
            if (list && list->format().style() == QTextListFormat::ListDisc) {
                list->add(b);
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                lf.setIndent(0);
                QTextCursor(b).createList(lf);
            }
            const double hang = twipsToLength(m_bulletIndent);
            setIndents(b, left + first + hang, -hang);
        } else if (!on && b.textList()) {
            b.textList()->remove(b);
            setIndents(b, left, first);
        }
    }
    c.endEditBlock();
}

std::optional<int> RichTextBox::SelIndent() const
{
    return RichTextFormat::commonBlock(editCursor(), [](const QTextBlock &b) {
        return roundedTwips(b.blockFormat().leftMargin() + firstIndent(b));
    });
}

void RichTextBox::setSelIndent(int twipsValue)
{
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c)) {
        const double first = firstIndent(b);
        setIndents(b, twipsToLength(twipsValue) - first, first);
    }
    c.endEditBlock();
}

std::optional<int> RichTextBox::SelHangingIndent() const
{
    return RichTextFormat::commonBlock(editCursor(),
                                       [](const QTextBlock &b) { return -roundedTwips(firstIndent(b)); });
}

void RichTextBox::setSelHangingIndent(int twipsValue)
{
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c)) {
        const double start = b.blockFormat().leftMargin() + firstIndent(b);
        const double hang = twipsToLength(twipsValue);
        setIndents(b, start + hang, -hang);
    }
    c.endEditBlock();
}

std::optional<int> RichTextBox::SelRightIndent() const
{
    return RichTextFormat::commonBlock(
        editCursor(), [](const QTextBlock &b) { return roundedTwips(b.blockFormat().rightMargin()); });
}

void RichTextBox::setSelRightIndent(int twipsValue)
{
    QTextCursor c = editCursor();
    QTextBlockFormat f;
    f.setRightMargin(twipsToLength(twipsValue));
    c.beginEditBlock();
    for (const QTextBlock &b : RichTextFormat::blocks(c))
        QTextCursor(b).mergeBlockFormat(f);
    c.endEditBlock();
}

void RichTextBox::setWholeIndents(int leftTwips, int rightTwips)
{
    QTextDocument *doc = document();
    bool same = true;
    for (QTextBlock b = doc->begin(); b.isValid() && same; b = b.next()) {
        same = roundedTwips(b.blockFormat().leftMargin() + firstIndent(b)) == leftTwips &&
               roundedTwips(b.blockFormat().rightMargin()) == rightTwips;
    }
    if (same)
        return;
    QTextCursor c(doc);
    c.beginEditBlock();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const double first = firstIndent(b);
        setIndents(b, twipsToLength(leftTwips) - first, first);
        QTextBlockFormat f;
        f.setRightMargin(twipsToLength(rightTwips));
        QTextCursor(b).mergeBlockFormat(f);
    }
    c.endEditBlock();
}

int RichTextBox::BulletIndent() const
{
    return m_bulletIndent;
}

void RichTextBox::setBulletIndent(int twipsValue)
{
    m_bulletIndent = std::max(twipsValue, 0);
}

std::optional<bool> RichTextBox::selRightToLeft() const
{
    return RichTextFormat::commonBlock(
        editCursor(), [](const QTextBlock &b) { return RichTextFormat::direction(b) == Qt::RightToLeft; });
}

void RichTextBox::setSelRightToLeft(bool rightToLeft)
{
    QTextCursor c = editCursor();
    RichTextFormat::setDirection(c, rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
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
    setReadOnly(locked);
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

bool RichTextBox::canUndo() const
{
    return document()->isUndoAvailable();
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    // Asking another program what it offers would wait for it here, on the window's thread (the
    // pop-up menu asks before it shows): its paste reads it within its bounds, and says why when
    // nothing comes.
    if (PastedData::isOthersClipboard(source))
        return true;
    for (const char *type : kRtfMimeTypes) {
        if (source->hasFormat(QLatin1String(type)))
            return true;
    }
    return source->hasImage() || source->hasText() || source->hasHtml();
}

namespace {
// What a side's text has left of its bound for a picture put in.
qint64 roomForPicture(const RichTextBox &box)
{
    return PasteLimits::MaxTextBytes - box.TextRTF().size();
}

// Puts a long text of size bytes into the box by insert. A box that shows its scroll bar only
// when its text is higher than it is would, once the text is in, lay it out at its width, show the
// bar, and lay it all out again (twice, as the toolkit settles the bar) at the width the bar
// leaves: a text that long is higher than the box, so the bar is shown before and it is laid out
// once.
void insertLong(RichTextBox &box, qsizetype size, const std::function<void()> &insert)
{
    constexpr qsizetype LongText = 16 * 1024;
    QScrollBar *bar = box.verticalScrollBar();
    const bool showFirst = size > LongText && box.isVisible() &&
                           box.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisible();
    if (showFirst)
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    insert();
    if (showFirst)
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Says that a picture of that size is not put in: no form of it fits in what the text has left.
void refuseNoRoom(QSize pixels)
{
    PastedData::Refusal refusal;
    refusal.kind = PastedData::Refusal::PictureNoRoom;
    refusal.bound = PasteLimits::MaxTextBytes;
    refusal.pixels = pixels;
    PastedData::refuse(refusal);
}
} // namespace

bool RichTextBox::pasteWithin(const QMimeData *source)
{
    if (!source)
        return false;
    // Every form is taken within its bound, read no further than the bound; one past it is
    // refused whole and said, and nothing else is taken in its place. Another program's data is
    // read while the window's events run, and may be gone after each read; a read it failed ends
    // the paste (the failure is said once the paste is over).
    const QPointer<const QMimeData> data(source);
    const QPointer<RichTextBox> self(this);
    const auto gone = [&] { return !data || !self; };
    QStringList rtf;
    for (const char *type : kRtfMimeTypes)
        rtf << QLatin1String(type);
    const PastedData::Bytes rich = PastedData::read(source, rtf, PasteLimits::MaxTextBytes);
    if (!self)
        return false;
    if (rich.status == PastedData::TooLarge) {
        PastedData::refuse({PastedData::Refusal::TextBytes, rich.size, PasteLimits::MaxTextBytes, {}});
        return false;
    }
    if (rich.status == PastedData::Read) {
        insertLong(*this, rich.bytes.size(), [&] {
            QTextCursor c = textCursor();
            RtfReader::insert(QByteArrayView(rich.bytes), c);
            setTextCursor(c);
        });
        return true;
    }
    if (rich.status != PastedData::Missing || gone())
        return false;
    // A picture is stored as it came and decoded when it is painted, aside when that takes long:
    // here it is only told from what is none (a metafile is none here: its drawer is a program of
    // its own). The stand-in image says to the reader that there is one.
    // The picture is stored in a form that fits in what the side's text has left of its bound.
    const qint64 room = roomForPicture(*this);
    TextPicture::Storable stored;
    const PastedData::PastedPicture picture =
        PastedData::picture(data, [&stored, room](const QByteArray &bytes) -> std::optional<QImage> {
            const std::optional<TextPicture::Storable> storable = TextPicture::storable(bytes, room);
            if (!storable)
                return std::nullopt;
            stored = *storable;
            if (stored.outcome == TextPicture::Storable::NoRoom)
                return std::nullopt; // said below
            return stored.outcome == TextPicture::Storable::Unreadable ? QImage()
                                                                       : QImage(1, 1, QImage::Format_RGB32);
        });
    if (stored.outcome == TextPicture::Storable::NoRoom) {
        refuseNoRoom(stored.shown);
        return false;
    }
    if (PastedData::refuseIfNotTaken(picture) || !self)
        return false;
    if (picture.status == PastedData::Picture) {
        if (stored.outcome != TextPicture::Storable::Stored)
            return insertPicture(picture.image);
        QTextCursor c = textCursor();
        c.insertImage(TextPicture::add(document(), stored.bytes, stored.shown));
        setTextCursor(c);
        return true;
    }
    if (gone())
        return false;
    const PastedData::Text text = PastedData::text(data, PasteLimits::MaxTextBytes);
    if (PastedData::refuseIfTooLarge(text, PasteLimits::MaxTextBytes) || !self)
        return false;
    if (text.status == PastedData::Read) {
        insertLong(*this, text.text.size(), [&] { setSelText(text.text); });
        return true;
    }
    if (text.status != PastedData::Missing || gone())
        return false;
    // HTML alone (a web page's selection without its plain text) is taken as rich text, turned
    // into it on a worker while the window paints.
    const PastedData::Bytes html =
        PastedData::read(data, {QStringLiteral("text/html")}, PasteLimits::MaxTextBytes);
    if (html.status == PastedData::TooLarge) {
        PastedData::refuse({PastedData::Refusal::TextBytes, html.size, PasteLimits::MaxTextBytes, {}});
        return false;
    }
    if (html.status != PastedData::Read || !self)
        return false;
    const std::optional<QByteArray> converted =
        AsideWork::run<QByteArray>([bytes = html.bytes] { return PastedHtml::toRtf(bytes).toLatin1(); });
    if (!converted || !self)
        return false;
    insertLong(*this, converted->size(), [&] {
        QTextCursor c = textCursor();
        RtfReader::insert(QByteArrayView(*converted), c);
        setTextCursor(c);
    });
    return true;
}

bool RichTextBox::insertPicture(const QImage &picture)
{
    const QPointer<RichTextBox> self(this);
    const std::optional<TextPicture::Storable> stored = TextPicture::storable(picture, roomForPicture(*this));
    if (!stored || !self || stored->outcome == TextPicture::Storable::Unreadable)
        return false;
    if (stored->outcome == TextPicture::Storable::NoRoom) {
        refuseNoRoom(stored->shown);
        return false;
    }
    QTextCursor c = textCursor();
    c.insertImage(TextPicture::add(document(), stored->bytes, stored->shown));
    setTextCursor(c);
    return true;
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    QString text = SelText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    data->setText(text);
    const QByteArray rtf = SelRTF().toLatin1();
    for (const char *type : kRtfMimeTypes)
        data->setData(QLatin1String(type), rtf);
    return data;
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    pasteWithin(source);
}
