#include "frmads.h"

#include "appstate.h"
#include "languagetext.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/windowutils.h"
#include "settingsstore.h"
#include "updatecheck.h"
#include "windowlook.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

FrmAds::FrmAds(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAds"));
    setWindowTitle(QStringLiteral("Notice"));
    setAttribute(Qt::WA_DeleteOnClose);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    pressableLabel(Image1);
    Image1->setAccessibleName(GetLangText(QStringLiteral("noticepicture"))); // a picture alone
    // Outside the visible area: it closes the window through its access key.
    CmdOK = accessKeyButton(this, QStringLiteral("CmdOK"), QStringLiteral("&OK"));
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(200, 150);
    CmdOK->move(0, height() + 100);
}

void FrmAds::setPicture(const QImage &picture)
{
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());
    CmdOK->move(0, picture.height() + 100);
    centreOnScreen(this);
}

void FrmAds::Image1_Click()
{
    AppState &s = appState();
    if (!UpdateCheck::isWebAddress(s.AdsLink))
        return;
    ShellOpen(s.AdsLink);
    SetDataValue(QStringLiteral("lastads"), s.AdsLink.toLower());
}

bool FrmAds::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
