#pragma once

#include <QDialog>

class CTLesson;
class QPushButton;

// The groups window ("Groups"): the group tree in its full layout, where the user chooses the group
// to study and edits the tree. It keeps its place and size per user.
class FrmGroup : public QDialog
{
    Q_OBJECT
public:
    explicit FrmGroup(QWidget *parent = nullptr);

    // Shows the window modal with groupId as the chosen group and returns the group chosen when it
    // closed: the one last clicked or taken with OK, else groupId (0: all cards).
    static int ask(QWidget *parent, int groupId);

    void CmdOKey_Click();
    void CmdOK_Click();

    CTLesson *CTLesson1 = nullptr;
    QPushButton *CmdOKey = nullptr;
    QPushButton *CmdOK = nullptr;

public slots:
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveGeometry();
    bool m_saved = false;
};
