#pragma once

#include "v1cards.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

class QComboBox;
class RecordReader;
class QLabel;
class QLineEdit;
class QPushButton;

// Takes one flashcard set over from the folder of a version-1 installation, with the progress one
// of its users made in it, as a new set of the user logged in. The folder is only read.
class FrmOldVer : public QDialog
{
    Q_OBJECT
public:
    explicit FrmOldVer(QWidget *parent = nullptr);
    ~FrmOldVer() override;

    // Shown modal from the set view's add menu. A test answers the modal question (any answer
    // closes the window unseen).
    static void showModal(QWidget *parent = nullptr);

    // The names of a list file: items separated by commas or line ends, an item in double quotes
    // may hold commas, blanks before an item are dropped; the first item is the count of the
    // names that follow. Names that are no bare names (a separator, "..") are left out.
    static QStringList readListFile(const QByteArray &bytes);
    // The cards of a set's data1.txt: a count, then side A, side B and title of each card. Returns
    // the count, 0 when it is no number greater than 0; takes the cards the file holds whole,
    // which may be fewer. Throws SetFileError (Damaged) for a count record cut short.
    static int readCards(RecordReader &in, QList<V1Card> &cards);
    // A user's progress in a set: each card's next ask date and box. Throws SetFileError
    // (Damaged) for a record cut short or a day that is a number but no date.
    static void readProgress(const QByteArray &bytes, QList<V1Card> &cards);

    void CmdPath_Click();
    void SetUsers();
    void CmdDelay_Click();
    void CmdOK_Click();
    // The import; one new set each time. False when nothing was imported.
    bool InsertLibrary(const QString &folder, const QString &userName, const QString &setName);

    QLineEdit *TxtPath = nullptr;
    QPushButton *CmdPath = nullptr;
    QComboBox *CmbUsers = nullptr;
    QComboBox *CmbLibraries = nullptr;
    QLabel *LblDays = nullptr;
    QPushButton *CmdDelay = nullptr;
    QLabel *LblPrompt = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;
};
