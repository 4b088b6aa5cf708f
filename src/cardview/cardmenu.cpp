#include "cardmenu.h"

#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

QAction *addCardMenuItem(QMenu *menu, const char *name, const QString &caption)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(QLatin1String(name));
    menu->addAction(a);
    return a;
}

QAction *popupCardMenu(QMenu *menu, const QWidget *button, std::optional<QPoint> at)
{
    if (button && button->isVisible())
        menu->move(menuPlaceBelow(menu, button));
    else
        button = nullptr;
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, menu->objectName(), QString(), 0, QVariant()}, &answer)) {
        const QString name = answer.toString();
        for (QAction *a : menu->findChildren<QAction *>()) {
            if (a->objectName() == name && a->isVisible() && a->isEnabled()) {
                a->trigger();
                return a;
            }
        }
        return nullptr;
    }
    if (!button && at)
        menu->move(*at);
    return button ? execMenuBelow(menu, button) : menu->exec(at.value_or(QCursor::pos()));
}
