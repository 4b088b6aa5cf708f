#pragma once

#include <QString>
#include <stdexcept>

// Why a set or backup file is refused, or why taking it in failed. The readers throw it before
// anything is stored, or from inside their one transaction, which then rolls back.
class SetFileError : public std::runtime_error
{
public:
    enum Kind {
        Header,    // not a file of this format or version
        Damaged,   // ends early, a count that does not fit, a number that is none, data after the end
        MediaName, // a media file name that is no bare name
        Store,     // the database or the media store refused a write
        TooLarge,  // larger than a set or backup file may be (ImportLimits)
        Unreadable // a plain file this user may not read; the detail is its path
    };

    SetFileError(Kind kind, const QString &detail) : std::runtime_error(detail.toStdString()), m_kind(kind) {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
