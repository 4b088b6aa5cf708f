#include "sheetinsert.h"

#include "cards/cardcopy.h"

#include "sheetattributes.h"

#include "cards/detailtags.h"
#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "cards/richtexthelpers.h"
#include "cards/sidetext.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "library/groupstore.h"
#include "platform/files/pathutils.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"
#include "setfiles/mediacopy.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {
// The titles' comparison in the database (NOCASE): only the letters A to Z fold.
QString folded(const QString &title)
{
    QString key = title;
    for (QChar &c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return key;
}

// A note on a row. Its detail (a path, an item's name, a number) reads left to right, also
// within a Persian line, so it stands isolated in that direction: a path keeps its leading "/".
QString note(const char *key, int row, const QString &detail)
{
    QString shown = detail;
    if (detail.size() > SheetInsert::MaxNoteDetail) {
        // Cut between letters, never inside one written as two UTF-16 units.
        qsizetype left = SheetInsert::MaxNoteDetail / 2;
        qsizetype right = SheetInsert::MaxNoteDetail - left - 1;
        if (detail.at(left - 1).isHighSurrogate())
            --left;
        if (detail.at(detail.size() - right).isLowSurrogate())
            --right;
        shown = detail.left(left) + QChar(0x2026) + detail.right(right);
    }
    return GetLangText(QLatin1String(key)).arg(row).arg(isolateLeftToRight(shown));
}

// Why a row cannot become a card as written; empty when it can.
QString refusal(const SheetRow &row, int number)
{
    const QString &text = row.Attributes;
    const SheetAttributes::Answers answers = SheetAttributes::answers(text);
    if (!answers.unclosed.isEmpty())
        return note("sheetnobrace", number, answers.unclosed.first());
    const SheetAttributes::Item group = SheetAttributes::item(text, SheetAttributes::Group, 0);
    if (group.found && group.value.count(QLatin1Char('\\')) + 1 > SheetInsert::MaxGroupNames)
        return note("sheetgrouplong", number, QString::number(SheetInsert::MaxGroupNames));
    const SheetAttributes::Item tags = SheetAttributes::item(text, SheetAttributes::Tag, 0);
    if (tags.found && tags.value.count(QLatin1Char('|')) + 1 > SheetInsert::MaxTagNames)
        return note("sheettagslong", number, QString::number(SheetInsert::MaxTagNames));
    return QString();
}

// The group path's last group, found by name under its parent or made there.
qint64 groupOf(const QString &path, int setId, QHash<QString, qint64> &known)
{
    qint64 parent = 0;
    for (const QString &name : path.split(QLatin1Char('\\'))) {
        const QString key = QString::number(parent) + QLatin1Char('\n') + name;
        const auto k = known.constFind(key);
        if (k != known.cend()) {
            parent = k.value();
            continue;
        }
        const qint64 found = FindGroupNamed(name, parent, setId);
        parent = found ? found : GroupStore::NewGroup(name, int(parent), setId);
        known.insert(key, parent);
    }
    return parent;
}

qint64 tagOf(const QString &name, int setId, QHash<QString, qint64> &known)
{
    const auto k = known.constFind(name);
    if (k != known.cend())
        return k.value();
    const QVariant found = Database::scalar(
        QStringLiteral("SELECT id FROM label WHERE labelname=? AND libraryid=? ORDER BY id LIMIT 1"),
        {name, setId});
    const qint64 id =
        found.isValid()
            ? found.toLongLong()
            : Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                               {setId, name});
    known.insert(name, id);
    return id;
}

// Stores one row as a card inside the insert's transaction.
class CardWriter
{
public:
    CardWriter(int setId, MediaCopy &copy, QString &file, SheetInsert::Result &result)
        : m_setId(setId), m_copy(copy), m_file(file), m_result(result)
    {
        const AppState &s = appState();
        m_userId = s.UserId();
        m_delays = s.DefaultDelayList.isEmpty() ? FlashCardRecord().testmod : s.DefaultDelayList;
        m_creator = QStringLiteral("<Creator Name=") + s.UserName + QLatin1Char('>');
        m_lastAsked = SerialDate::today() - 1;
        m_base = Database::scalar(QStringLiteral("SELECT coalesce(max(flashcardnumber),0) FROM flashcard "
                                                 "WHERE libraryid=?"),
                                  {setId})
                     .toInt();
    }

