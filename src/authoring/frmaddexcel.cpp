#include "frmaddexcel.h"

#include "frmmsgboxadd.h"
#include "sheetinsert.h"

#include "core/appstate.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"
#include "platform/widgets/numberboxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The attribute text shown under the boxes is cut here; the row keeps all of it.
constexpr int MaxAttributesShown = 4000;

// Font and size boxes take a typed text too; the others only their entries.
QComboBox *formatBox(QWidget *parent, const char *name, const QStringList &entries, bool editable = false)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFont(tahomaFont(8.25));
    box->addItems(entries);
    return box;
}

QStringList sizes()
{
    QStringList list;
    for (int n = 6; n <= 28; ++n)
        list << QString::number(n);
    return list << QStringLiteral("36") << QStringLiteral("72");
}

QStringList texts(std::initializer_list<const char *> keys)
{
    QStringList list;
    for (const char *key : keys)
        list << GetLangText(key);
    return list;
}

} // namespace

FrmAddExcel::FrmAddExcel(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAddExcel"));
    setWindowTitle(QStringLiteral("Add"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);

    const QStringList aligns = texts({"%128%", "%163%", "%50%", "%23%"});
    const QStringList bolds = texts({"%159%", "%46%", "%228%"});
    const QStringList directions = texts({"%133%", "%164%", "%134%", "%45%"});
    CmbFont1 = formatBox(this, "CmbFont1", QStringList{GetLangText("%115%")} + appState().FontList, true);
    CmbFontSize1 = formatBox(this, "CmbFontSize1", sizes(), true);
    CmbTextAlign1 = formatBox(this, "CmbTextAlign1", aligns);
    CmbTextDir1 = formatBox(this, "CmbTextDir1", directions);
    CmbBold1 = formatBox(this, "CmbBold1", bolds);
    CmbFont2 = formatBox(this, "CmbFont2", appState().FontList, true);
    CmbFontSize2 = formatBox(this, "CmbFontSize2", sizes(), true);
    CmbTextAlign2 = formatBox(this, "CmbTextAlign2", aligns);
    CmbTextDir2 = formatBox(this, "CmbTextDir2", directions);
    CmbBold2 = formatBox(this, "CmbBold2", bolds);
    for (QComboBox *font : {CmbFont1, CmbFont2})
        fitComboEntries(font, {GetLangText("%115%"), QStringLiteral("Tahoma")}, true);
    for (QComboBox *size : {CmbFontSize1, CmbFontSize2}) {
        fitComboEntries(size, {GetLangText("%176%")});
        NumberBoxes::mark(size);
    }
    for (QComboBox *box : {CmbTextAlign1, CmbTextDir1, CmbBold1, CmbTextAlign2, CmbTextDir2, CmbBold2})
        fitComboEntries(box, {});

    // The first formatting of every row: side A Tahoma 18 bold centred, side B Tahoma 14 regular
    // left-aligned, no direction.
    CmbFont1->setCurrentText(QStringLiteral("Tahoma"));
    CmbFontSize1->setCurrentText(QStringLiteral("18"));
    CmbTextAlign1->setCurrentIndex(2);
    CmbBold1->setCurrentIndex(1);
    CmbTextDir1->setCurrentIndex(2);
    CmbFont2->setCurrentText(QStringLiteral("Tahoma"));
    CmbFontSize2->setCurrentText(QStringLiteral("14"));
    CmbTextAlign2->setCurrentIndex(0);
    CmbBold2->setCurrentIndex(0);
    CmbTextDir2->setCurrentIndex(2);

    RT1 = new RichTextBox(this);
    RT1->setObjectName(QStringLiteral("RT1"));
    Rt2 = new RichTextBox(this);
    Rt2->setObjectName(QStringLiteral("Rt2"));
    m_workA = new RichTextBox(this);
    m_workB = new RichTextBox(this);
    m_workA->hide();
    m_workB->hide();
    for (RichTextBox *box : {RT1, Rt2})
        box->setMinimumHeight(twipsToPixels(900));

    Label1 = new QLabel(QStringLiteral("Num:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(9.75));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Label2->setTextFormat(Qt::PlainText);
    // The attribute text is shown as written, paths left to right.
    Label2->setLayoutDirection(Qt::LeftToRight);
    // The attribute text scrolls in a place of its own, so that the buttons beside it stay put
    // whatever its length.
    m_attributes = textScrollArea(this, QStringLiteral("Attributes"), Label2);
    m_attributes->setFixedHeight(twipsToPixels(675));

    CmdPrev = kitButton(this, QStringLiteral("CmdPrev"), QStringLiteral("<"));
    CmdPrev->setToolTip(QStringLiteral("Previous"));
    CmdNext = kitButton(this, QStringLiteral("CmdNext"), QStringLiteral(">"));
    CmdNext->setToolTip(QStringLiteral("Next"));
    CmdApply = kitButton(this, QStringLiteral("CmdApply"), QStringLiteral("Apply to all"));
    CmdApply->setToolTip(QStringLiteral("Chnage All Font settings to selected settings"));
    CmdOk = kitButton(this, QStringLiteral("CmdOk"), QStringLiteral("Add"));
    CmdOk->setToolTip(QStringLiteral("Add All List to FlashCard set"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    CmdCancel->setToolTip(QStringLiteral("Close"));
    for (QPushButton *b : {CmdPrev, CmdNext, CmdApply, CmdOk, CmdCancel})
        b->setAutoDefault(false);
    CmdPrev->setMinimumWidth(twipsToPixels(615));
    CmdNext->setMinimumWidth(twipsToPixels(615));

    const auto formatRow = [](std::initializer_list<QComboBox *> boxes) {
        auto *row = new QHBoxLayout;
        // Side by side; room to spare goes to the font box, whose names are the longest.
        for (QComboBox *box : boxes)
            row->addWidget(box, box->objectName().startsWith(QLatin1String("CmbFont")) ? 2 : 1);
        return row;
    };
    auto *main = new QVBoxLayout(this);
    main->addLayout(formatRow({CmbFont1, CmbFontSize1, CmbTextAlign1, CmbTextDir1, CmbBold1}));
    main->addWidget(RT1, 1);
    main->addLayout(formatRow({CmbFont2, CmbFontSize2, CmbTextAlign2, CmbTextDir2, CmbBold2}));
    main->addWidget(Rt2, 1);
    auto *bottom = new QHBoxLayout;
    auto *labels = new QVBoxLayout;
    labels->addWidget(Label1);
    labels->addWidget(m_attributes);
    labels->addStretch(1);
    bottom->addLayout(labels, 1);
    auto *buttons = new QGridLayout;
    buttons->addWidget(CmdPrev, 0, 0);
    buttons->addWidget(CmdNext, 0, 1);
    buttons->addWidget(CmdApply, 0, 2);
    buttons->addWidget(CmdOk, 1, 0, 1, 2);
    buttons->addWidget(CmdCancel, 1, 2);
    buttons->setRowStretch(2, 1);
    bottom->addLayout(buttons);
    main->addLayout(bottom);

    // The keyboard goes through the window as it reads: each side's formats, then its text.
    QWidget *order[] = {CmbFont1, CmbFontSize1, CmbTextAlign1, CmbTextDir1, CmbBold1, RT1,
                        CmbFont2, CmbFontSize2, CmbTextAlign2, CmbTextDir2, CmbBold2, Rt2,
                        CmdPrev,  CmdNext,      CmdApply,      CmdOk,       CmdCancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Nothing to edit until a row is shown.
    for (RichTextBox *box : {RT1, Rt2})
        box->setReadOnly(true);

    applyFormBackColor(this);
    ApplyLanguage(this, QStringLiteral("FrmAddExcel"));
    // The design's size, made wider where the format boxes need the room.
    resize(std::max(twipsToPixels(6585), minimumSizeHint().width()), twipsToPixels(6045));

    for (QComboBox *box : {CmbFont1, CmbFontSize1, CmbTextAlign1, CmbTextDir1, CmbBold1, CmbFont2,
                           CmbFontSize2, CmbTextAlign2, CmbTextDir2, CmbBold2}) {
        // A choice, picked or typed and confirmed, applies all ten boxes to the row shown.
        connect(box, &QComboBox::activated, this, [this] { setrtb(CurrentRow, true); });
        if (box->isEditable())
            connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { setrtb(CurrentRow, true); });
    }
    connect(RT1, &RichTextBox::Change, this, [this] { storeEdit(0); });
    connect(Rt2, &RichTextBox::Change, this, [this] { storeEdit(1); });
    connect(CmdPrev, &QPushButton::clicked, this, &FrmAddExcel::CmdPrev_Click);
    connect(CmdNext, &QPushButton::clicked, this, &FrmAddExcel::CmdNext_Click);
    connect(CmdApply, &QPushButton::clicked, this, &FrmAddExcel::CmdApply_Click);
    connect(CmdOk, &QPushButton::clicked, this, &FrmAddExcel::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmAddExcel::reject);

    Timer1.setSingleShot(true);
    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, &FrmAddExcel::Timer1_Timer);
    Timer1.start();
}

void FrmAddExcel::open(QWidget *parent)
{
    if (appState().LibraryId() < 1)
        return;
    FrmAddExcel window(parent);
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), window.windowTitle(), 0, QStringLiteral("FrmAddExcel")},
                          &answer))
        return;
    centreOnScreen(&window);
    window.exec();
}

