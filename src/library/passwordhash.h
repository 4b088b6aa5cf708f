#pragma once

#include <QString>

// The stored form of a user's password: a salted slow hash (Argon2id through libsodium), so the
// users table never holds anything a password can be read back from. The empty password is
// stored as the empty text: the user then has no password.
class PasswordHash
{
public:
    enum class Check {
        Wrong,
        Right,
        RightNeedsRehash // right, but the stored form is old (plain text or weaker settings)
    };

    // The work a hash costs: Interactive for the program; Minimum only for tests, which would
    // otherwise spend most of their time hashing.
    enum class Cost { Interactive, Minimum };
    static void setCost(Cost cost);

    // The stored form of a password; "" for "".
    static QString make(const QString &password);
    // Whether stored is a hash this class made (as opposed to an older plain-text value).
    static bool isHash(const QString &stored);
    // Checks a typed password against the stored form. A stored value that is no hash is an
    // older plain password: it is compared as it stands and should be replaced on success.
    static Check check(const QString &stored, const QString &typed);
};
