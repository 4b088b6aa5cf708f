#pragma once

#include <QChar>
#include <QList>
#include <QString>

// Text preparation of the speech program. Header-only, so that the tests check it without
// starting the program.
namespace SpeechText {

// A request speaks at most this many characters.
constexpr int MaxCharacters = 3000;

// The program's own punctuation rewrite, in this order: "*" a blank, "~" ". ", "." ".," (so a
// "~" ends as ".," and a blank), which makes the voice pause after a full stop. A point between
// two digits is a decimal point and stays as it is, or "3.5" would be read as two numbers.
inline QString Replace1(QString text)
{
    text.replace(QLatin1Char('*'), QLatin1Char(' '));
    text.replace(QLatin1Char('~'), QLatin1String(". "));
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text.at(i);
        if (text.at(i) == QLatin1Char('.') &&
            !(i > 0 && i + 1 < text.size() && text.at(i - 1).isDigit() && text.at(i + 1).isDigit()))
            out += QLatin1Char(',');
    }
    return out;
}

// The first MaxCharacters characters; a surrogate pair at the cut stays whole or goes whole.
inline QString CutToLimit(const QString &text)
{
    if (text.size() <= MaxCharacters)
        return text;
    int n = MaxCharacters;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// A stretch of text in one voice.
struct Run
{
    QString voice; // "en" or "fa"
    QString text;
};

// Splits a text into runs by script: Arabic-script letters are read by the Persian voice, every
// other letter by the English one. Blanks, digits and punctuation stay with the run they follow
// (leading ones with the first run), so a mixed card such as "book: کتاب" reads each word in its
// own language.
inline QList<Run> SplitByScript(const QString &text)
{
    QList<Run> runs;
    QString pending; // characters of no script seen before the first letter
    QString voice;
    QString current;
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text.at(i).unicode();
        qsizetype len = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            len = 2;
        }
        const QString piece = text.mid(i, len);
        i += len;
        if (!QChar::isLetter(cp)) {
            (voice.isEmpty() ? pending : current) += piece;
            continue;
        }
        const QString v =
            QChar::script(cp) == QChar::Script_Arabic ? QStringLiteral("fa") : QStringLiteral("en");
        if (voice.isEmpty()) {
            voice = v;
            current = pending + piece;
            pending.clear();
        } else if (v != voice) {
            runs.append({voice, current});
            voice = v;
            current = piece;
        } else {
            current += piece;
        }
    }
    if (voice.isEmpty()) {
        if (!pending.isEmpty())
            runs.append({QStringLiteral("en"), pending});
    } else {
        runs.append({voice, current});
    }
    return runs;
}

} // namespace SpeechText
