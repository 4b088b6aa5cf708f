#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

// The notice window: a downloaded picture whose click opens the notice's link. Opened without
// blocking by the update check; it deletes itself when closed.
class FrmAds : public QDialog
{
    Q_OBJECT
public:
    explicit FrmAds(QWidget *parent = nullptr);

    // Shows the picture and makes the window's inside exactly its size.
    void setPicture(const QImage &picture);

    QLabel *Image1 = nullptr;
    QPushButton *CmdOK = nullptr;

    // Opens AdsLink and remembers it (lower case) as the last notice opened.
    void Image1_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
