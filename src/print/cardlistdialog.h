#pragma once

#include "printcard.h"
#include "printoptions.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QPushButton;

// What the print window and the Anki package window share: a fixed-size window over the cards of
// a list handed over by the report window (or the open set's cards), their card selection (which
// list, in which order, from which card to which, which sides, first enters removed, pictures),
// the button that starts the run and the one that cancels, and a run that closing the window
// stops. Each window makes the controls in its own order and places them itself.
class CardListDialog : public QDialog
{
    Q_OBJECT
public:
    // "(id,id,...)" of the cards ticked in the report window, offered as the list "List"; empty
    // for the open set's cards.
    QString ExportCardIds;

    QComboBox *CmbList = nullptr;
    QComboBox *CmbSort = nullptr;
    QComboBox *CmbStart = nullptr;
    QComboBox *CmbEnd = nullptr;
    QCheckBox *ChkPrintSide[2] = {}; // 0 side B, 1 side A
    QCheckBox *ChkRemoveEnters = nullptr;
    QCheckBox *ChkPic = nullptr;
    QPushButton *CmdPrint = nullptr;
    QPushButton *CmdCancel = nullptr;

    virtual bool running() const = 0;

public slots:
    virtual void CmdPrint_Click() = 0;
    void CmdCancel_Click();
    void reject() override;

protected:
    CardListDialog(const QString &exportCardIds, QWidget *parent, const QString &name, const QString &title,
                   double fontSize, int widthTwips, int heightTwips);
    ~CardListDialog() override;

    // The start button (default) and the cancel button, connected.
    void addButtons(const QString &startCaption);
    // The list and sort choices, as the list handed over allows. "To" proposes the last card of the
    // chosen list where it holds fewer than the usual 15, and follows the list chosen until the
    // user types another number.
    void fillSelection();
    // The selection as chosen: the list, its order, the range, the sides, first enters removed
    // and pictures.
    void readSelection(PrintOptions &options) const;

    // The cards the selection names, gathered, and the range of them to take.
    struct Selection
    {
        enum Outcome { NoList, ReadFailed, NoCards, BadRange, Ready } outcome = NoList;
        QList<PrintCard> cards;
        int first = 0, last = 0;
    };
    Selection selectCards(const PrintOptions &options) const;

    void proposeEnd();

    // Asks the run going on to stop (closing the window during a run).
    virtual void stopRun();
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_proposedEnd = QStringLiteral("15");
};