    void write(const SheetRow &row, int number)
    {
        const QString &text = row.Attributes;
        FlashCardRecord c;
        do
            c.guid = NewGuid();
        while (m_copy.guidTaken(c.guid));
        c.flashcardnumber = m_base + number;
        c.userid = m_userId;
        c.libraryid = m_setId;
        c.title = SheetInsert::title(row);
        c.qntext = RichTextBox::plainTextOf(row.TextA);
        c.anstext = QStringLiteral("");
        {
            // What the sides' gate leaves out is noted by the row.
            SideText::Gathered said;
            c.qnrtext = sideColumn(row.RtfA, 0, c.guid);
            c.ansrtext = sideColumn(row.RtfB, 1, c.guid);
            for (const QString &text : std::as_const(said.texts))
                m_result.notes << GetLangText("sheetsidenote").arg(number) + text;
        }
        c.testmod = m_delays;
        c.qnImage = media(text, SheetAttributes::Image, 0, c.guid, number);
        c.qnaudio = media(text, SheetAttributes::Audio, 0, c.guid, number);
        c.qnvideo = media(text, SheetAttributes::Video, 0, c.guid, number);
        c.ansImage = media(text, SheetAttributes::Image, 1, c.guid, number);
        c.ansaudio = media(text, SheetAttributes::Audio, 1, c.guid, number);
        c.ansvideo = media(text, SheetAttributes::Video, 1, c.guid, number);
        for (int side : {0, 1}) {
            for (const SheetAttributes::Clip &clip : SheetAttributes::clips(text, side)) {
                const QString name = MediaStore::markerClipName(side, c.guid, clip.number);
                copyIfThere(clip.path, MediaStore::Audio, name, number);
            }
        }
        c.lastaskdate = m_lastAsked;
        c.boxnumber = 0;
        c.qntype = c.qnImage.isEmpty() ? (c.qnvideo.isEmpty() ? 1 : 3) : 5;
        c.anstype = c.ansImage.isEmpty() ? (c.ansvideo.isEmpty() ? 1 : 3) : 5;

        c.detail = m_creator;
        const SheetAttributes::Answers answers = SheetAttributes::answers(text);
        if (answers.found) {
            c.flashmod = 3;
            for (const QString &answer : answers.answers)
                c.detail = AddDetailAnswer(c.detail, answer);
            if (!answers.correct.isEmpty())
                c.detail = SetDetailCorrectAnswer(c.detail, answers.correct);
        }
        if (row.TextB.isEmpty() && c.ansImage.isEmpty() && c.ansvideo.isEmpty() && c.ansaudio.isEmpty())
            c.flashmod &= 254;
        c.insertRow();

        const SheetAttributes::Item group = item(text, SheetAttributes::Group, number);
        if (group.found)
            Database::exec(QStringLiteral("INSERT INTO groupflashcard(flashcardid,groupid) VALUES(?,?)"),
                           {c.id, groupOf(group.value, m_setId, m_groups)});
        const SheetAttributes::Item tags = item(text, SheetAttributes::Tag, number);
        if (tags.found) {
            for (const QString &name : tags.value.split(QLatin1Char('|')))
                Database::exec(
                    QStringLiteral("INSERT INTO labelflashcard(flashcardid,labelid,libraryid) VALUES(?,?,?)"),
                    {c.id, tagOf(name, m_setId, m_tags), m_setId});
        }
    }

private:
    // The side's rich text column: the RTF, or "File" with the RTF in the side's text file.
    QString sideColumn(const QString &offered, int side, const QString &guid)
    {
        const QString rtf = SideText::admit(offered).rtf;
        if (rtf.size() <= MediaStore::MaxColumnRtf)
            return rtf;
        m_file = MediaStore::textFileName(side, guid);
        m_copy.writeText(m_file, rtf);
        return QString::fromLatin1(MediaStore::FileMarker);
    }

