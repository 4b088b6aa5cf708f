#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;

// The languages of the translation service: the names the lists show and the settings keep,
// and the service code of each.

// The 25 names in list order, "detect" first and "none" last.
QStringList LanguageNames();

// The service code of a name, letters compared without regard to case; "en" for an unknown name.
QString GetLanguageCode(const QString &name);

// The first listed name of a service code (case does not matter); the code itself when no name
// has it.
QString GetLanguageName(const QString &code);

// Empties the list and adds the 25 names in list order.
void FillLanguageList(QComboBox *list);
void FillLanguageList(QListWidget *list);
