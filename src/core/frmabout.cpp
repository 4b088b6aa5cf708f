#include "frmabout.h"

#include "appstate.h"
#include "frmmain.h"
#include "languagetext.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "updatecheck.h"
#include "valueutils.h"
#include "windowlook.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
// The program's mark, drawn when no icon file came with it.
QPixmap emblem(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(36, 74, 140));
    g.setColorAt(1, QColor(120, 170, 230));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), size / 6.0, size / 6.0);
    QFont f = tahomaFont(size / 4.0);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("MQ"));
    return pixmap;
}
} // namespace

FrmAbout::FrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const AppState &s = appState();
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSizeTwips(this, 6255, 2445);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QIcon icon = FrmMain::instance() ? FrmMain::instance()->windowIcon() : QApplication::windowIcon();
    Image1->setPixmap(icon.isNull() ? emblem(96) : icon.pixmap(96, 96));
    hideFromScreenReaders(Image1); // the program's mark: the title already names it

    for (int i = 0; i < 2; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label1"));
        l->setProperty("index", i);
        l->setFont(tahomaFont(9));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        pressableLabel(l, PressedAs::Link);
        Label1 << l;
    }
    QString version = GetLangText(QStringLiteral("%229%")) + s.AppVersion;
    if (CompareVersions(s.NewestVersion, s.AppVersion) > 0)
        version += QLatin1Char('\n') + GetLangText(QStringLiteral("%16%")) + s.NewestVersion;
    const Qt::LayoutDirection direction = s.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    Label1[0]->setText(inDirection(version, direction));
    Label1[1]->setText(inDirection(GetLangText(QStringLiteral("%227%")), direction));

    CmdUpdate = kitButton(this, QStringLiteral("CmdUpdate"), QStringLiteral("Update ..."));
    CmdUpdate->setVisible(CompareVersions(s.NewestVersion, s.AppVersion) > 0 && !s.UpdateLink.isEmpty());
    CmdHelp = kitButton(this, QStringLiteral("CmdHelp"), QStringLiteral("Online &Help"));
    // Outside the visible area: it closes the window through its access key.
    CmdExit = accessKeyButton(this, QStringLiteral("CmdExit"), QStringLiteral("&Exit"));
    ApplyLanguage(this, QStringLiteral("FrmAbout"));

    placeTwips(Image1, 120, 120, 1800, 1800);
    Image1->setAlignment(Qt::AlignCenter);
    placeTwips(Label1[0], 2040, 180, 4095, 675);
    placeTwips(Label1[1], 2040, 1080, 4095, 375);
    placeTwips(CmdUpdate, 2040, 1980, 1335, 375);
    placeTwips(CmdHelp, 4800, 1980, 1335, 375);
    placeTwips(CmdExit, 2040, 3000, 1335, 375);

    connect(CmdUpdate, &QPushButton::clicked, this, &FrmAbout::CmdUpdate_Click);
    connect(CmdHelp, &QPushButton::clicked, this, &FrmAbout::CmdHelp_Click);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::accept);
}

void FrmAbout::showModal(QWidget *parent)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), QString(), 0, QStringLiteral("FrmAbout")}, &answer))
        return;
    FrmAbout window(parent);
    centreOnScreen(&window);
    window.exec();
}

QString FrmAbout::helpAddress()
{
    const AppState &s = appState();
    return UpdateCheck::serviceUrl(QStringLiteral("/quendalbox/help?uid=") +
                                   UpdateCheck::queryValue(s.UniqueId) + QStringLiteral("&ver=") +
                                   UpdateCheck::queryValue(s.AppVersion));
}

QString FrmAbout::productAddress()
{
    const AppState &s = appState();
    return UpdateCheck::serviceUrl(QStringLiteral("/quendalbox?uid=") + UpdateCheck::queryValue(s.UniqueId) +
                                   QStringLiteral("&ref=") +
                                   UpdateCheck::queryValue(QStringLiteral("morvik quendal ") + s.AppVersion));
}

void FrmAbout::CmdUpdate_Click()
{
    // The update check accepted only a web address as the update link.
    if (UpdateCheck::isWebAddress(appState().UpdateLink))
        ShellOpen(appState().UpdateLink);
}

void FrmAbout::CmdHelp_Click()
{
    if (!UpdateCheck::servicesSetUpOrSaySo())
        return;
    const QString address = helpAddress();
    if (!address.isEmpty())
        ShellOpen(address);
}

void FrmAbout::Label1_Click()
{
    const QString address = productAddress();
    if (!address.isEmpty())
        ShellOpen(address);
}

bool FrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && Label1.contains(static_cast<QLabel *>(watched)) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
