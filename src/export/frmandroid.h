#pragma once

#include "print/cardlistdialog.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Anki package window ("Export Android(Anki)"): the deck's name, which cards in which order
// and range, the pictures' quality and width, the sides, their sounds and pictures. Export makes
// the package (AnkiExport), asks where it goes and closes the window; a second click on Export
// while it runs stops it, and nothing is written. Modeless; nothing of the options is kept.
class FrmAndroid : public CardListDialog
{
    Q_OBJECT
public:
    // exportCardIds: "(id,id,...)" of the cards ticked in the report window, offered as the list
    // "List"; empty for the open set's cards.
    explicit FrmAndroid(const QString &exportCardIds = QString(), QWidget *parent = nullptr);

    // Opens the window modeless over parent. An open window comes to the front, unless a new card
    // list is handed over while it is idle: it then starts again with that list.
    static FrmAndroid *open(QWidget *parent, const QString &exportCardIds = QString());
    static FrmAndroid *instance();

    // The deck name proposed for a set on a day: the set's name and the date as mm-dd-yyyy.
    static QString defaultDeckName(const QString &setName, const QDate &day);
    // The package's proposed file name, without an extension.
    static QString proposedFileName(const QDateTime &now);

    bool running() const override { return m_inRun; }

    bool ExportBusy = false;

    QLineEdit *TxtName = nullptr;
    QComboBox *CmbQuality = nullptr;
    QLineEdit *TxtWidth = nullptr;
    QCheckBox *ChkSpeech = nullptr;
    QCheckBox *ChkAudioA = nullptr;
    QCheckBox *ChkAudioB = nullptr;
    QLabel *Label1 = nullptr;

public slots:
    void CmdPrint_Click() override;

protected:
    // A stop asked for during the run: the run ends at its next card, and the window with it.
    void stopRun() override;

private:
    void Form_Load();
    void placeControls();
    void exportRun();
    void showProgress(const QString &text);

    bool m_inRun = false;      // a run goes, also after a stop was asked for
    bool m_closeAfter = false; // the window was closed during the run
};
