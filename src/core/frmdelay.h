#pragma once

#include <QDialog>
#include <QTimer>

// A short modal pause: shown modal, an invisible window closes itself after 150 ms, while window
// events go on running.
class FrmDelay : public QDialog
{
    Q_OBJECT
public:
    explicit FrmDelay(QWidget *parent = nullptr);

    static constexpr int PauseMs = 150;

    QTimer Timer1;

protected:
    void showEvent(QShowEvent *event) override;
};
