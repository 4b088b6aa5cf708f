#pragma once

#include <QString>

// Asks for a password in the program's input box with the typed text masked. Returns the typed
// text, or "" when the question was cancelled.
QString ShowPasswordBox(const QString &prompt, const QString &title);

// For a user who has a password: asks for it (the title names the user, whole) and says so when
// it is wrong. True when the user has no password or it was typed right.
bool AskUserPassword(int userId);
