#include "passwordhash.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace {
void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

struct Limits
{
    unsigned long long ops;
    size_t mem;
};

Limits &limits()
{
    static Limits l{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
    return l;
}
} // namespace

void PasswordHash::setCost(Cost cost)
{
    limits() = cost == Cost::Minimum
                   ? Limits{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}
                   : Limits{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

QString PasswordHash::make(const QString &password)
{
    if (password.isEmpty())
        return QString();
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), limits().ops, limits().mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

PasswordHash::Check PasswordHash::check(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty() ? Check::Right : Check::Wrong;
    ensureSodium();
    const QByteArray typedBytes = typed.toUtf8();
    if (isHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        if (crypto_pwhash_str_verify(hash.constData(), typedBytes.constData(), quint64(typedBytes.size())) !=
            0)
            return Check::Wrong;
        const int rehash = crypto_pwhash_str_needs_rehash(hash.constData(), limits().ops, limits().mem);
        return rehash == 0 ? Check::Right : Check::RightNeedsRehash;
    }
    // An older plain value: equal bytes, compared in constant time for equal lengths.
    const QByteArray plain = stored.toUtf8();
    if (plain.size() != typedBytes.size() ||
        sodium_memcmp(plain.constData(), typedBytes.constData(), size_t(plain.size())) != 0)
        return Check::Wrong;
    return Check::RightNeedsRehash;
}
