#pragma once

#include <QLocale>
#include <QString>

#include <functional>

// The toolkit's own texts — the file and print dialogs, the edit boxes' pop-up menus, standard
// buttons — in the interface language, where the system has a translation for it (Debian's Qt
// translations); English otherwise. Called again with another code, it replaces the translation.
void UseToolkitLanguage(const QString &code);

// The few texts of the toolkit's windows that its translation lacks (a folder's kind "Folder" in
// the file windows, "Pages" in the print window) come from the interface texts: textOf gives the
// interface text of a key ("toolkitfolder", ...), empty for a key it lacks. Called whenever the
// interface texts load; asked only after the toolkit's own translation.
void SupplyToolkitTexts(const std::function<QString(const QString &key)> &textOf);

// The locale a language writes dates, sizes and numbers in: the system's own when the system
// speaks that language, else the language's (the system's for a code it does not know).
QLocale languageLocale(const QString &code);
// That of the language last given to UseToolkitLanguage: the toolkit's windows write in it.
QLocale toolkitLocale();

// Pop-up menus open in the direction of the widget they belong to, the toolkit's dialogs (file,
// colour, font) also right to left when its translation reads so: each is a window of its own and
// would take the application's direction, left to right, even when opened from a right-to-left
// window. A right-to-left menu also draws its item texts right-aligned, and a right-to-left check
// box or option button reads its text right to left, Latin words and all. Installed once, on the
// application.
void FollowWidgetDirectionInPopups();

// Access keys are not underlined inside a joined word (a Persian caption's "&"): an underline under
// one letter would draw it cut from its word. The key still works. Installed once, on the
// application, before the first window.
void KeepJoinedWordsWhole();
