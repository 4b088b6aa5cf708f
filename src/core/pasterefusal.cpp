#include "pasterefusal.h"

#include "frmmsgbox.h"
#include "languagetext.h"

#include "platform/clipboard/pastelimits.h"
#include "platform/widgets/afterdrop.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScreen>

namespace {
// A number as the interface language writes it: its digits and its grouping.
QString number(qint64 n)
{
    return interfaceLocale().toString(n);
}

QString megabytes(qint64 bytes)
{
    return number((bytes + PasteLimits::MiB - 1) / PasteLimits::MiB);
}
QPointer<QLabel> &underWayNotice()
{
    static QPointer<QLabel> notice;
    return notice;
}

// The notice that a paste waits for another program, over the window the user works in, until
// the paste is over.
void showUnderWay(bool underWay)
{
    QPointer<QLabel> &notice = underWayNotice();
    if (!underWay) {
        delete notice.data();
        return;
    }
    if (notice || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QString text = GetLangText(QStringLiteral("pasteunderway"));
    notice = new QLabel(text);
    notice->setObjectName(QStringLiteral("PasteUnderWay"));
    notice->setWindowFlags(Qt::ToolTip | Qt::WindowDoesNotAcceptFocus);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->setFrameShape(QFrame::Box);
    notice->setMargin(10);
    notice->setAccessibleName(text);
    notice->adjustSize();
    QRect over;
    if (const QWidget *window = QApplication::activeWindow())
        over = window->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    notice->move(over.center() - notice->rect().center());
    notice->show();
    QAccessibleEvent alert(notice.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
} // namespace

QString PasteRefusalText(const PastedData::Refusal &refusal)
{
    switch (refusal.kind) {
    case PastedData::Refusal::TextBytes:
        return GetLangText("pastetexttoobig").arg(megabytes(refusal.bound));
    case PastedData::Refusal::PictureBytes:
        return GetLangText("pastepicturetoobig").arg(megabytes(refusal.bound));
    case PastedData::Refusal::PicturePixels:
        return GetLangText("pastepicturepixels")
            .arg(number(refusal.pixels.width()), number(refusal.pixels.height()), number(refusal.bound),
                 number(refusal.side));
    case PastedData::Refusal::PictureUnreadable:
        return GetLangText("pastepictureunreadable");
    case PastedData::Refusal::PictureMemory:
        return GetLangText("pastepicturememory").arg(megabytes(refusal.size), megabytes(refusal.bound));
    case PastedData::Refusal::NoAnswer:
        return GetLangText(refusal.dropped ? "dropnoanswer" : "pastenoanswer").arg(number(refusal.bound));
    case PastedData::Refusal::Stopped:
        return GetLangText(refusal.dropped ? "dropstopped" : "pastestopped");
    case PastedData::Refusal::BrokenOff:
        return GetLangText(refusal.dropped ? "dropbrokenoff" : "pastebrokenoff");
    case PastedData::Refusal::PictureNoRoom:
        return GetLangText("pastepicturenoroom").arg(megabytes(refusal.bound));
    case PastedData::Refusal::Refused:
        return GetLangText(refusal.dropped ? "droprefused" : "pasterefused");
    case PastedData::Refusal::TextNoRoom:
        return GetLangText("pastetextnoroom").arg(megabytes(refusal.bound));
    case PastedData::Refusal::PicturesLeftOut: {
        QStringList lines{GetLangText("pastepicturesleftout")};
        if (refusal.unreadable > 0)
            lines << GetLangText("pastepicturesunreadable").arg(number(refusal.unreadable));
        if (refusal.noRoom > 0)
            lines << GetLangText("pastepicturesnoroom").arg(number(refusal.noRoom), megabytes(refusal.bound));
        if (refusal.linked > 0)
            lines << GetLangText("pastepictureslinked").arg(number(refusal.linked));
        return lines.join(QLatin1Char('\n'));
    }
    case PastedData::Refusal::BoxLength:
        return GetLangText(refusal.dropped ? "dropboxlength" : "pasteboxlength")
            .arg(number(refusal.size), number(refusal.bound));
    case PastedData::Refusal::TooManyForms:
        return GetLangText(refusal.dropped ? "droptoomanyforms" : "pastetoomanyforms")
            .arg(number(refusal.bound));
    }
    return QString();
}

void TellRefusedPastes()
{
    // Read as an alert, under a caption that names what failed, with its text.
    PastedData::setRefusalTeller([](const PastedData::Refusal &refusal) {
        const auto say = [refusal] {
            ShowMsgBox(PasteRefusalText(refusal), 48,
                       GetLangText(refusal.kind == PastedData::Refusal::PicturesLeftOut ? "pastepartlydone"
                                   : refusal.dropped                                    ? "dropnotdone"
                                                                                        : "pastenotdone"));
        };
        // A refused drop is said once the drop is over: its source waits till then, and a message
        // box's loop must not run inside it.
        if (refusal.dropped)
            AfterDrop::run(QCoreApplication::instance(), say);
        else
            say();
    });
    PastedData::setUnderWayTeller(showUnderWay);
}
