#pragma once

#include "fontreformat.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class RichTextBox;

// The re-formatting window: font, size, bold, italic, direction, alignment and colours for side
// A, side B or both sides of every card of the open set, on the whole text, its first line, what
// follows it, or the words that match the other side. Two samples show the choices.
class FrmFontSetting : public QDialog
{
    Q_OBJECT

public:
    explicit FrmFontSetting(QWidget *parent = nullptr);

    // Opens the window modal over the open set.
    static void open(QWidget *parent);

    // What the controls ask for.
    FontChoices choices() const;

    void ChangeSample();
    void CmdApply_Click();
    void CmdReset_Click();
    void CmdForColor_Click();
    void CmdBackColor_Click();
    void ChkA_Click();
    void ChkB_Click();

    QComboBox *CmbFont = nullptr;
    QComboBox *CmbSize = nullptr;
    QComboBox *CmbState = nullptr;
    QComboBox *CmbItalic = nullptr;
    QComboBox *CmbDirection = nullptr;
    QComboBox *CmbBold = nullptr;
    QComboBox *CmbAlign = nullptr;
    QPushButton *CmdForColor = nullptr;
    QPushButton *CmdBackColor = nullptr;
    QCheckBox *ChkA = nullptr;
    QCheckBox *ChkB = nullptr;
    RichTextBox *RTA = nullptr; // the samples
    RichTextBox *RTB = nullptr;
    QLabel *Label1 = nullptr; // progress
    QPushButton *CmdReset = nullptr;
    QPushButton *CmdApply = nullptr;
    QPushButton *CmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void setColor(QPushButton *button, QColor &slot, const QColor &color, bool back);

    RichTextBox *m_rt1 = nullptr; // hidden work boxes: side A, side B
    RichTextBox *m_rt2 = nullptr;
    QString m_sampleA;
    QString m_sampleB;
    QColor m_foreColor; // invalid: no colour chosen
    QColor m_backColor;
    bool m_running = false;
};
