#pragma once

#include "exportdialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The export window of the card list with its sounds ("Export"): which cards, the list as HTML or
// text, their order, the sound of each side, joined into one file or not, speech. Export asks for
// the list's file, writes it with its folder of sounds (Mp3Export) and closes the window.
class FrmMP3 : public ExportDialog
{
    Q_OBJECT
public:
    // exportCardIds: the cards ticked in the report window, "(1,2,3)", or empty.
    explicit FrmMP3(const QString &exportCardIds = QString(), QWidget *parent = nullptr);

    // Shown modal over parent; a test answers the window through the question seam (Modal,
    // "FrmMP3") by calling CmdExport_Click or nothing (Cancel) on the window it gets.
    static void open(QWidget *parent, const QString &exportCardIds);

    void CmdExport_Click();

    QComboBox *CmbList = nullptr;
    QRadioButton *OptHTML = nullptr;
    QRadioButton *OptText = nullptr;
    QLabel *LblSort = nullptr;
    QComboBox *CmbSort = nullptr;
    QCheckBox *ChkMp3A = nullptr;
    QComboBox *CmbRepeatA = nullptr;
    QCheckBox *ChkMp3B = nullptr;
    QComboBox *CmbRepeatB = nullptr;
    QCheckBox *ChkMerge = nullptr;
    QCheckBox *ChkSpeech = nullptr;
    QCheckBox *ChkOnlySpeech = nullptr;
    QCheckBox *ChkRemoveExample = nullptr;
    QLabel *LblPrompt = nullptr;
    QPushButton *CmdExport = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    QString m_exportCardIds;
};
