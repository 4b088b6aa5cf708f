#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings dialog of the study view: the picture editor and the interface language
// (installation-wide), the open set's default delay list and test order, and the user's
// translation languages, highlight colour, star marking and largest media sizes. Each control
// writes its setting at once; the three sizes are written by OK. There is no Cancel.
class FrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit FrmSettings(QWidget *parent = nullptr);

    // Shows the dialog modal; tests answer it as the modal question "FrmSettings".
    static void showModal(QWidget *parent = nullptr);

    // Whole megabytes of a size in bytes, as the size boxes show them.
    static QString megabytesText(qint64 bytes);
    // The size in bytes a size box's text stands for; false when the text leaves it unchanged
    // (no number, not above 0, or too large for a 32-bit size).
    static bool sizeFromText(const QString &text, qint64 *bytes);

    QLabel *LblPaint = nullptr;
    QLabel *LblHotKey = nullptr; // why the copy-and-add hot key is off, when it is
    QLineEdit *TxtPaint = nullptr;
    QPushButton *CmdPaint = nullptr;
    QLabel *LblDelays = nullptr;
    QLineEdit *TxtDelays = nullptr;
    QPushButton *CmdDelays = nullptr;
    QLabel *LblTranslate = nullptr;
    QComboBox *CmbFrom = nullptr;
    QLabel *Lb1To = nullptr;
    QComboBox *CmbTo = nullptr;
    QLabel *LblWiktionary = nullptr;
    QComboBox *CmbWik = nullptr;
    QLabel *LblLang = nullptr;
    QComboBox *CmbLang = nullptr;
    QLabel *LblTestOrder = nullptr;
    QComboBox *CmbTestOrder = nullptr;
    QLabel *LblHighLight = nullptr;
    QLabel *Lb1Highlight = nullptr;
    QCheckBox *ChkOtherFlashCard = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LblAudio = nullptr;
    QLineEdit *TxtAudio = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *TxtVideo = nullptr;
    QLabel *LblImage = nullptr;
    QLineEdit *TxtImage = nullptr;
    QPushButton *CmdRepair = nullptr;
    QPushButton *CmdTTS = nullptr;
    QPushButton *CmdOK = nullptr;

    // The click handlers, one per control.
    void CmbFrom_Click();
    void CmbTo_Click();
    void CmbWik_Click();
    void CmbTestOrder_Click();
    void ChkOtherFlashCard_Click();
    void Lb1Highlight_Click();
    void CmdPaint_Click();
    void CmdDelays_Click();
    void CmbLang_Click();
    void CmdRepair_Click();
    void CmdTTS_Click();
    void CmdOK_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showHighlight();
    void showDelays(const QString &list);
};
