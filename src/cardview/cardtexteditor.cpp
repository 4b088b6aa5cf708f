#include "cardtexteditor.h"

#include "cardbutton.h"
#include "cardformatbar.h"
#include "cardgeometry.h"
#include "cardicons.h"
#include "cardmenu.h"
#include "fontsizetext.h"
#include "mdlhighlight.h"

#include "cards/detailtags.h"
#include "cards/richtexthelpers.h"
#include "cards/titlesearch.h"
#include "core/appstate.h"
#include "core/frmmsgbox.h"
#include "core/getunicode.h"
#include "core/languagetext.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/richtextformat.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/virtualkeys.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The plain-text position range of a whole box, for selecting all of it.
void selectWhole(RichTextBox *box)
{
    box->setSelStart(0);
    box->setSelLength(int(box->Text().size()) + 1);
}

// A colour chosen by the user; invalid after Cancel.
QColor askColor(QWidget *parent, const QColor &initial)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::ChooseColor, QString(), QString(), 0, initial}, &answer))
        return answer.value<QColor>();
    return QColorDialog::getColor(initial, parent);
}

} // namespace

CardTextEditor::CardTextEditor(QWidget *view, Owner &owner) : QObject(view), m_view(view), m_owner(owner)
{
    setObjectName(QStringLiteral("CardTextEditor"));
    RTB = new RichTextBox(view);
    RTB->setObjectName(QStringLiteral("RTB"));
    RTB->setContextMenuPolicy(Qt::PreventContextMenu);
    RTB->installEventFilter(this);
    m_rtbViewport = RTB->viewport();
    m_rtbViewport->installEventFilter(this);
    m_rtbViewport->setMouseTracking(true);
    // Read-mode marks change the box; only a later reload may take the saved text again.
    connect(RTB, &RichTextBox::Change, this, [this] { m_rtbHoldsSaved = false; });

    TmrLocked.setInterval(100);
    connect(&TmrLocked, &QTimer::timeout, this, [this] {
        TmrLocked.stop();
        setLocked(false);
    });
}

void CardTextEditor::buildFormatBar()
{
    PicFont = new CardFormatBar(m_view);
    CardFormatBar *bar = PicFont;
    // The bar stands above the text and comes before it in the keyboard's order.
    QWidget::setTabOrder(bar->CmdHighLightColor, RTB);
    connect(bar->CmdFontLeft, &QAbstractButton::clicked, this, [this] { setAlignmentCommand(0); });
    connect(bar->CmdFontCenter, &QAbstractButton::clicked, this, [this] { setAlignmentCommand(2); });
    connect(bar->CmdFontRight, &QAbstractButton::clicked, this, [this] { setAlignmentCommand(1); });
    // A style button switches on when it shows "off", and off otherwise.
    connect(bar->CmdFontBold, &QAbstractButton::clicked, this, [this, bar] {
        RTB->setSelBold(bar->CmdFontBold->Style() == CardButton::OffStyle);
        focusText();
        CheckRTB();
    });
    connect(bar->CmdFontItalic, &QAbstractButton::clicked, this, [this, bar] {
        RTB->setSelItalic(bar->CmdFontItalic->Style() == CardButton::OffStyle);
        focusText();
        CheckRTB();
    });
    connect(bar->CmdFontUnderline, &QAbstractButton::clicked, this, [this, bar] {
        RTB->setSelUnderline(bar->CmdFontUnderline->Style() == CardButton::OffStyle);
        CheckRTB();
    });
    connect(bar->CmbFont, &QComboBox::activated, this, [this, bar](int i) {
        RTB->setSelFontName(bar->CmbFont->itemText(i));
        focusText();
    });
    connect(bar->CmbFontSize, &QComboBox::activated, this, [this, bar](int i) {
        RTB->setSelFontSize(bar->CmbFontSize->itemText(i).toDouble());
        focusText();
    });
    connect(bar->CmdColor, &QAbstractButton::clicked, this, [this] {
        applySwatchColor();
        focusText();
    });
    connect(bar->CmdCooseColor, &QAbstractButton::clicked, this, &CardTextEditor::chooseTextColor);
    connect(bar->CmdHighLight, &QAbstractButton::clicked, this, [this] {
        toggleHighlight();
        focusText();
    });
    connect(bar->CmdHighLightColor, &QAbstractButton::clicked, this, &CardTextEditor::chooseHighlightColor);
    connect(bar->CmdFormulla, &QAbstractButton::clicked, this, &CardTextEditor::CmdFormulla_Click);
    connect(bar->CmdLeftDir, &QAbstractButton::clicked, this, [this] {
        SetParagraphDirection(0, *RTB);
        focusText();
    });
    bar->CmdRightDir->installEventFilter(this); // its press sets every paragraph's direction first
    connect(bar->CmdRightDir, &QAbstractButton::clicked, this, [this] {
        SetParagraphDirection(1, *RTB);
        focusText();
    });
    connect(bar->CmdSave, &QAbstractButton::clicked, this, &CardTextEditor::CmdSave_Click);
    connect(bar->CmdCloseFont, &QAbstractButton::clicked, this, [this] {
        setLocked(true);
        m_owner.giveFocusBack();
    });

    buildMenus();

    // The colour swatch starts with the last colour chosen.
    bar->setSwatch(colorFromWin(appState().LastColor));
    RTB->setBackColor(ReadBackColor);
    RTB->setLocked(true);
    PicFont->hide();
}

