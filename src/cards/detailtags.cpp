#include "detailtags.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"

namespace {
const QLatin1String CreatorTag("<Creator Name");
const QLatin1String AnswersTag("<Answers:");
const QLatin1String CorrectTag("<CorrectAnswer:");
const QLatin1String SettingsTag("<LibrarySettings:");
constexpr int MaxAnswers = 100;

struct TagSpan
{
    qsizetype start = -1; // position of "<"
    qsizetype close = -1; // position of the first ">" after it, -1 when none
};

TagSpan findTag(const QString &detail, QLatin1String open)
{
    TagSpan t;
    t.start = detail.indexOf(open, 0, Qt::CaseInsensitive);
    if (t.start >= 0)
        t.close = detail.indexOf(QLatin1Char('>'), t.start + 4);
    return t;
}

// Sets the quoted value of a tag, or appends the tag. Without a closing ">" the old value runs
// up to the detail's last character, which stays.
QString setQuotedTag(const QString &detail, QLatin1String open, const QString &hex)
{
    const QString quoted = QLatin1Char('\'') + hex + QLatin1Char('\'');
    const TagSpan t = findTag(detail, open);
    if (t.start < 0)
        return detail + open + quoted + QLatin1Char('>');
    const qsizetype valueStart = t.start + open.size();
    const qsizetype valueEnd = qMax(valueStart, t.close >= 0 ? t.close : detail.size() - 1);
    return detail.left(valueStart) + quoted + detail.mid(valueEnd);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

QString DetailHex(const QString &value)
{
    static const char digits[] = "0123456789ABCDEF";
    QString hex;
    hex.reserve(value.size() * 4);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        for (const int byte : {u & 0xff, u >> 8}) {
            hex += QLatin1Char(digits[byte >> 4]);
            hex += QLatin1Char(digits[byte & 0xf]);
        }
    }
    return hex;
}

QString DetailUnhex(const QString &hex)
{
    if (hex.size() % 2 != 0)
        throw DetailTagError("odd number of hex digits");
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex.at(i));
        const int lo = hexDigit(hex.at(i + 1));
        if (hi < 0 || lo < 0)
            throw DetailTagError("not a hex digit");
        bytes += char(hi * 16 + lo);
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes.at(2 * i)) | (uchar(bytes.at(2 * i + 1)) << 8)));
    return text;
}

QString GetCreatorName(const QString &detail)
{
    const TagSpan t = findTag(detail, CreatorTag);
    if (t.start < 0 || t.close < 0)
        return QStringLiteral("Morvik");
    const qsizetype nameStart = t.start + 14; // after "<Creator Name="
    return t.close > nameStart ? detail.mid(nameStart, t.close - nameStart) : QString();
}

int GetDetailAnswers(const QString &detail, QStringList &answers)
{
    answers = QStringList();
    answers.resize(MaxAnswers + 1);
    int n = 0;
    const TagSpan t = findTag(detail, AnswersTag);
    if (t.start >= 0 && t.close >= 0) {
        qsizetype from = t.start;
        while (true) {
            const qsizetype open = detail.indexOf(QLatin1Char('\''), from);
            if (open < 0)
                break;
            const qsizetype close = detail.indexOf(QLatin1Char('\''), open + 1);
            if (close < 0)
                break;
            ++n;
            if (n <= MaxAnswers) {
                const QString item = detail.mid(open + 1, close - open - 1);
                answers[n] = item;
                try {
                    answers[n] = DetailUnhex(item);
                } catch (const DetailTagError &) {
                    // A bad item keeps its raw text and still counts.
                }
            }
            from = close + 1;
            if (from >= t.close)
                break;
        }
    }
    answers.resize(n + 1);
    return n;
}

QString AddDetailAnswer(const QString &detail, const QString &answer)
{
    const QString hex = DetailHex(answer);
    const TagSpan t = findTag(detail, AnswersTag);
    if (t.start < 0)
        return detail + AnswersTag + QLatin1Char('\'') + hex + QStringLiteral("'>");
    const qsizetype at = t.start + AnswersTag.size();
    return detail.left(at) + QLatin1Char('\'') + hex + QStringLiteral("',") + detail.mid(at);
}

QString SetDetailCorrectAnswer(const QString &detail, const QString &answer)
{
    return setQuotedTag(detail, CorrectTag, DetailHex(answer));
}

QString GetDetailCorrectAnswer(const QString &detail)
{
    const TagSpan t = findTag(detail, CorrectTag);
    if (t.start < 0 || t.close < 0)
        return QString();
    const qsizetype hexStart = t.start + 16; // after "<CorrectAnswer:'"
    const qsizetype hexLength = (t.close - 1) - hexStart;
    if (hexLength <= 0)
        return QString();
    const QString hex = detail.mid(hexStart, hexLength);
    if (hexLength == 1)
        return hex;
    return DetailUnhex(hex);
}

QString ClearDetailAnswers(const QString &detail)
{
    QString out = detail;
    TagSpan t = findTag(out, AnswersTag);
    if (t.start >= 0)
        out.remove(t.start, (t.close >= 0 ? t.close + 1 : out.size()) - t.start);
    t = findTag(out, CorrectTag);
    if (t.start >= 0) {
        const qsizetype end = t.close >= 0 ? t.close + 1 : out.size() - 1;
        if (end > t.start)
            out.remove(t.start, end - t.start);
    }
    return out;
}

namespace {
// "|" separates the names and values of the settings tag, so one inside a name or value stands
// as a noncharacter, which no text of the user holds; tags without one read as they always did.
constexpr QChar PipeStandIn(0xFDD0);

QString escapePipes(QString text)
{
    return text.replace(QLatin1Char('|'), PipeStandIn);
}

QString unescapePipes(QString text)
{
    return text.replace(PipeStandIn, QLatin1Char('|'));
}
} // namespace

QString SetLibrarySettingsTag(const QString &detail)
{
    QSqlQuery q = Database::query(
        QStringLiteral(
            "SELECT parametername, parametervalue FROM librarysettings WHERE libraryid=? ORDER BY rowid"),
        {appState().LibraryId()});
    QString pairs = QStringLiteral("|");
    while (q.next())
        pairs += escapePipes(q.value(0).toString()) + QLatin1Char('|') + escapePipes(q.value(1).toString()) +
                 QLatin1Char('|');
    return setQuotedTag(detail, SettingsTag, DetailHex(pairs));
}

void ApplyLibrarySettingsTag(const QString &detail, int setId)
{
    const TagSpan t = findTag(detail, SettingsTag);
    if (t.start < 0 || t.close < 0)
        return;
    const qsizetype hexStart = t.start + 18; // after "<LibrarySettings:'"
    const QString pairs = DetailUnhex(detail.mid(hexStart, qMax<qsizetype>(0, (t.close - 1) - hexStart)));
    Database::transact([&] {
        qsizetype at = 0;
        while (true) {
            const qsizetype nameEnd = pairs.indexOf(QLatin1Char('|'), at + 1);
            if (nameEnd < 0)
                break;
            const qsizetype valueEnd = pairs.indexOf(QLatin1Char('|'), nameEnd + 1);
            if (valueEnd < 0)
                break;
            // An empty piece is bound as an empty text, never as NULL.
            const QString name = QStringLiteral("") + unescapePipes(pairs.mid(at + 1, nameEnd - at - 1));
            const QString value =
                QStringLiteral("") + unescapePipes(pairs.mid(nameEnd + 1, valueEnd - nameEnd - 1));
            SetLibrarySetting(name, value, setId);
            at = valueEnd;
        }
    });
}
