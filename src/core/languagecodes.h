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

// What a list shows for a listed name: the interface language's word for it (the name itself
// when the language file has none).
QString LanguageDisplayName(const QString &name);

// Empties the list and adds the 25 names in list order, each shown in the interface language and
// keeping its listed name as its data.
void FillLanguageList(QComboBox *list);
void FillLanguageList(QListWidget *list);

// The listed name a filled list stands at: its entry's, also for a typed entry's word; any other
// typed text as it stands.
QString LanguageListName(const QComboBox *list);
// Puts a filled list at a listed name (letters compared without regard to case); an editable list
// shows any other text as it stands, another list then stands at no entry.
void SetLanguageListName(QComboBox *list, const QString &name);
