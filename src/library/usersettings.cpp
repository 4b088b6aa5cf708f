#include "usersettings.h"

#include "core/appstate.h"
#include "core/database.h"

#include <QList>
#include <QPair>

namespace {
constexpr qint64 DefaultHighlightColor = 0x1FFFF;

// A whole number as the store keeps it: decimal, or "&h" followed by hexadecimal digits.
bool toNumber(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        QString digits = t.mid(2);
        if (digits.endsWith(QLatin1Char('&')))
            digits.chop(1);
        *value = digits.toLongLong(&ok, 16);
        return ok;
    }
    *value = t.toLongLong(&ok);
    if (ok)
        return true;
    const double d = t.toDouble(&ok);
    if (ok)
        *value = qint64(d);
    return ok;
}

bool toFlag(const QString &text, bool *value)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("false")) {
        *value = t == QLatin1String("true");
        return true;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        *value = d != 0.0;
    return ok;
}
} // namespace

void UserSettings::resetToStart()
{
    AppState &s = appState();
    const AppState start;
    s.Theme = start.Theme;
    s.PhraseUnderline = start.PhraseUnderline;
    s.PhraseColor = start.PhraseColor;
    s.MaxAudioFileSize = start.MaxAudioFileSize;
    s.MaxImageFileSize = start.MaxImageFileSize;
    s.MaxVideoFileSize = start.MaxVideoFileSize;
    s.SrtEnable = start.SrtEnable;
    s.SrtPath = start.SrtPath;
    s.Lang = start.Lang;
    s.LastColor = start.LastColor;
    s.HighlightColor = start.HighlightColor;
    s.TextToSpeechA = start.TextToSpeechA;
    s.TextToSpeechB = start.TextToSpeechB;
    s.StarWords = start.StarWords;
    s.TranslateFrom = start.TranslateFrom;
    s.TranslateTo = start.TranslateTo;
    s.WiktionaryLanguage = start.WiktionaryLanguage;
    s.TranslateLeft = start.TranslateLeft;
    s.TranslateTop = start.TranslateTop;
    s.TranslateWidth = start.TranslateWidth;
    s.TranslateHeight = start.TranslateHeight;
    s.GroupLeft = start.GroupLeft;
    s.GroupTop = start.GroupTop;
    s.GroupWidth = start.GroupWidth;
    s.GroupHeight = start.GroupHeight;
    s.UserName = start.UserName;
    s.UserPicture = start.UserPicture;
}

void UserSettings::load()
{
    AppState &s = appState();
    QList<QPair<QString, QString>> rows;
    {
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT parametername, parametervalue FROM settings WHERE userid=? ORDER BY rowid"),
            {s.UserId()});
        while (q.next())
            rows.append({q.value(0).toString().toLower(), q.value(1).toString()});
    }

    // A value that does not read as its type (only an outside change of the store makes one)
    // is passed over, like a row whose value fails its condition.
    auto number = [](const QString &text, auto setter) {
        qint64 v = 0;
        if (toNumber(text, &v))
            setter(v);
    };
    auto positive = [](const QString &text, auto setter) {
        qint64 v = 0;
        if (toNumber(text, &v) && v > 0)
            setter(int(v));
    };
    auto flag = [](const QString &text, auto setter) {
        bool v = false;
        if (toFlag(text, &v))
            setter(v);
    };

    // Setting a value writes it back; one transaction for all of them.
    Database::transact([&] {
        for (const auto &[name, value] : std::as_const(rows)) {
            if (name == QLatin1String("theme"))
                number(value, [&](qint64 v) { s.SetTheme(int(v)); });
            else if (name == QLatin1String("phraseunderline"))
                flag(value, [&](bool v) { s.SetPhraseUnderline(v); });
            else if (name == QLatin1String("phrasecolor"))
                number(value, [&](qint64 v) { s.SetPhraseColor(v); });
            else if (name == QLatin1String("maxaudiofilesize"))
                number(value, [&](qint64 v) { s.SetMaxAudioFileSize(v); });
            else if (name == QLatin1String("maxvideofilesize"))
                number(value, [&](qint64 v) { s.SetMaxVideoFileSize(v); });
            else if (name == QLatin1String("maximagefilesize"))
                number(value, [&](qint64 v) { s.SetMaxImageFileSize(v); });
            else if (name == QLatin1String("lang"))
                number(value, [&](qint64 v) { s.SetLang(int(v)); });
            else if (name == QLatin1String("lastcolor"))
                number(value, [&](qint64 v) { s.SetLastColor(v); });
            else if (name == QLatin1String("srtpath"))
                s.SetSrtPath(value);
            else if (name == QLatin1String("srtenable"))
                flag(value, [&](bool v) { s.SetSrtEnable(v); });
            else if (name == QLatin1String("texttospeecha"))
                flag(value, [&](bool v) { s.SetTextToSpeechA(v); });
            else if (name == QLatin1String("texttospeechb"))
                flag(value, [&](bool v) { s.SetTextToSpeechB(v); });
            else if (name == QLatin1String("wiktionarylanguage"))
                s.SetWiktionaryLanguage(value);
            else if (name == QLatin1String("translateto"))
                s.SetTranslateTo(value);
            else if (name == QLatin1String("translatefrom"))
                s.SetTranslateFrom(value);
            else if (name == QLatin1String("highlightcolor"))
                number(value, [&](qint64 v) { s.SetHighlightColor(v); });
            else if (name == QLatin1String("translateleft"))
                positive(value, [&](int v) { s.SetTranslateLeft(v); });
            else if (name == QLatin1String("translatetop"))
                positive(value, [&](int v) { s.SetTranslateTop(v); });
            else if (name == QLatin1String("translateheight"))
                positive(value, [&](int v) { s.SetTranslateHeight(v); });
            else if (name == QLatin1String("translatewidth"))
                positive(value, [&](int v) { s.SetTranslateWidth(v); });
            else if (name == QLatin1String("groupleft"))
                positive(value, [&](int v) { s.SetGroupLeft(v); });
            else if (name == QLatin1String("grouptop"))
                positive(value, [&](int v) { s.SetGroupTop(v); });
            else if (name == QLatin1String("groupheight"))
                positive(value, [&](int v) { s.SetGroupHeight(v); });
            else if (name == QLatin1String("groupwidth"))
                positive(value, [&](int v) { s.SetGroupWidth(v); });
            else if (name == QLatin1String("starwords"))
                flag(value, [&](bool v) { s.SetStarWords(v); });
        }
        if (s.HighlightColor == 0)
            s.SetHighlightColor(DefaultHighlightColor);
    });
}
