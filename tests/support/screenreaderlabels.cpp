#include "screenreaderlabels.h"

#include <QAccessible>
#include <QWidget>

QStringList namingLabels(QWidget *control)
{
    QStringList texts;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    if (!accessible)
        return texts;
    for (const auto &[label, relation] : accessible->relations(QAccessible::Label)) {
        const QString text = label->text(QAccessible::Name);
        if (!text.trimmed().isEmpty())
            texts << text;
    }
    return texts;
}
