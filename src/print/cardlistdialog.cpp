#include "cardlistdialog.h"

#include "printrun.h"
#include "printselection.h"

#include "core/appstate.h"
#include "core/cardlistwindow.h"
#include "core/dberror.h"
#include "core/frmprogress.h"
#include "core/serialdate.h"
#include "core/windowlook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>

CardListDialog::CardListDialog(const QString &exportCardIds, QWidget *parent, const QString &name,
                               const QString &title, double fontSize, int widthTwips, int heightTwips)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ExportCardIds(exportCardIds)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setFont(tahomaFont(fontSize));
    setFixedSizeTwips(this, widthTwips, heightTwips);
}

CardListDialog::~CardListDialog()
{
    // The card list belongs to the opening it came with.
    ExportCardIds.clear();
}

void CardListDialog::addButtons(const QString &startCaption)
{
    CmdPrint = kitButton(this, QStringLiteral("CmdPrint"), startCaption);
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("Cancel"));
    CmdPrint->setDefault(true);
    connect(CmdPrint, &QPushButton::clicked, this, &CardListDialog::CmdPrint_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &CardListDialog::CmdCancel_Click);
}

void CardListDialog::fillSelection()
{
    fillCardListChoices(CmbList, CmbSort, ExportCardIds);
    proposeEnd();
    connect(CmbList, &QComboBox::currentIndexChanged, this, &CardListDialog::proposeEnd);
}

void CardListDialog::proposeEnd()
{
    constexpr int UsualEnd = 15;
    if (CmbEnd->currentText() != m_proposedEnd)
        return; // a number the user typed stays
    PrintOptions o;
    o.list = CmbList->currentIndex();
    o.cardIds = ExportCardIds;
    int cards = 0;
    try {
        if (o.list != PrintOptions::CardList || !ExportCardIds.isEmpty())
            cards =
                PrintSelection::count(o, appState().UserId(), appState().LibraryId(), SerialDate::today());
    } catch (const DbError &) {
        // The run says what it cannot read.
    }
    // An empty list keeps the usual number: the run says that it holds no card.
    m_proposedEnd = QString::number(cards > 0 ? std::min(cards, UsualEnd) : UsualEnd);
    CmbEnd->setEditText(m_proposedEnd);
}

void CardListDialog::readSelection(PrintOptions &o) const
{
    o.list = CmbList->currentIndex();
    o.sort = CmbSort->currentIndex();
    o.cardIds = ExportCardIds;
    o.start = PrintOptions::readNumber(CmbStart->currentText(), 0);
    o.end = PrintOptions::readNumber(CmbEnd->currentText(), 0);
    o.sideB = ChkPrintSide[0]->isChecked();
    o.sideA = ChkPrintSide[1]->isChecked();
    o.removeEnters = ChkRemoveEnters->isChecked();
    o.pictures = ChkPic->isChecked();
}

CardListDialog::Selection CardListDialog::selectCards(const PrintOptions &options) const
{
    Selection s;
    if (options.list == PrintOptions::CardList && ExportCardIds.isEmpty())
        return s; // the list was handed over empty
    try {
        s.cards =
            PrintSelection::gather(options, appState().UserId(), appState().LibraryId(), SerialDate::today());
    } catch (const DbError &) {
        s.outcome = Selection::ReadFailed;
        return s;
    }
    if (s.cards.isEmpty()) {
        s.outcome = Selection::NoCards;
        return s;
    }
    const auto range = PrintRun::range(options, int(s.cards.size()));
    if (!range) {
        s.outcome = Selection::BadRange;
        return s;
    }
    s.outcome = Selection::Ready;
    s.first = range->first;
    s.last = range->second;
    return s;
}

void CardListDialog::CmdCancel_Click()
{
    close();
}

void CardListDialog::stopRun()
{
    FrmProgress::ProgressCancelled = true;
}

// Closing the window during a run stops it; the window closes once the run has ended.
void CardListDialog::closeEvent(QCloseEvent *event)
{
    if (running()) {
        stopRun();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CardListDialog::reject()
{
    if (running()) {
        stopRun();
        return;
    }
    QDialog::reject();
}
