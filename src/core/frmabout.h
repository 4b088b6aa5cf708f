#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

// The About window: the version, and a newer one when the update check found it; the online
// help, the product page, and the download page of a newer version. A downloaded installer is
// never run: the page is opened in the browser and the user installs from there.
class FrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit FrmAbout(QWidget *parent = nullptr);

    // Shows the window modal; tests answer it as the modal question "FrmAbout".
    static void showModal(QWidget *parent = nullptr);

    // The addresses the window opens; "" when the online services are off.
    static QString helpAddress();
    static QString productAddress();

    QLabel *Image1 = nullptr;
    QList<QLabel *> Label1; // index 0 the version, 1 the product line
    QPushButton *CmdUpdate = nullptr;
    QPushButton *CmdHelp = nullptr;
    QPushButton *CmdExit = nullptr;

    void CmdUpdate_Click();
    void CmdHelp_Click();
    void Label1_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
