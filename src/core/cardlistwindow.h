#pragma once

#include "languagetext.h"

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

// What the windows that take a card list from the report window share (the print window, the
// Anki package window).

// The texts of several keys, in order, for the items of a list.
inline QStringList GetLangTexts(std::initializer_list<const char *> keys)
{
    QStringList texts;
    for (const char *key : keys)
        texts << GetLangText(QLatin1String(key));
    return texts;
}

// Fills the card list choice (all cards, due cards, a range; "List" and chosen when a card list
// was handed over) and the six sorts, the first of each chosen.
inline void fillCardListChoices(QComboBox *list, QComboBox *sort, const QString &exportCardIds)
{
    list->addItems(GetLangTexts({"%233%", "%234%", "%235%"}));
    if (!exportCardIds.isEmpty())
        list->addItem(QStringLiteral("List"));
    list->setCurrentIndex(exportCardIds.isEmpty() ? 0 : 3);
    sort->addItems(GetLangTexts({"%262%", "%263%", "%259%", "%126%", "%201%", "%256%"}));
    sort->setCurrentIndex(0);
    // The boxes are narrower than some choices: the tooltip shows the chosen one whole.
    for (QComboBox *box : {list, sort}) {
        const auto tip = [box] { box->setToolTip(box->currentText()); };
        tip();
        QObject::connect(box, &QComboBox::currentIndexChanged, box, tip);
    }
}

// Opens the one modeless window of its kind (W has running() and a constructor taking the card
// list and the parent) over parent. An open window comes to the front, unless a new card list is
// handed over while it is idle: it then starts again with that list. A window closed just now
// waits for its deletion; it does not come back. The window takes the focus, also when a menu
// opened it: the window manager may leave it with the window the menu closed over.
template <typename W>
W *openCardListWindow(QPointer<W> &instance, QWidget *parent, const QString &exportCardIds)
{
    if (instance && !instance->isVisible() && !instance->running())
        delete instance.data();
    if (instance && (instance->running() || exportCardIds.isEmpty())) {
        instance->raise();
        instance->activateWindow();
        return instance;
    }
    delete instance.data();
    instance = new W(exportCardIds, parent);
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}
