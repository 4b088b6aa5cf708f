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
        // One indexed range per stem: an OR of LIKEs would read every title of the user.
        QStringList parts;
        QVariantList params;
        for (const QString &stem : stems) {
            parts << QStringLiteral(
                "SELECT title FROM flashcard WHERE userid=? AND title LIKE ? ESCAPE '\\'");
            params << appState().UserId() << likePrefix(stem);
        }
        QSqlQuery q = Database::query(QStringLiteral("SELECT title FROM (") +
                                          parts.join(QStringLiteral(" UNION ALL ")) +
                                          QStringLiteral(") ORDER BY length(title)"),
                                      params);
        while (q.next()) {
            const QString title = q.value(0).toString();
            const QString item = QLatin1Char('\'') + title + QLatin1Char('\'');
            if (!result.contains(item, Qt::CaseInsensitive))
                result += item + QLatin1Char(',');
        }
    }
    return result;
}
