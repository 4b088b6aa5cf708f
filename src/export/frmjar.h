#pragma once

#include "exportdialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The export window of the phone application ("Export for Java Mobile"): how many cards, the
// size limits, the order, the update copy, the sounds, and the switched sides with their
// generated questions. Export makes the jar (JarExport), asks where it goes and closes the
// window; nothing of the options is kept.
class FrmJar : public ExportDialog
{
    Q_OBJECT
public:
    explicit FrmJar(QWidget *parent = nullptr);

    // Shown modal over parent; a test answers the window through the question seam (Modal,
    // "FrmJar") by calling CmdExport_Click or nothing (Cancel) on the window it gets.
    static void open(QWidget *parent);

    void CmdExport_Click();
    // The options as the run takes them.
    int suggestionCount() const;

    QLineEdit *TxtNumSubject = nullptr;
    QLineEdit *TxtNumNewSubject = nullptr;
    QLineEdit *TxtMaxFileSize = nullptr;
    QLineEdit *TxtMaxSetup = nullptr;
    QComboBox *CmbOrder = nullptr;
    QCheckBox *ChkUpdate = nullptr;
    QCheckBox *ChkMerge = nullptr;
    QCheckBox *ChkAudioA = nullptr;
    QCheckBox *ChkAudioB = nullptr;
    QCheckBox *ChkSpeech = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *ChkSwitch = nullptr;
    QCheckBox *ChkBestMatch = nullptr;
    QCheckBox *ChkFill = nullptr;
    QCheckBox *ChkAdd = nullptr;
    QComboBox *CmbNAdd = nullptr;
    QLabel *LblPrompt = nullptr;
    QLabel *LblTemplate = nullptr; // says when the template of the chosen copy is missing
    QLabel *Label1 = nullptr;
    QPushButton *CmdExport = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    void ChkUpdate_Click();
    void ChkSwitch_Click();
    void ChkFill_Click();
    void ChkBestMatch_Click();
    void ChkAdd_Click();
    // What the question kinds leave of the suggestions.
    void questionKindChanged();
    void showTemplateState();

    QWidget *m_body = nullptr;
};
