#include "frmsubtitle.h"

#include "htmltortf.h"
#include "wordpick.h"

#include "platform/richtext/richtextbox.h"
#include "platform/widgets/virtualkeys.h"
#include "platform/widgets/windowutils.h"

#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
constexpr int White = 0xFFFFFF;
}

FrmSubtitle::FrmSubtitle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmSubtitle"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    RTB = new RichTextBox(this);
    RTB->setObjectName(QStringLiteral("RTB"));
    RTB->setFrameShape(QFrame::NoFrame);
    RTB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RTB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RTB->setBackColor(0);
    RTB->document()->setDocumentMargin(2);
    // Readable and selectable; the keys go to the player instead.
    RTB->setLocked(true);
    RTB->setCursorWidth(0);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(20.25);
    RTB->setFont(font);
    RTB->installEventFilter(this);
    RTB->viewport()->installEventFilter(this);
    installEventFilter(this);
}

double FrmSubtitle::fontPointsFor(int width)
{
    return double(pixelsToTwips(width)) / 500.0;
}

void FrmSubtitle::applyFontSize()
{
    const double points = fontPointsFor(width());
    if (points <= 0)
        return;
    QFont font = RTB->font();
    font.setPointSizeF(points);
    RTB->setFont(font);
    RTB->selectAll();
    RTB->setSelFontSize(points);
    RTB->setSelStart(0);
}

void FrmSubtitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyFontSize();
    RTB->setGeometry(rect());
}

void FrmSubtitle::clearText()
{
    RTB->clear();
}

bool FrmSubtitle::isEmpty() const
{
    return RTB->document()->isEmpty();
}

void FrmSubtitle::showCue(const QString &text, const QString &searchWord)
{
    // The H key's choice stands while the band shows; a hidden band shows its text when it returns.
    const bool keepHidden = RTB->isHidden() && isVisible();
    RTB->clear();
    RTB->selectAll();
    RTB->setSelItalic(false);
    RTB->setSelBold(false);
    RTB->setSelUnderline(false);
    RTB->setSelColor(White);
    RTB->setSelStart(0);
    RTB->setSelText(text.trimmed());
    RTB->selectAll();
    const double points = fontPointsFor(width());
    if (points > 0)
        RTB->setSelFontSize(points);
    RTB->setSelColor(White);
    RTB->setSelAlignment(2);
    HtmlToRtf(*RTB);
    RTB->setSelStart(0);
    RTB->setHidden(keepHidden);

    if (searchWord.isEmpty())
        return;
    for (int at = RTB->Find(searchWord, 0, -1, RichTextBox::FindNoHighlight); at >= 0;
         at = RTB->Find(searchWord, at + 1, -1, RichTextBox::FindNoHighlight)) {
        RTB->setSelStart(at);
        RTB->setSelLength(int(searchWord.size()));
        RTB->setSelColor(SearchWordColor);
        RTB->setSelBold(true);
        RTB->setSelStart(0);
    }
}

void FrmSubtitle::SetWindowAlpha(int alpha)
{
    if (alpha < 0 || alpha > 255)
        return;
    m_alpha = alpha;
    if (QGraphicsProxyWidget *proxy = graphicsProxyWidget())
        proxy->setOpacity(alpha / 255.0);
    else if (isWindow())
        setWindowOpacity(alpha / 255.0);
}

bool FrmSubtitle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == RTB || watched == this)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Shift+Tab lead on to the player's controls.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        Q_EMIT keyPressed(VirtualKeyCode(key), KeyShiftState(key->modifiers()));
        return true; // typing never changes the band's text
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == RTB->viewport()) {
        const QString whole = RTB->Text();
        const bool selected = RTB->SelLength() > 0;
        const QString word = selected ? RTB->SelText() : WordAtCaret(whole, RTB->SelStart());
        if (!word.isEmpty())
            Q_EMIT wordPicked(word, selected, whole,
                              static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}
