#pragma once

#include <QString>

#include <optional>

// Asks for a password in the program's input box with the typed text masked. Returns the typed
// text, or nothing when the question was cancelled (a test answers Cancel with no value).
std::optional<QString> ShowPasswordBox(const QString &prompt, const QString &title);

// What a Cancel at the password question means.
enum class PasswordCancel {
    Wrong, // a password typed wrong, as at the login
    Quiet, // the end of what asked, without a word
};

// For a user who has a password: asks for it (the title names the user, whole) and says so when
// it is wrong. True when the user has no password or it was typed right.
bool AskUserPassword(int userId, PasswordCancel cancel);
