#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Tagged values inside the free detail text of a card or a set:
//   "<Creator Name=" name ">", "<Answers:'h','h'>", "<CorrectAnswer:'h'>", "<LibrarySettings:'h'>"
// where h is the value's UTF-16LE bytes as upper-case hex digit pairs. Tag names are found
// without regard to case. None of these stores the detail: callers write the result back.

// A value that is no hex form of a text (an odd number of digits, or a non-hex digit).
class DetailTagError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString DetailHex(const QString &value);
// Throws DetailTagError for a text that is no hex form.
QString DetailUnhex(const QString &hex);

QString GetCreatorName(const QString &detail); // "Morvik" without a Creator tag
// Fills answers with indices 0..n (index 0 empty, answer k at index k) and returns n.
int GetDetailAnswers(const QString &detail, QStringList &answers);
QString AddDetailAnswer(const QString &detail, const QString &answer);
QString SetDetailCorrectAnswer(const QString &detail, const QString &answer);
// Throws DetailTagError when the stored value is no hex form.
QString GetDetailCorrectAnswer(const QString &detail);
QString ClearDetailAnswers(const QString &detail);

// The detail with a LibrarySettings tag holding every settings row of the current set.
QString SetLibrarySettingsTag(const QString &detail);
// Writes every name/value pair of the detail's LibrarySettings tag into the settings of a set
// (0: the current set), all in one transaction. Throws DetailTagError or DbError.
void ApplyLibrarySettingsTag(const QString &detail, int setId);
