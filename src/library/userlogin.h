#pragma once

#include "chooserview.h"
#include "userstore.h"

#include <QImage>
#include <QWidget>

class QAction;
class QListWidgetItem;
class QMenu;
class QPushButton;

// The user view: who studies. The first view the main window shows; logging in replaces it by
// the set view.
class UserLogin : public ChooserView
{
    Q_OBJECT
public:
    explicit UserLogin(QWidget *parent = nullptr);

    // Refills the user list, keeping the selected position.
    void SetUsers();
    // Shows the user's picture (the default picture when the user has none).
    void SetPic(int userId);
    // The stored form of a password.
    static QString Encode(const QString &text);
    // Reads the current user's settings afresh: nothing of an earlier user's carries over.
    static void LoadUserSettings();

    // The user's name as the list shows it: more than 9 characters become 7 and "...".
    static QString shownName(const QString &name);
    // The user's picture as the views show it: the built-in one while the user has none, or while
    // it is being drawn (pictureDrawn tells when it comes).
    static QImage pictureOf(int userId);
    int selectedUserId() const; // 0 when none is selected

    // Commands of the view.
    void CmdContinue_Click();
    void CmdNewUser_Click();
    void CmdDelete_Click();
    void CmdSetPassword_Click();
    void ChangeImageFromCaptureMnu_Click();
    void ChangeImageFromFileMnu_Click();
    void MnuEnglish_Click();
    void MnuPersian_Click();
    void MnuSend_Click();
    // The in-place rename of the user at row; an empty name is refused.
    void ListUsers_AfterLabelEdit(int row, const QString &text) override;

    QPushButton *CmdNewUser = nullptr;
    QPushButton *CmdAddPicture = nullptr;
    QPushButton *CmdSetPassword = nullptr;
    QPushButton *CmdDelete = nullptr;
    QPushButton *CmdContinue = nullptr;
    QPushButton *CmdUserOptions = nullptr;
    QMenu *MnuPicture = nullptr;
    QAction *ChangeImageFromCaptureMnu = nullptr;
    QAction *ChangeImageFromFileMnu = nullptr;
    QMenu *MnuOption = nullptr;
    QAction *MnuEnglish = nullptr;
    QAction *MnuPersian = nullptr;
    QAction *MnuSend = nullptr;

protected:
    void openChosen() override { CmdContinue_Click(); }
    bool listKey(QKeyEvent *key) override;
    void pictureDrawn() override;

private:
    void login(int userId, const QString &fullName, bool passwordChecked);
    // Asks the user's own password when there is one; false (after saying so) when it is wrong.
    bool ownPasswordGiven(const UserStore::User &user);
    void switchLanguage(const QString &code);
    void storePicture(int userId, const QImage &picture);
};
