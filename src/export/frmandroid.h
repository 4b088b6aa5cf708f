#pragma once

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
class FrmAndroid : public QDialog
{
    Q_OBJECT
public:
    // exportCardIds: "(id,id,...)" of the cards ticked in the report window, offered as the list
    // "List"; empty for the open set's cards.
    explicit FrmAndroid(const QString &exportCardIds = QString(), QWidget *parent = nullptr);
    ~FrmAndroid() override;

    // Opens the window modeless over parent. An open window comes to the front, unless a new card
    // list is handed over while it is idle: it then starts again with that list.
    static FrmAndroid *open(QWidget *parent, const QString &exportCardIds = QString());
    static FrmAndroid *instance();

    // The deck name proposed for a set on a day: the set's name and the date as mm-dd-yyyy.
    static QString defaultDeckName(const QString &setName, const QDate &day);
    // The package's proposed file name, without an extension.
    static QString proposedFileName(const QDateTime &now);

    bool running() const { return m_inRun; }

    QString ExportCardIds;
    bool ExportBusy = false;

    QLineEdit *TxtName = nullptr;
    QComboBox *CmbList = nullptr;
    QComboBox *CmbQuality = nullptr;
    QComboBox *CmbStart = nullptr;
    QLineEdit *TxtWidth = nullptr;
    QComboBox *CmbEnd = nullptr;
    QComboBox *CmbSort = nullptr;
    QCheckBox *ChkPrintSide[2] = {}; // 0 side B, 1 side A
    QCheckBox *ChkSpeech = nullptr;
    QCheckBox *ChkRemoveEnters = nullptr;
    QCheckBox *ChkAudioA = nullptr;
    QCheckBox *ChkPic = nullptr;
    QCheckBox *ChkAudioB = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *CmdPrint = nullptr;
    QPushButton *CmdCancel = nullptr;

public slots:
    void CmdPrint_Click();
    void CmdCancel_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void placeControls();
    void exportRun();
    void showProgress(const QString &text);

    bool m_inRun = false;      // a run goes, also after a stop was asked for
    bool m_closeAfter = false; // the window was closed during the run
};