void CardTextEditor::buildMenus()
{
    MnuRTBClick = new QMenu(m_view);
    MnuRTBClick->setObjectName(QStringLiteral("MnuRTBClick"));
    MnuRTBEdit = addCardMenuItem(MnuRTBClick, "MnuRTBEdit", QStringLiteral("&Edit"));
    connect(MnuRTBEdit, &QAction::triggered, this, [this] {
        if (m_owner.textEditable())
            TmrLocked.start();
    });

    MnuRtbClick3 = new QMenu(m_view);
    MnuRtbClick3->setObjectName(QStringLiteral("MnuRtbClick3"));
    auto edit = [&](const char *name, const QString &caption, const QKeySequence &keys) {
        QAction *a = addCardMenuItem(MnuRtbClick3, name, caption);
        // Shown in the menu; active only while the menu is open.
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
        return a;
    };
    MnuRtbUndo = edit("MnuRtbUndo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    MnurtbCut = edit("MnurtbCut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    MnuRtbCopy = edit("MnuRtbCopy", QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    MnuRtbPaste = edit("MnuRtbPaste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    MnuRtbDelete = edit("MnuRtbDelete", QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete));
    connect(MnuRtbUndo, &QAction::triggered, RTB, &QTextEdit::undo);
    connect(MnurtbCut, &QAction::triggered, RTB, &QTextEdit::cut);
    connect(MnuRtbCopy, &QAction::triggered, RTB, &QTextEdit::copy);
    connect(MnuRtbPaste, &QAction::triggered, this, &CardTextEditor::MnuRtbPaste_Click);
    connect(MnuRtbDelete, &QAction::triggered, this, [this] {
        if (!RTB->Locked())
            RTB->setSelText(QString());
    });
}

// --- The text -----------------------------------------------------------------------------------

QString CardTextEditor::richText() const
{
    return RTB->Locked() ? m_savedRtf : RTB->TextRTF();
}

void CardTextEditor::setRichText(const QString &rtf)
{
    // A small margin on both sides of every paragraph, given as the text is read (a text this
    // editor saved has it already). The caret ends at the start.
    RTB->setTextRTF(rtf, 90, 90);
    // A large picture is decoded aside from now on, also while the side is covered or waits to
    // come: shown, it is there.
    RTB->makePicturesAhead();
    clearUndo();
    m_savedRtf = RTB->TextRTF();
    m_rtbHoldsSaved = true;
    // Passing through edit mode would only fill the font lists early: straight into read mode.
    enterReadMode(true);
    PicFont->setSwatch(colorFromWin(appState().LastColor));
}

QString CardTextEditor::selectedRichText() const
{
    return RTB->SelRTF();
}

void CardTextEditor::setSelectedRichText(const QString &rtf)
{
    if (!RTB->Locked())
        RTB->setSelRTF(rtf);
}

QString CardTextEditor::shownText() const
{
    return RTB->Locked() ? m_savedPlain : RTB->Text();
}

QString CardTextEditor::plainText() const
{
    return RichTextBox::plainTextOf(shownText());
}

bool CardTextEditor::textEmpty() const
{
    return shownText().isEmpty();
}

void CardTextEditor::selectAll()
{
    selectWhole(RTB);
}

bool CardTextEditor::underlinedBefore(int textPosition) const
{
    QTextCursor c(RTB->document());
    c.setPosition(RTB->toDocumentPosition(textPosition));
    return c.charFormat().fontUnderline();
}

void CardTextEditor::focusText()
{
    if (RTB->isVisibleTo(m_view))
        RTB->setFocus();
}

// --- Read mode and edit mode --------------------------------------------------------------------

bool CardTextEditor::locked() const
{
    return RTB->Locked();
}

void CardTextEditor::setLocked(bool value)
{
    if (value)
        enterReadMode();
    else
        enterEditMode();
}

void CardTextEditor::loadSavedRichText()
{
    if (!m_rtbHoldsSaved) {
        RTB->setTextRTF(m_savedRtf);
        RTB->makePicturesAhead();
        m_rtbHoldsSaved = true;
    }
    // As after a reload, nothing from before can be undone.
    clearUndo();
    m_savedPlain = RTB->Text();
}

void CardTextEditor::clearUndo()
{
    QTextDocument *doc = RTB->document();
    if (doc->isUndoAvailable() || doc->isRedoAvailable()) {
        doc->setUndoRedoEnabled(false);
        doc->setUndoRedoEnabled(true);
    }
}

void CardTextEditor::enterReadMode(bool freshText)
{
    const int caret = RTB->SelStart();
    loadSavedRichText();
    const bool marked = markCardLinks(); // the marking moves the caret through the text
    if (RTB->BackColor() != ReadBackColor)
        RTB->setBackColor(ReadBackColor);
    if (!PicFont->isHidden()) {
        PicFont->hide();
        m_owner.formatBarToggled(); // the text takes the bar's room back
    }
    const bool choose = m_owner.chooseAnswerMode();
    if (choose)
        underlineAnswers();
    // Back to the caret through the start, so the view shows the text from its top. A text just
    // loaded has its caret at the start and shows its top already, unless marks moved the caret.
    if (!freshText || caret != 0 || marked || choose) {
        RTB->setSelStart(0);
        RTB->setSelStart(caret);
    }
    RTB->setLocked(true);
}

void CardTextEditor::enterEditMode()
{
    if (!m_owner.textEditable())
        return;
    const int caret = RTB->SelStart();
    PicFont->fillFontLists();
    loadSavedRichText();
    if (RTB->BackColor() != EditBackColor)
        RTB->setBackColor(EditBackColor);
    if (PicFont->isHidden()) {
        PicFont->show();
        m_owner.formatBarToggled(); // the bar takes its rows above the text
    }
    PicFont->raise();
    m_owner.formatBarRaised();
    RTB->setSelStart(0);
    RTB->setSelStart(caret);
    RTB->setLocked(false);
    CheckRTB(); // the bar shows the font and size at the caret from the start
}

void CardTextEditor::underlineAnswers()
{
    QStringList answers;
    int n = 0;
    try {
        n = GetDetailAnswers(m_owner.answerDetail(), answers);
    } catch (...) {
        return;
    }
    for (int k = 1; k <= n && k < answers.size(); ++k) {
        const QString &answer = answers.at(k);
        if (answer.isEmpty())
            continue;
        // Only the last occurrence: earlier ones are usually the question's own words.
        const qsizetype at = RTB->Text().lastIndexOf(answer);
        if (at < 0)
            continue;
        RTB->setSelStart(int(at));
        RTB->setSelLength(int(answer.size()));
        RTB->setSelUnderline(true);
    }
}

bool CardTextEditor::markCardLinks()
{
    if (!m_owner.marksCardLinks() || !appState().StarWords)
        return false;
    const int start = RTB->SelStart();
    selectWhole(RTB);
    if (m_owner.firstSide() && m_owner.chooseAnswerMode())
        RTB->setSelUnderline(false);
    RTB->setSelItalic(false);
    RTB->setSelStart(0);

    QStringList titles;
    try {
        titles = FindCardTitleList(RTB->PlainText().left(500));
    } catch (...) {
        titles.clear(); // without the titles nothing is marked
    }
    const QString own = m_owner.ownTitle();
    titles.removeIf([&own](const QString &t) { return t.compare(own, Qt::CaseInsensitive) == 0; });
    // Found in the document's own characters, then marked from the last to the first, so that no
    // mark moves the places still to be marked; one edit, laid out once at its end.
    const QTextDocument *doc = RTB->document();
    const QString raw = doc->toRawText().left(std::max(doc->characterCount() - 1, 0));
    const QList<TitlePlace> places = FindTitlePlaces(raw, titles);
    RTB->beginEdits();
    for (auto p = places.crbegin(); p != places.crend(); ++p) {
        const int at = int(p->start);
        const int end = int(p->start + p->length);
        RTB->selectDocumentRange(end, end);
        RTB->setSelText(QStringLiteral("*"));
        RTB->selectDocumentRange(at, at);
        RTB->setSelText(QStringLiteral("`"));
        RTB->selectDocumentRange(at, at + 1);
        RTB->setSelFontSize(6);
    }
    RTB->endEdits();
    RTB->setSelStart(start);
    return true;
}

bool CardTextEditor::save()
{
    const QString rtf = RTB->TextRTF();
    if (!m_owner.storeText(rtf))
        return false; // nothing was lost: the edits stay in the box, in edit mode, for another try
    m_savedRtf = rtf;
    m_rtbHoldsSaved = true; // the box holds what the saved text was written from
    enterReadMode();
    return true;
}

void CardTextEditor::CmdSave_Click()
{
    if (m_owner.textChangeable())
        save();
    m_owner.giveFocusBack();
}

// --- Commands -----------------------------------------------------------------------------------

void CardTextEditor::SetEdit(const QString &command, const QString &value)
{
    if (RTB->Locked()) {
        ShowMsgBox(GetLangText(QStringLiteral("%224%")), 0, QString());
        return;
    }
    const QString left = QStringLiteral("Left Align"), right = QStringLiteral("Right Align"),
                  center = QStringLiteral("Center Align");
    try {
        if (command == right || command == left || command == center) {
            const int alignment = command == right ? 1 : (command == left ? 0 : 2);
            RTB->setSelAlignment(alignment);
            m_owner.reportToRibbon(command, QString(), 1);
            for (const QString &other : {left, right, center}) {
                if (other != command)
                    m_owner.reportToRibbon(other, QString(), 0);
            }
        } else if (command == QLatin1String("Font RTL") || command == QLatin1String("Font LTR")) {
            // The direction of the paragraphs under the selection; their other formats and the
            // selection stay (what turning \ltrpar into \rtlpar in the selection's RTF does).
            RTB->setSelRightToLeft(command == QLatin1String("Font RTL"));
        } else if (command == QLatin1String("Font Size")) {
            bool ok = false;
            const double size = value.trimmed().toDouble(&ok);
            if (ok && size > 0)
                RTB->setSelFontSize(size);
            const std::optional<double> now = RTB->SelFontSize();
            m_owner.reportToRibbon(command, now ? fontSizeText(*now) : QString(), -1);
        } else if (command == QLatin1String("Font Name")) {
            RTB->setSelFontName(value);
            m_owner.reportToRibbon(command, RTB->SelFontName().value_or(QString()), -1);
        } else if (command == QLatin1String("Font Bold")) {
            // A selection of mixed styles stays as it is.
            if (const auto on = RTB->SelBold())
                RTB->setSelBold(!*on);
            m_owner.reportToRibbon(command, QString(), RTB->SelBold().value_or(false) ? 1 : 0);
        } else if (command == QLatin1String("Font Italic")) {
            if (const auto on = RTB->SelItalic())
                RTB->setSelItalic(!*on);
            m_owner.reportToRibbon(command, QString(), RTB->SelItalic().value_or(false) ? 1 : 0);
        } else if (command == QLatin1String("Font Underline")) {
            if (const auto on = RTB->SelUnderline())
                RTB->setSelUnderline(!*on);
            m_owner.reportToRibbon(command, QString(), RTB->SelUnderline().value_or(false) ? 1 : 0);
        } else if (command == QLatin1String("Font Color")) {
            RTB->setSelColor(int(qint64(CardGeometry::leadingNumber(value))));
        }
    } catch (...) {
    }
    // The bar shows the change too, whether it came from a shortcut or from the ribbon.
    CheckRTB();
}

void CardTextEditor::setAlignmentCommand(int alignment)
{
    RTB->setSelAlignment(alignment);
    focusText();
    CheckRTB();
}

void CardTextEditor::CheckRTB()
{
    PicFont->mirror(*RTB);
}

void CardTextEditor::toggleHighlight()
{
    // Black reads as 0 and gets the highlight like text without one.
    if (GetSelBackColor(*RTB) > 0)
        SetSelBackColor(*RTB, -1);
    else
        SetSelBackColor(*RTB, int(appState().HighlightColor));
}

void CardTextEditor::chooseTextColor()
{
    const QColor c = askColor(m_view, PicFont->swatch());
    if (c.isValid()) {
        PicFont->setSwatch(c);
        RTB->setSelColor(int(winFromColor(c)));
        appState().SetLastColor(winFromColor(c));
    }
    focusText();
}

void CardTextEditor::chooseHighlightColor()
{
    const QColor c = askColor(m_view, colorFromWin(appState().HighlightColor));
    if (c.isValid()) {
        appState().SetHighlightColor(winFromColor(c));
        toggleHighlight();
    }
    focusText();
}

QColor CardTextEditor::swatchColor() const
{
    return PicFont->swatch();
}

void CardTextEditor::applySwatchColor()
{
    RTB->setSelColor(int(winFromColor(PicFont->swatch())));
}

void CardTextEditor::CmdFormulla_Click()
{
    RTB->setSelRTF(appState().eqrtf);
    focusText();
}

void CardTextEditor::MnuRtbPaste_Click()
{
    if (RTB->Locked())
        return;
    // Where the clipboard's plain text lost characters, its Unicode text is pasted as plain text.
    // Both are read within the bound of a paste; text past it goes to the box's paste, which
    // refuses it and says so.
    const QString plain = GetClipboardUnicode(m_view);
    if (plain.contains(QLatin1String("??")))
        RTB->setSelText(plain);
    else
        RTB->paste();
}

// --- Keys ---------------------------------------------------------------------------------------

void CardTextEditor::RTB_KeyDown(qint16 &keyCode, qint16 &shift)
{
    const bool digit = (keyCode >= 48 && keyCode <= 57) || (keyCode >= 96 && keyCode <= 105);
    if (digit && RTB->Locked())
        return; // goes on to the answer keys
    if (!RTB->Locked() && (shift == 2 || shift == 3)) {
        try {
            switch (keyCode) {
            case 66:
                if (const auto on = RTB->SelBold())
                    RTB->setSelBold(!*on);
                keyCode = 0;
                break;
            case 73:
                if (const auto on = RTB->SelItalic())
                    RTB->setSelItalic(!*on);
                keyCode = 0;
                break;
            case 85:
                if (const auto on = RTB->SelUnderline())
                    RTB->setSelUnderline(!*on);
                keyCode = 0;
                break;
            case 72:
                if (shift == 3) {
                    toggleHighlight();
                    keyCode = 0;
                }
                break;
            case 219:
                stepFontSizes(false);
                keyCode = 0;
                break;
            case 221:
                stepFontSizes(true);
                keyCode = 0;
                break;
            default:
                break;
            }
        } catch (...) {
        }
    }
    if (keyCode == 27 && !RTB->Locked() && m_owner.escDropsEdits())
        setLocked(true); // leaves edit mode without saving
    if (RTB->Locked())
        m_owner.keyToHost(keyCode, shift);
    if (shift == 2)
        ShortCut(keyCode);
}

void CardTextEditor::ShortCut(qint16 &keyCode)
{
    const QChar letter = QChar(ushort(keyCode));
    if (RTB->Locked()) {
        if (letter == QLatin1Char('E') && m_owner.textChangeable()) {
            setLocked(false);
            keyCode = 0;
        }
    } else {
        switch (letter.unicode()) {
        case 'F':
            CmdFormulla_Click();
            break;
        case 'S':
            if (m_owner.textEditable())
                CmdSave_Click();
            break;
        case 'I':
            SetEdit(QStringLiteral("Font Italic"), QString());
            break;
        case 'U':
            SetEdit(QStringLiteral("Font Underline"), QString());
            break;
        case 'B':
            SetEdit(QStringLiteral("Font Bold"), QString());
            break;
        case 'L':
            SetEdit(QStringLiteral("Left Align"), QString());
            break;
        case 'R':
            SetEdit(QStringLiteral("Right Align"), QString());
            break;
        case 'E':
            SetEdit(QStringLiteral("Center Align"), QString());
            break;
        case 'O':
            applySwatchColor();
            break;
        default:
            break;
        }
        if (QStringLiteral("EIRLOUBSF").contains(letter) && keyCode != 0)
            keyCode = 0;
    }
    focusText();
}

void CardTextEditor::stepFontSizes(bool larger)
{
    const int s = RTB->SelStart();
    const int n = RTB->SelLength();
    if (n <= 0)
        return;
    QTextDocument *doc = RTB->document();
    const QTextCursor sel = RTB->textCursor();
    const int start = sel.selectionStart();
    const int end = sel.selectionEnd();
    // Runs of one size, gathered first: changing a size splits and merges the fragments.
    struct Run
    {
        int from, to;
        double size;
    };
    QList<Run> runs;
    const QFont docFont = doc->defaultFont();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int from = std::max(start, f.position());
            const int to = std::min(end, f.position() + f.length());
            if (from >= to)
                continue;
            const double size =
                RichTextFormat::pointSize(RichTextFormat::effectiveFont(f.charFormat(), docFont));
            if (!runs.isEmpty() && runs.last().to == from && runs.last().size == size)
                runs.last().to = to;
            else
                runs.append({from, to, size});
        }
    }
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (const Run &r : std::as_const(runs)) {
        if (!(r.size >= 1))
            continue;
        const double size = larger ? r.size + 2 : (r.size > 2 ? r.size - 2 : r.size);
        if (size == r.size)
            continue;
        edit.setPosition(r.from);
        edit.setPosition(r.to, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontPointSize(size);
        edit.mergeCharFormat(f);
    }
    edit.endEditBlock();
    RTB->setSelStart(s);
    RTB->setSelLength(n);
}

// --- Pointer and clicks -------------------------------------------------------------------------

void CardTextEditor::updatePointer(QMouseEvent *event)
{
    if (!RTB->Locked())
        return;
    QWidget *window = m_owner.hostWindow();
    if (!window || window != QApplication::activeWindow())
        return;
    const int c = RTB->charFromPos(event->position().toPoint());
    const QString plain = RTB->Text();
    const QString padded = QLatin1Char(' ') + plain + QLatin1Char(' ');
    // An in-text audio marker "<NN)" around the pointer (padded positions count from 1).
    const qsizetype lt = padded.lastIndexOf(QLatin1Char('<'), c);
    const qsizetype rp = padded.indexOf(QLatin1Char(')'), c);
    const bool marker = lt >= 0 && rp >= 0 && rp - lt == 3;
    const bool answer = c < plain.size() && underlinedBefore(c);
    RTB->viewport()->setCursor(marker || answer ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void CardTextEditor::showTextMenu(std::optional<QPoint> at)
{
    if (RTB->Locked()) {
        popupCardMenu(MnuRTBClick, nullptr, at);
        m_owner.afterReadMenu();
    } else {
        const bool selection = RTB->SelLength() > 0;
        MnuRtbUndo->setEnabled(RTB->canUndo());
        MnuRtbCopy->setEnabled(selection);
        MnurtbCut->setEnabled(selection);
        MnuRtbDelete->setEnabled(selection);
        popupCardMenu(MnuRtbClick3, nullptr, at);
    }
}

void CardTextEditor::RTB_MouseUp(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        showTextMenu();
        return;
    }
    if (m_owner.answerClick())
        return;
    CheckRTB();
    if (RTB->Locked())
        m_owner.wordClick();
}

bool CardTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (m_closing)
        return false;
    const QEvent::Type type = event->type();
    if (watched == RTB && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const qint16 original = qint16(VirtualKeyCode(key));
        qint16 code = original;
        qint16 shift = qint16(KeyShiftState(key->modifiers()));
        const bool editing = !RTB->Locked();
        RTB_KeyDown(code, shift);
        if (original != 0 && code == 0)
            return true; // handled
        if (original == 27 && editing) {
            // Esc that left the editing is not the window's as well; one that kept the text is.
            return RTB->Locked();
        }
        if (!key->text().isEmpty()) {
            qint16 ascii = qint16(key->text().at(0).unicode());
            m_owner.answerKey(ascii);
            if (ascii == 0)
                return true;
        }
        return false;
    }
    if (watched == RTB && type == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The menu key or Shift+F10: the menu a right click opens, at the caret.
        event->accept();
        showTextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (watched == m_rtbViewport) {
        if (type == QEvent::MouseButtonRelease)
            RTB_MouseUp(static_cast<QMouseEvent *>(event));
        else if (type == QEvent::MouseMove)
            updatePointer(static_cast<QMouseEvent *>(event));
        return false;
    }
    if (watched == PicFont->CmdRightDir && type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        SetTextDirection(*RTB); // every paragraph gets the direction of its first letter
        return false;
    }
    return QObject::eventFilter(watched, event);
}
