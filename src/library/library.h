#pragma once

#include "chooserview.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QTimer>
#include <QWidget>

class QAction;
class QLabel;
class QListWidgetItem;
class QMenu;
class QPushButton;

// The set view: the logged-in user's flashcard sets with their badges and a status panel. From
// here a set is opened into the study view, created, renamed, given a picture, handed to another
// user, deleted, imported or exported.
class Library : public ChooserView
{
    Q_OBJECT
public:
    static constexpr int DueRole = Qt::UserRole + 2;      // "Today sub's"
    static constexpr int LastExamRole = Qt::UserRole + 3; // "Last Exam"
    static constexpr int BadgeSide = 86;

    explicit Library(QWidget *parent = nullptr);

    // Fills the list of sets.
    void SetLibraries();
    // The badge of a set drawn over its picture: due and total counts, and the learned bar.
    static QImage printpicture(int setId, const QImage &picture);
    // Fills the status panel and the picture box for a set; set 0 empties the panel.
    void SetPic(int setId);
    void SetLibraryStatus(int setId);
    // Opens the selected set into the study view; afterwards this view is on its way out.
    void SetLibrary();

    // Texts of the list and the status panel, given the moment taken as now.
    static QString lastExamText(const QVariant &askDate, const QDateTime &now);
    static QString latestStudyText(const QVariant &lastReview, const QDateTime &now);
    // The set named by "FlashcardSet=" in a command line; 0 when none.
    static int startupSetId(const QString &argument);
    // Whether a dropped file goes to the import.
    static bool isImportFile(const QString &path);

    int selectedSetId() const; // 0 when none is selected
    // The same for a command that needs a chosen set: with none chosen among the sets shown it
    // tells the user so.
    int chosenSetId() const;

    // Commands of the view.
    void CmdContinue_Click();
    void CmdNewLibrary_Click();
    void CmdDelete_Click();
    void SetLibraryIcon(); // picture from a file
    void SetLibraryIconFromCapture();
    void ChangeLibraryUser();
    void MnuAddQDP_Click();
    void MnuAddOldVersion_Click();
    void MnuExportQDP_Click();
    void MnuExportQDT_Click();
    void LogoutMnu_Click();
    void MnuSend_Click();
    // The in-place rename of the set at row; an empty name is refused.
    void ListUsers_AfterLabelEdit(int row, const QString &text) override;
    // Files dropped on the list: remembered now, imported at the next tick of Timer2.
    void ListUsers_OLEDragDrop(const QStringList &paths);

    QStringList DroppedFiles; // the paths of the last drop, as dropped
    QTimer Timer1;            // 100 ms: opens a set named on the command line, once
    QTimer Timer2;            // 500 ms: the first fill, and the import of dropped files
    QTimer TmrLibrary;        // 10 ms: full names back after a fill

    QPushButton *CmdNewLibrary = nullptr;
    QPushButton *CmdAdd = nullptr;
    QPushButton *CmdOptions = nullptr;
    QPushButton *CmdDelete = nullptr;
    QWidget *PicLibraryStatus = nullptr;
    QLabel *LblLatestStudy = nullptr;
    QLabel *LblTodaySubs = nullptr;
    QLabel *LblNotPassed = nullptr;
    QLabel *LblLearnedSubs = nullptr;
    QLabel *LblAllSubs = nullptr;
    QPushButton *CmdContinue = nullptr;
    QPushButton *CmdUser = nullptr;
    QMenu *MnuAddLibrary = nullptr;
    QAction *MnuAddQDP = nullptr;
    QAction *MnuAddOldVersion = nullptr;
    QMenu *MnuOptions = nullptr;
    QMenu *MnuSetIcon = nullptr;
    QAction *MnuSetIconFile = nullptr;
    QAction *MnuSetIconCapture = nullptr;
    QAction *MnuExportQDP = nullptr;
    QAction *MnuExportQDT = nullptr;
    QAction *MnuMove = nullptr;
    QMenu *UserMnu = nullptr;
    QAction *LogoutMnu = nullptr;
    QAction *MnuSend = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void openChosen() override { CmdContinue_Click(); }
    bool listKey(QKeyEvent *key) override;
    void layoutView() override;

private:
    void timer1Tick();
    void timer2Tick();
    void tmrLibraryTick();
    void storeIcon(int setId, const QImage &picture);
    // Shows a set's picture, as stored, in its item: the built-in picture while it has none, or
    // while it is being drawn.
    void showIcon(QListWidgetItem *item, const QByteArray &icon);
    void pictureDrawn() override;

    QHash<int, QImage> m_setPictures;    // the sets' own pictures ("m" + id)
    QHash<int, QByteArray> m_drawnIcons; // the sets whose pictures are being drawn
    QImage m_shownPicture;               // what PicUser shows
    bool m_filled = false;
};
