#include "titlesearch.h"

#include "core/appstate.h"
#include "core/database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <vector>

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

char16_t folded(QChar c)
{
    return c.toCaseFolded().unicode();
}

// The titles as one automaton over their case-folded characters (Aho-Corasick): a pass over a
// text finds every occurrence of every title, each character looked at a bounded number of times.
class TitleAutomaton
{
public:
    explicit TitleAutomaton(const QStringList &titles)
    {
        m_nodes.emplace_back();
        for (int t = 0; t < titles.size(); ++t) {
            const QString &title = titles.at(t);
            if (title.isEmpty())
                continue;
            int node = 0;
            for (const QChar c : title) {
                const char16_t f = folded(c);
                int next = edge(node, f);
                if (next < 0) {
                    next = int(m_nodes.size());
                    m_nodes.emplace_back();
                    m_nodes.back().depth = m_nodes.at(node).depth + 1;
                    m_nodes.at(node).children.emplace_back(f, next);
                    m_edges.insert(key(node, f), next);
                }
                node = next;
            }
            if (m_nodes.at(node).title < 0)
                m_nodes.at(node).title = t; // a title folded alike to one before finds nothing more
        }
        // Breadth first: a node's fallback is nearer the root than the node itself.
        std::vector<int> queue{0};
        for (size_t q = 0; q < queue.size(); ++q) {
            const int node = queue.at(q);
            for (const auto &[c, child] : m_nodes.at(node).children) {
                int fallback = 0;
                if (node != 0) {
                    int f = m_nodes.at(node).fallback;
                    while (f != 0 && edge(f, c) < 0)
                        f = m_nodes.at(f).fallback;
                    fallback = std::max(edge(f, c), 0);
                }
                Node &n = m_nodes.at(child);
                n.fallback = fallback;
                const Node &back = m_nodes.at(fallback);
                n.output = back.title >= 0 ? fallback : back.output;
                queue.push_back(child);
            }
        }
    }

    // Calls found(title, start, length) for each occurrence, in the order of their ends.
    template <typename Found> void scan(QStringView text, Found &&found) const
    {
        int node = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = folded(text.at(i));
            int next = edge(node, c);
            while (next < 0 && node != 0) {
                node = m_nodes.at(node).fallback;
                next = edge(node, c);
            }
            node = std::max(next, 0);
            for (int n = m_nodes.at(node).title >= 0 ? node : m_nodes.at(node).output; n > 0;
                 n = m_nodes.at(n).output) {
                const Node &hit = m_nodes.at(n);
                found(hit.title, i + 1 - hit.depth, qsizetype(hit.depth));
            }
        }
    }

private:
    struct Node
    {
        int depth = 0;
        int title = -1;   // the title that ends here
        int fallback = 0; // the longest proper suffix that is a beginning of a title
        int output = 0;   // the nearest fallback where a title ends (0: none)
        std::vector<std::pair<char16_t, int>> children;
    };

    static quint64 key(int node, char16_t c) { return (quint64(quint32(node)) << 16) | c; }
    int edge(int node, char16_t c) const { return m_edges.value(key(node, c), -1); }

    std::vector<Node> m_nodes;
    QHash<quint64, int> m_edges;
};
} // namespace

QList<TitlePlace> FindTitlePlaces(QStringView text, const QStringList &titles)
{
    // Every occurrence first, by title; then the titles in their order take theirs.
    std::vector<std::vector<TitlePlace>> byTitle(titles.size());
    TitleAutomaton(titles).scan(text, [&](int title, qsizetype start, qsizetype length) {
        byTitle.at(title).push_back({start, length});
    });
    std::map<qsizetype, qsizetype> taken; // start -> end
    QList<TitlePlace> places;
    for (const std::vector<TitlePlace> &occurrences : byTitle) {
        for (const TitlePlace &p : occurrences) {
            const qsizetype end = p.start + p.length;
            auto after = taken.lower_bound(p.start);
            if (after != taken.end() && after->first < end)
                continue;
            if (after != taken.begin() && std::prev(after)->second > p.start)
                continue;
            taken.emplace_hint(after, p.start, end);
            places.append(p);
        }
    }
    std::sort(places.begin(), places.end(),
              [](const TitlePlace &a, const TitlePlace &b) { return a.start < b.start; });
    return places;
}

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
    QString result;
    for (const QString &title : FindCardTitleList(text))
        result += QLatin1Char('\'') + title + QStringLiteral("',");
    return result;
}

QStringList FindCardTitleList(const QString &text)
{
    Database::OpenDB();
    QStringList result;
    QSet<QString> seen; // case-folded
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
            if (!seen.contains(title.toCaseFolded())) {
                seen.insert(title.toCaseFolded());
                result << title;
            }
        }
    }
    return result;
}
