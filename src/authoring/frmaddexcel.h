#pragma once

#include "sheetreader.h"
#include "textformats.h"

#include <QDialog>
#include <QList>
#include <QTimer>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class RichTextBox;

// The spreadsheet window: reads the cells copied in a spreadsheet program from the clipboard,
// shows the rows one at a time (side A above, side B below) with five format boxes for each side,
// and adds every row as a card of the open set.
class FrmAddExcel : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAddExcel(QWidget *parent = nullptr);

    // Opens the window modal over the open set.
    static void open(QWidget *parent);

    // Rows 1 to RowCount() are SheetRows[0] to SheetRows[RowCount() - 1].
    QList<SheetRow> SheetRows;
    int RowCount() const { return int(SheetRows.size()); }
    int CurrentRow = 0;
    // True while the window itself loads or formats the boxes: their changes are no edits then.
    bool Filling = false;

    // The first pass, 200 ms after loading: reads and formats every row, shows row 1.
    void Timer1_Timer();
    // Asks, then reads the clipboard into the rows, formatted as the boxes say; false when the user
    // declined (the window then closes).
    bool AddExcel();
    // Shows row n; with change, applies the boxes' choices to it and stores it. Without change,
    // or when n is no row, every box goes back to no change.
    void setrtb(int n, bool change);
    // The boxes' choices on every row (a cell that was RTF keeps its own RTF, its text is renewed).
    void SetRTBall();
    // What side A's (0) or side B's (1) boxes ask for.
    TextFormats sideFormat(int side) const;

    void CmdNext_Click();
    void CmdPrev_Click();
    void CmdApply_Click();
    void CmdOK_Click();

    QComboBox *CmbFont1 = nullptr, *CmbFontSize1 = nullptr, *CmbTextAlign1 = nullptr, *CmbTextDir1 = nullptr,
              *CmbBold1 = nullptr;
    QComboBox *CmbFont2 = nullptr, *CmbFontSize2 = nullptr, *CmbTextAlign2 = nullptr, *CmbTextDir2 = nullptr,
              *CmbBold2 = nullptr;
    RichTextBox *RT1 = nullptr;
    RichTextBox *Rt2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *CmdPrev = nullptr;
    QPushButton *CmdNext = nullptr;
    QPushButton *CmdApply = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdCancel = nullptr;
    QTimer Timer1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void noChange();
    void showCount(const QString &key, int n);
    void storeEdit(int side);
    void setBusy(bool busy);

    // Hidden boxes in which all rows are made and formatted, the shown ones left alone.
    RichTextBox *m_workA = nullptr;
    RichTextBox *m_workB = nullptr;
    QScrollArea *m_attributes = nullptr; // holds Label2
    bool m_busy = false;
};
