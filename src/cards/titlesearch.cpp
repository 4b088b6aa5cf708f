#include "titlesearch.h"

#include "core/appstate.h"
#include "core/database.h"

#include <QSqlQuery>

namespace {
constexpr int MaxClauses = 90; // a batch ends after the clause that passes this count

bool isDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral(" ,.?/:;[]{}\\|+()*&^%$#@!`~\r\n");
    return delimiters.contains(c);
}

// A stem as the beginning of a LIKE pattern; "\" is the escape (it is a delimiter, so no stem has one).
QString likePrefix(QString stem)
{
    stem.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    stem.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return stem + QLatin1Char('%');
}

// The title's column ignores case for ASCII letters only. A stem is found through index ranges
// whose beginnings spell its first letters of other scripts in each of their cases (at most
// three such letters, so a stem costs at most 27 ranges); the rows found are then compared with
// the whole stem, case folded.
QStringList rangeBeginnings(const QString &stem)
{
    constexpr int MaxCasedLetters = 3;
    QStringList beginnings{QString()};
    int cased = 0;
    for (const QChar c : stem) {
        QStringList forms{QString(c)};
        if (c.unicode() >= 0x80) {
            for (const QChar f : {c.toLower(), c.toUpper(), c.toTitleCase()}) {
                if (!forms.contains(QString(f)))
                    forms << QString(f);
            }
            if (forms.size() > 1 && ++cased > MaxCasedLetters)
                break;
        }
        QStringList longer;
        for (const QString &b : std::as_const(beginnings)) {
            for (const QString &f : std::as_const(forms))
                longer << b + f;
        }
        beginnings = longer;
    }
    return beginnings;
}
} // namespace

QStringList BuildTitleClause(const QString &text, int start, int &stop)
{
    QStringList stems;
    qsizetype wordStart = qMax(0, start - 1);
    for (qsizetype i = wordStart; i < text.size(); ++i) {
        if (!isDelimiter(text.at(i)))
            continue;
        QString word = text.mid(wordStart, i - wordStart);
        wordStart = i + 1;
        if (word.size() < 3)
            continue;
        if (word.size() > 4)
            word.chop(2);
        if (word.size() > 4)
            word.chop(1);
        stems << word;
        if (stems.size() > MaxClauses) {
            stop = int(i + 1);
            return stems;
        }
    }
    const QString last = text.mid(wordStart);
    if (last.size() >= 3)
        stems << last;
    stop = int(text.size());
    return stems;
}

QString FindCardTitles(const QString &text)
{
    Database::OpenDB();
    QString result;
    int position = 1;
    int stop = 0;
    while (stop < text.size()) {
        const int before = stop;
        const QStringList stems = BuildTitleClause(text, position, stop);
        if (stop <= before)
            break; // no progress: never loop
        position = stop;
        if (stems.isEmpty())
            continue;
        // Indexed ranges per stem: an OR of LIKEs would read every title of the user.
        QStringList parts;
        QVariantList params;
        QStringList folded;
        for (const QString &stem : stems) {
            for (const QString &beginning : rangeBeginnings(stem)) {
                parts << QStringLiteral("SELECT title, %1 AS stem FROM flashcard WHERE userid=? AND title "
                                        "LIKE ? ESCAPE '\\'")
                             .arg(folded.size());
                params << appState().UserId() << likePrefix(beginning);
            }
            folded << stem.toCaseFolded();
        }
        QSqlQuery q = Database::query(QStringLiteral("SELECT title, stem FROM (") +
                                          parts.join(QStringLiteral(" UNION ALL ")) +
                                          QStringLiteral(") ORDER BY length(title)"),
                                      params);
        while (q.next()) {
            const QString title = q.value(0).toString();
            if (!title.toCaseFolded().startsWith(folded.value(q.value(1).toInt())))
                continue;
            const QString item = QLatin1Char('\'') + title + QLatin1Char('\'');
            if (!result.contains(item, Qt::CaseInsensitive))
                result += item + QLatin1Char(',');
        }
    }
    return result;
}
