#include "fontreformat.h"

#include "cards/mediastore.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/richtext/richtextbox.h"
#include "setfiles/mediacopy.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
bool isDelimiter(QChar c)
{
    static constexpr QStringView delimiters = u"\r\n \"./,!@#$%^&*()_-+=|\\{}[]0123456789";
    return delimiters.contains(c);
}

void select(RichTextBox &box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

// The start of the first line break from the second character on; -1 when there is none.
int firstBreak(const QString &text)
{
    return int(text.indexOf(QLatin1Char('\r'), 1));
}

// The scope's selection of one box (scopes 0 to 2).
void selectScope(RichTextBox &box, int scope)
{
    const QString text = box.Text();
    const int end = int(text.size());
    const int p = firstBreak(text);
    switch (scope) {
    case FontChoices::FirstLine:
        select(box, 0, p > 0 ? p : end);
        break;
    case FontChoices::AfterFirstLine:
        if (p > 0)
            select(box, p + 2, end - p - 2);
        else
            select(box, 0, 0);
        break;
    default:
        select(box, 0, end);
        break;
    }
}

// Every match of the other side's text in a box, one after the other.
QList<std::pair<int, int>> matches(const QString &text, const QString &otherText)
{
    QList<std::pair<int, int>> found;
    int length = 0;
    for (int p = FontReformat::FindWord(text, otherText, 1, length); p > 0;
         p = FontReformat::FindWord(text, otherText, p + 1, length))
        found.append({p, length});
    return found;
}
} // namespace

int FontReformat::FindWord(const QString &text, const QString &word, int n, int &length)
{
    length = 0;
    const int w = int(word.size());
    if (w < 3)
        return 0;
    const int s = w > 5 ? w - 2 : (w >= 4 ? w - 1 : w);
    if (n < 0 || n >= text.size())
        return 0;
    const qsizetype found = text.indexOf(QStringView(word).left(s), n, Qt::CaseInsensitive);
    if (found < 0)
        return 0;
    const int p = int(found) + 1; // 1-based
    for (int q = p + s - 1; q <= p + s + 5; ++q) {
        if (q <= text.size() && isDelimiter(text.at(q - 1))) {
            length = std::max(q - p, s);
            return p - 1;
        }
    }
    length = s + 6;
    return p - 1;
}

void FontReformat::DoChanges(RichTextBox &sideA, RichTextBox &sideB, const FontChoices &choices)
{
    RichTextBox *boxes[2] = {&sideA, &sideB};
    const bool ticked[2] = {choices.sideA, choices.sideB};
    if (choices.scope != FontChoices::OtherSidesWord) {
        for (int s : {0, 1}) {
            if (!ticked[s])
                continue;
            selectScope(*boxes[s], choices.scope);
            choices.formats.applyToSelection(*boxes[s]);
        }
        return;
    }
    // The same formats on every match: each match of each side gets them once.
    const QString textA = sideA.Text();
    const QString textB = sideB.Text();
    const QList<std::pair<int, int>> foundA = matches(textA, textB);
    const QList<std::pair<int, int>> foundB = matches(textB, textA);
    if (foundA.isEmpty() && foundB.isEmpty())
        return;
    for (int s : {0, 1}) {
        if (!ticked[s])
            continue;
        const QList<std::pair<int, int>> &found = s == 0 ? foundA : foundB;
        if (found.isEmpty()) {
            // Only a direction by content acts without a selection.
            select(*boxes[s], 0, 0);
            choices.formats.applyToSelection(*boxes[s]);
        }
        for (const auto &[start, length] : found) {
            select(*boxes[s], start, length);
            choices.formats.applyToSelection(*boxes[s]);
        }
    }
}

FontReformat::Result FontReformat::run(const FontChoices &choices, RichTextBox &sideA, RichTextBox &sideB,
                                       const std::function<void(int, int)> &progress)
{
    Result r;
    Database::OpenDB();
    const int setId = appState().LibraryId();
    if (setId < 1)
        return r;
    QList<qint64> ids;
    {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT id FROM flashcard WHERE libraryid=? ORDER BY id"), {setId});
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    r.cards = int(ids.size());
    const QString fileMarker = QString::fromLatin1(MediaStore::FileMarker);
    RichTextBox *boxes[2] = {&sideA, &sideB};
    const bool ticked[2] = {choices.sideA, choices.sideB};
    const QString updates[2] = {QStringLiteral("UPDATE flashcard SET qnrtext=? WHERE id=?"),
                                QStringLiteral("UPDATE flashcard SET ansrtext=? WHERE id=?")};
    r.outcome = StagedStore::run(setId, [&](MediaCopy &copy, QString &file) {
        for (qsizetype k = 0; k < ids.size(); ++k) {
            const std::optional<QVariantList> card =
                Database::values(QStringLiteral("SELECT guid, %1, %2 FROM flashcard WHERE id=?")
                                     .arg(SideText::column(QStringLiteral("qnrtext")),
                                          SideText::column(QStringLiteral("ansrtext"))),
                                 {ids.at(k)}, 3);
            if (!card)
                continue;
            const QString guid = card->at(0).toString();
            bool missing[2] = {false, false};
            for (int s : {0, 1}) {
                QString rtf = card->at(1 + s).toString();
                // A side past its bound is never read, nor written back.
                const SideText::Read read = SideText::read(setId, s, guid, rtf);
                missing[s] =
                    read.status != SideText::Status::Read || (rtf == fileMarker && read.rtf.isEmpty());
                rtf = read.rtf;
                boxes[s]->setTextRTF(rtf);
            }
            DoChanges(sideA, sideB, choices);
            for (int s : {0, 1}) {
                if (!ticked[s])
                    continue;
                // Never stored back empty, nor past the side's bound (a larger font or bold words
                // grow a full side): the side stays as it was, and is counted.
                QString value = missing[s] ? QString() : boxes[s]->TextRTF();
                if (missing[s] || value.size() > SideText::MaxChars) {
                    ++r.missingSides;
                    continue;
                }
                const QString name = MediaStore::textFileName(s, guid);
                // A card without a guid has no text file; its long text stays in the column.
                if (value.size() > MediaStore::MaxColumnRtf && !name.isEmpty()) {
                    file = name;
                    copy.writeText(name, value);
                    value = fileMarker;
                }
                // A row that is refused or not found fails the run, named by its card.
                int stored = 0;
                try {
                    stored = Database::exec(updates[s], {value, ids.at(k)});
                } catch (const DbError &) {
                    stored = 0;
                }
                if (stored != 1)
                    throw DbError(QStringLiteral("card %1 was not stored").arg(ids.at(k)).toStdString());
            }
            if (progress)
                progress(int(k) + 1, r.cards);
        }
    });
    return r;
}