    // An item of side A (groups and tags) or of a side; one that lacks its closing quote is noted.
    SheetAttributes::Item item(const QString &text, SheetAttributes::Key key, int number, int side = 0)
    {
        const SheetAttributes::Item found = SheetAttributes::item(text, key, side);
        if (found.unclosed)
            m_result.notes << note("sheetnoquote", number, SheetAttributes::name(key, side));
        return found;
    }

    QString media(const QString &text, SheetAttributes::Key key, int side, const QString &guid, int number)
    {
        const SheetAttributes::Item found = item(text, key, number, side);
        if (!found.found)
            return QString();
        const MediaStore::Kind kind = key == SheetAttributes::Image   ? MediaStore::Picture
                                      : key == SheetAttributes::Audio ? MediaStore::AudioClip
                                                                      : MediaStore::VideoClip;
        const QString name = MediaStore::mediaFileName(side, kind, guid, GetExtension(found.value));
        return copyIfThere(found.value, MediaStore::folderOf(kind), name, number);
    }

    // Copies the user's file under the store's name; a file that is not there is counted and the
    // card goes without it. Returns the stored name, or "".
    QString copyIfThere(const QString &path, MediaStore::Folder folder, const QString &name, int number)
    {
        const QFileInfo source(path);
        if (name.isEmpty() || !source.isFile() || !source.isReadable()) {
            ++m_result.missingMedia;
            m_result.notes << note("sheetnofile", number, path);
            return QString();
        }
        m_file = path;
        return m_copy.copy(path, folder, name);
    }

    int m_setId;
    MediaCopy &m_copy;
    QString &m_file; // the file being written, named when it fails
    SheetInsert::Result &m_result;
    int m_userId = 0;
    int m_base = 0;
    double m_lastAsked = 0;
    QString m_delays;
    QString m_creator;
    QHash<QString, qint64> m_groups;
    QHash<QString, qint64> m_tags;
};
} // namespace

QString SheetInsert::title(const SheetRow &row)
{
    return GetFirstLine(RichTextBox::plainTextOf(row.TextA));
}

SheetInsert::Result SheetInsert::insert(const QList<SheetRow> &rows, const AskSameTitle &ask,
                                        const Progress &progress)
{
    Result r;
    Database::OpenDB();
    const int setId = appState().LibraryId();
    if (setId < 1 || rows.isEmpty())
        return r;

    // The questions come first, so that no question waits while the cards are being stored.
    QSet<QString> titles;
    {
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT title FROM flashcard WHERE libraryid=? AND disabled=0"), {setId});
        while (q.next())
            titles.insert(folded(q.value(0).toString()));
    }
    int toAll = -1;
    QList<int> chosen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int number = int(i) + 1;
        const QString why = refusal(rows.at(i), number);
        if (!why.isEmpty()) {
            ++r.skipped;
            r.notes << why;
            continue;
        }
        const QString t = title(rows.at(i));
        const QString key = folded(t);
        if (titles.contains(key)) {
            int answer = toAll;
            if (answer < 0) {
                answer = ask ? ask(t) : No;
                if (answer == NoToAll || answer == YesToAll)
                    toAll = answer;
            }
            if (answer != Yes && answer != YesToAll) {
                ++r.skipped;
                continue;
            }
        }
        titles.insert(key);
        chosen << int(i);
    }
    if (chosen.isEmpty())
        return r;

    MediaStore::makeSetFolders(setId);
    r.outcome = StagedStore::run(setId, [&](MediaCopy &copy, QString &file) {
        CardWriter writer(setId, copy, file, r);
        for (int i : std::as_const(chosen)) {
            if (progress)
                progress(i + 1);
            writer.write(rows.at(i), i + 1);
            ++r.added;
        }
    });
    if (!r.outcome.stored) {
        Result failed;
        failed.outcome = r.outcome;
        return failed;
    }
    return r;
}
