#pragma once

#include <QString>

// The toolkit's own texts — the file dialogs, the edit boxes' pop-up menus, standard buttons — in
// the interface language, where the system has a translation for it; English otherwise. Called
// again with another code, it replaces the translation.
void UseToolkitLanguage(const QString &code);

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
