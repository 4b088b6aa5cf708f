#pragma once

#include <QString>

// Asks for a password in the program's input box with the typed text masked. Returns the typed
// text, or "" when the question was cancelled.
QString ShowPasswordBox(const QString &prompt, const QString &title);
