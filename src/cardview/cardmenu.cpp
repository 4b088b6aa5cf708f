#include "cardmenu.h"

#include "platform/prompt.h"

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

QAction *popupCardMenu(QMenu *menu)
{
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
    return menu->exec(QCursor::pos());
}
