#pragma once

#include "cardlistdialog.h"
#include "printoptions.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class PageTarget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The print window: which cards to print, in which order and how, then the print run itself.
// Nothing chosen is kept; every opening starts from the defaults.
class FrmPrintSettings : public CardListDialog
{
    Q_OBJECT
public:
    // exportCardIds: "(id,id,...)" of the cards ticked in the report window, offered as the list
    // "List"; empty for the open set's cards.
    explicit FrmPrintSettings(const QString &exportCardIds = QString(), QWidget *parent = nullptr);

    // Opens the window modeless over parent. An open window comes to the front, unless a new card
    // list is handed over while it is idle: it then starts again with that list.
    static FrmPrintSettings *open(QWidget *parent, const QString &exportCardIds = QString());
    static FrmPrintSettings *instance();

    // The options as the run reads them when Print is pressed.
    PrintOptions readOptions() const;
    bool running() const override { return m_running; }

    QComboBox *CmbGroup = nullptr;
    QComboBox *CmbColor = nullptr;
    QComboBox *CmbQuality = nullptr;
    QComboBox *CmbCardsPerPage = nullptr;
    QComboBox *CmbAddEnters = nullptr;
    QComboBox *CmbScale[2] = {}; // 0 side B, 1 side A
    QCheckBox *ChkDetail = nullptr;

public slots:
    void CmdPrint_Click() override;

private:
    void Form_Load();
    void placeControls();
    // The printer dialog: a printer or a PDF file, or nothing when the user cancels.
    std::unique_ptr<PageTarget> choosePrinter();

    QList<QLabel *> m_labels;
    bool m_running = false;
};
