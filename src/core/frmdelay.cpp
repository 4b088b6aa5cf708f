#include "frmdelay.h"

#include "platform/widgets/focusreturn.h"

#include "windowlook.h"

FrmDelay::FrmDelay(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmDelay"));
    setFixedSizeTwips(this, 210, 210);
    move(-33, 0); // off the screen
    FocusReturn::passOver(this);
    Timer1.setSingleShot(true);
    Timer1.setInterval(PauseMs);
    connect(&Timer1, &QTimer::timeout, this, &QDialog::accept);
}

void FrmDelay::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Timer1.start();
}