void FrmAddExcel::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *b : {CmdPrev, CmdNext, CmdApply, CmdOk, CmdCancel})
        b->setEnabled(!busy);
    for (RichTextBox *box : {RT1, Rt2})
        box->setReadOnly(busy || RowCount() == 0);
}

void FrmAddExcel::closeEvent(QCloseEvent *event)
{
    // The rows are being read or stored: the window closes once that has ended.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmAddExcel::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void FrmAddExcel::showCount(const QString &key, int n)
{
    Label1->setText(InInterfaceDigits(GetLangText(key) + QString::number(n) + GetLangText("%11%") +
                                      QString::number(RowCount()) + GetLangText("%12%")));
}

void FrmAddExcel::Timer1_Timer()
{
    Timer1.stop();
    // Reading gives every row its first formatting too.
    if (!AddExcel())
        return;
    CurrentRow = 0;
    setrtb(0, false);
    CurrentRow = 1;
    setrtb(1, false);
}

bool FrmAddExcel::AddExcel()
{
    if (ShowMsgBox(GetLangText("%155%"), 1, QString()) != 1) {
        reject();
        return false;
    }
    setBusy(true);
    SheetRows.clear();
    const SheetReader::Clipboard clip = SheetReader::clipboard(QApplication::clipboard()->mimeData());
    const SheetReader::Result read = SheetReader::split(clip, [this](int lines) {
        Label1->setText(GetLangText("%131%") + QStringLiteral(".......").left((lines / 100) % 5 + 1));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (read.status == SheetReader::TooBig)
        ShowMsgBox(GetLangText("sheettoobig").arg(SheetReader::MaxBytes / (1024 * 1024)), 0, QString());
    else if (read.status == SheetReader::TooManyLines)
        ShowMsgBox(GetLangText("sheettoomanylines").arg(SheetReader::MaxLines), 0, QString());
    else if (read.status == SheetReader::TooManyCells)
        ShowMsgBox(GetLangText("sheettoomanycells").arg(read.line).arg(read.cells), 0, QString());
    else if (read.rows.isEmpty() && !clip.notHandedOver) // a failed hand-over is said by the reader
        ShowMsgBox(GetLangText("sheetnocells"), 0, QString());
    SheetRows = read.rows;

    // The boxes' first choices go on with the rich text, which spares every row a second pass.
    const TextFormats a = sideFormat(0);
    const TextFormats b = sideFormat(1);
    Filling = true;
    for (int n = 1; n <= RowCount(); ++n) {
        CurrentRow = n;
        SheetReader::makeRich(SheetRows[n - 1], *m_workA, *m_workB, a, b);
        if (n % 100 == 0) {
            showCount(QStringLiteral("%144%"), n);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    Filling = false;
    setBusy(false);
    return true;
}

TextFormats FrmAddExcel::sideFormat(int side) const
{
    QComboBox *font = side == 0 ? CmbFont1 : CmbFont2;
    QComboBox *size = side == 0 ? CmbFontSize1 : CmbFontSize2;
    QComboBox *bold = side == 0 ? CmbBold1 : CmbBold2;
    QComboBox *align = side == 0 ? CmbTextAlign1 : CmbTextAlign2;
    QComboBox *direction = side == 0 ? CmbTextDir1 : CmbTextDir2;
    TextFormats f;
    if (!font->currentText().isEmpty() && font->currentText() != GetLangText("%115%"))
        f.font = font->currentText();
    bool ok = false;
    const double points = size->currentText().toDouble(&ok);
    // A typed size that is no positive number changes nothing.
    if (ok && points > 0)
        f.size = points;
    if (const int e = bold->currentIndex(); e == 0 || e == 1)
        f.bold = e == 1;
    if (const int e = align->currentIndex(); e >= 0 && e <= 2)
        f.alignment = e;
    switch (direction->currentIndex()) {
    case 0:
        f.direction = TextFormats::LeftToRight;
        break;
    case 1:
        f.direction = TextFormats::RightToLeft;
        break;
    case 3:
        f.direction = TextFormats::ByContent;
        break;
    default:
        break;
    }
    return f;
}

void FrmAddExcel::noChange()
{
    CmbFont1->setCurrentText(GetLangText("%115%"));
    CmbFontSize1->setCurrentText(GetLangText("%176%"));
    CmbTextAlign1->setCurrentIndex(3);
    CmbBold1->setCurrentIndex(2);
    CmbTextDir1->setCurrentIndex(2);
    CmbFont2->setCurrentText(GetLangText("%115%"));
    CmbFontSize2->setCurrentText(GetLangText("%176%"));
    CmbTextAlign2->setCurrentIndex(3);
    CmbTextDir2->setCurrentIndex(2);
    CmbBold2->setCurrentIndex(2);
}

void FrmAddExcel::setrtb(int n, bool change)
{
    Filling = true;
    if (n >= 1 && n <= RowCount()) {
        CurrentRow = n;
        showCount(QStringLiteral("%144%"), n);
        SheetRow &row = SheetRows[n - 1];
        Label2->setText(row.Attributes.size() > MaxAttributesShown
                            ? row.Attributes.left(MaxAttributesShown) + QChar(0x2026)
                            : row.Attributes);
        RT1->setTextRTF(row.RtfA);
        Rt2->setTextRTF(row.RtfB);
        if (change) {
            sideFormat(0).applyToWhole(*RT1);
            sideFormat(1).applyToWhole(*Rt2);
            // A choice made on the row shown re-formats a cell that was RTF too.
            row.RtfA = RT1->TextRTF();
            row.TextA = RT1->Text();
            row.RtfB = Rt2->TextRTF();
            row.TextB = Rt2->Text();
            Filling = false;
            return;
        }
    }
    noChange();
    Filling = false;
}

void FrmAddExcel::SetRTBall()
{
    Filling = true;
    const TextFormats a = sideFormat(0);
    const TextFormats b = sideFormat(1);
    for (int i = 1; i <= RowCount(); ++i) {
        if (i % 100 == 0) {
            showCount(QStringLiteral("%144%"), i);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        SheetRow &row = SheetRows[i - 1];
        m_workA->setTextRTF(row.RtfA);
        m_workB->setTextRTF(row.RtfB);
        a.applyToWhole(*m_workA);
        b.applyToWhole(*m_workB);
        if (!(row.RtfCells & 1))
            row.RtfA = m_workA->TextRTF();
        if (!(row.RtfCells & 2))
            row.RtfB = m_workB->TextRTF();
        row.TextA = m_workA->Text();
        row.TextB = m_workB->Text();
    }
}

void FrmAddExcel::storeEdit(int side)
{
    if (Filling || CurrentRow < 1 || CurrentRow > RowCount())
        return;
    SheetRow &row = SheetRows[CurrentRow - 1];
    if (side == 0) {
        row.RtfA = RT1->TextRTF();
        row.TextA = RT1->Text();
    } else {
        row.RtfB = Rt2->TextRTF();
        row.TextB = Rt2->Text();
    }
}

void FrmAddExcel::CmdNext_Click()
{
    setrtb(CurrentRow + 1, false);
}

void FrmAddExcel::CmdPrev_Click()
{
    setrtb(CurrentRow - 1, false);
}

void FrmAddExcel::CmdApply_Click()
{
    if (ShowMsgBox(GetLangText("%1%"), 4, QString()) == 6) {
        setBusy(true);
        SetRTBall();
        setBusy(false);
    }
    setrtb(CurrentRow, false);
}

void FrmAddExcel::CmdOK_Click()
{
    if (m_busy)
        return;
    setBusy(true);
    const int count = RowCount();
    const SheetInsert::Result r = SheetInsert::insert(
        SheetRows, [this](const QString &title) { return FrmMsgBoxAdd::ask(title, this); },
        [this, count](int row) {
            if (row % 50 == 0 || row == count) {
                showCount(QStringLiteral("%22%"), row);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
    setBusy(false);
    if (!r.outcome.stored) {
        // The rows stay, to be added again once the cause is mended.
        ShowMsgBox(GetLangText("sheetinsertfailed").arg(StagedStore::failureText(r.outcome)), 0, QString());
        return;
    }
    QStringList lines{GetLangText("%243%"), GetLangText("sheetsummary").arg(r.added).arg(r.skipped).arg(r.missingMedia)};
    // The message scrolls: every note is named, as far as a box can show in good time.
    lines += r.notes.mid(0, SheetInsert::MaxNotesNamed);
    if (r.notes.size() > SheetInsert::MaxNotesNamed)
        lines << GetLangText("sheetmorenotes").arg(r.notes.size() - SheetInsert::MaxNotesNamed);
    ShowMsgBox(lines.join(QLatin1Char('\n')), 0, QString());
    accept();
}
