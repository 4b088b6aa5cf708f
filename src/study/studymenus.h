#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class StudyCommandHost;

// The study view's pop-up menus: the user menu of the user button, and the accent and speech,
// help, list, phone export and test-mode menus of the ribbon. Their captions come from the
// language file's rows of the study view ("Quendal"), addressed by the items' names.
class StudyMenus : public QObject
{
    Q_OBJECT
public:
    // The menus belong to a hidden holder under menuParent (the study view).
    StudyMenus(StudyCommandHost &host, QWidget *menuParent);

    // Pops a menu up under its button (a part of the control, for a ribbon's button), or at the
    // mouse when it has none, and waits for it; defaultAction shows bold. The item picked runs after
    // the menu closed. Tests answer it as the modal question named after the menu, with the name of
    // the item to pick ("" picks none, "Esc" closes it as that key does, the focus back on its
    // button).
    static void popup(QMenu *menu, QAction *defaultAction = nullptr, const QWidget *button = nullptr,
                      const QRect &part = QRect());

    // Check marks from the current settings, set right before each popup.
    void setAccentMarks();
    void setTestModeMarks();
    // Items whose window the program lacks are disabled, their tooltips saying so.
    void setListAvailability();
    void setMobileAvailability();

    // The card id list that the list menu's "Group" and "Tag" hand to the card list ("*List").
    QString ListCardIds;

    QMenu *UserMnu = nullptr;
    QAction *MnuLogOutFlashcard = nullptr;
    QAction *MnuLogoutUser = nullptr;
    QAction *MnuSend = nullptr;

    QMenu *AccentMnu = nullptr;
    QAction *AmericanMnu = nullptr;
    QAction *BritishMnu = nullptr;
    QAction *MuteMnu = nullptr;
    QAction *MnuTTSA = nullptr;
    QAction *MnuTTSB = nullptr;

    QMenu *MnuHelp = nullptr;
    QAction *MnuShowHelp = nullptr;
    QAction *MnuAbout = nullptr;

    QMenu *MnuList = nullptr;
    QAction *MnuListAll = nullptr;
    QAction *MnuListTodayAsked = nullptr;
    QAction *MnuListNotPassed = nullptr;
    QAction *MnuListOfGroup = nullptr;
    QAction *MnuListOfTag = nullptr;

    QMenu *MnuMobile = nullptr;
    QAction *MnuJava = nullptr;
    QAction *MnuAndroid = nullptr;

    QMenu *MnuTestMode = nullptr;
    QAction *MnuAskSideA = nullptr;
    QAction *MnuAskSideB = nullptr;
    QAction *MnuTestChooseBest = nullptr;
    QAction *MnuTestFillBlank = nullptr;
    QAction *MnuTestImage = nullptr;

    // Leaving the study view: for the set view, or for the user view.
    void MnuLogOutFlashcard_Click();
    void MnuLogoutUser_Click();
    void MnuSend_Click();

    void AmericanMnu_Click();
    void BritishMnu_Click();
    void MuteMnu_Click();
    void MnuTTSA_Click();
    void MnuTTSB_Click();

    void MnuShowHelp_Click();
    void MnuAbout_Click();

    void MnuListAll_Click();
    void MnuListTodayAsked_Click();
    void MnuListNotPassed_Click();
    void MnuListOfGroup_Click();
    void MnuListOfTag_Click();

    void MnuJava_Click();
    void MnuAndroid_Click();

    void MnuAskSideA_Click();
    void MnuAskSideB_Click();
    void MnuTestChooseBest_Click();
    void MnuTestFillBlank_Click();
    void MnuTestImage_Click();

private:
    QMenu *addMenu(const char *name, const QString &title);
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, void (StudyMenus::*handler)(),
                     bool checkable = false);
    void leaveView(bool toUsers);
    void setAccent(int lang);
    void flipTestBit(int bit);

    StudyCommandHost &m_host;
    QWidget *m_holder = nullptr;
};
