#include "mp3export.h"

#include "crlf.h"
#include "mp3encoder.h"
#include "sidesound.h"

#include "cards/sidetext.h"
#include "cards/cardfilter.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/files/exportfolder.h"
#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"

#include <QDir>
#include <QLocale>
#include <QSqlQuery>

namespace {

QString listOrderClause(int sort)
{
    switch (sort) {
    case Mp3Export::LastAskedFirst:
        return QStringLiteral(" ORDER BY lastaskdate DESC");
    case Mp3Export::HighestBoxFirst:
        return QStringLiteral(" ORDER BY boxnumber DESC");
    case Mp3Export::LowestBoxFirst:
        return QStringLiteral(" ORDER BY boxnumber");
    case Mp3Export::ByTitle:
        return QStringLiteral(" ORDER BY title");
    default:
        return QStringLiteral(" ORDER BY id");
    }
}

QString plainText(RichTextBox &box, const QString &rtf)
{
    box.setTextRTF(rtf);
    return box.PlainText();
}

// CR LF CR LF taken left to right as one CR LF, the text made safe for HTML, then each CR LF a
// line break of the page.
QString htmlText(QString text)
{
    text.replace(CrLf + CrLf, CrLf);
    return text.toHtmlEscaped().replace(CrLf, QStringLiteral("<br />"));
}

struct CardSides
{
    QString guid, qnrtext, ansrtext, qnaudio, ansaudio, title;
    int number = 0;
};

// A card as messages name it: its number, then its title when it has one.
QString cardName(int number, const QString &title)
{
    const QString n = QLatin1Char('#') + QString::number(number);
    return title.trimmed().isEmpty() ? n : n + QLatin1Char(' ') + isolateDirection(title.trimmed());
}

CardSides loadSides(int id)
{
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT guid, %1, %2, qnaudio, ansaudio, title, flashcardnumber FROM flashcard "
                       "WHERE id=?")
            .arg(SideText::column(QStringLiteral("qnrtext")), SideText::column(QStringLiteral("ansrtext"))),
        {id});
    CardSides c;
    if (q.next())
        c = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
             q.value(4).toString(), q.value(5).toString(), q.value(6).toInt()};
    return c;
}

// The side's own recording, when its column names one; a missing file, or a name that is no bare
// file name, is a recording that cannot be read.
SideSound soundOf(int setId, const QString &audioColumn, const QString &lookupText, const QString &speechText,
                  bool speech, const std::function<bool()> &keepGoing)
{
    if (!audioColumn.isEmpty()) {
        const QString path = MediaStore::findFile(setId, MediaStore::Audio, audioColumn);
        return path.isEmpty() ? SideSound() : GetSideSound(path, QString(), QString(), false, 0, keepGoing);
    }
    return GetSideSound(QString(), lookupText, speechText, speech, Mp3Export::SpeechLimit, keepGoing);
}
} // namespace

QList<int> Mp3Export::selectCards(const Options &o, const QDateTime &now)
{
    const int setId = appState().LibraryId();
    const double end = SerialDate::fromDateTime(now);
    const double start = end - 1;
    QString sql;
    QVariantList params;
    const QString recent = QStringLiteral(
        "SELECT id FROM flashcard WHERE id IN (SELECT DISTINCT flashcardid FROM flashcardhistory WHERE %1"
        "libraryid=? AND askdate>? AND askdate<?)");
    switch (o.list) {
    case NotKnownLastDay:
        sql = recent.arg(QStringLiteral("answer=1 AND "));
        params = {setId, start, end};
        break;
    case KnownLastDay:
        sql = recent.arg(QStringLiteral("answer=0 AND "));
        params = {setId, start, end};
        break;
    case AskedLastDay:
        sql = recent.arg(QString());
        params = {setId, start, end};
        break;
    case AllCards:
        sql = QStringLiteral("SELECT id FROM flashcard WHERE libraryid=?");
        params = {setId};
        break;
    case TickedCards: {
        const QList<qint64> ids = Database::parseIdList(o.tickedCardIds);
        if (ids.isEmpty())
            return {};
        sql = QStringLiteral("SELECT id FROM flashcard WHERE libraryid=? AND id IN (") +
              CardFilter::placeholders(ids.size()) + QLatin1Char(')');
        params = {setId};
        for (qint64 id : ids)
            params << id;
        break;
    }
    default:
        return {};
    }
    QSqlQuery q = Database::query(sql + listOrderClause(o.sort), params);
    QList<int> cards;
    while (q.next())
        cards << q.value(0).toInt();
    return cards;
}

QString Mp3Export::mediaFolderOf(const QString &path)
{
    return path.left(qMax<qsizetype>(0, path.size() - 4)) + QStringLiteral("_Files");
}

QString Mp3Export::proposedName(bool html, const QDate &today, int setId)
{
    return QStringLiteral("Export") + FileNameDate(today, QLatin1Char('-')) + QStringLiteral("(Morvik Quendal Export)-") +
           QString::number(setId) + (html ? QStringLiteral(".htm") : QStringLiteral(".txt"));
}

QString Mp3Export::htmlHead(const QString &setName, const QString &userName, const QDateTime &now)
{
    const QLocale locale = QLocale::system();
    const QString set = setName.toHtmlEscaped();
    return QStringLiteral(
               "<Html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><Title>") +
           set + QStringLiteral(" - Morvik Quendal Export.</title><body><b>Morvik Quendal Export: </b>") +
           set + QStringLiteral(" - ") + userName.toHtmlEscaped() + QStringLiteral(" (") +
           locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat).toHtmlEscaped() + QStringLiteral(")<br />");
}

QString Mp3Export::htmlEntry(const QString &a, const QString &b)
{
    // Every line of the entry takes the direction of its own first letter and stands at that
    // side: a Persian meaning right to left beside an English word and its example.
    return QStringLiteral("<p style=\"unicode-bidi:plaintext\"><i><font color=\"#000088\">") + htmlText(a) +
           QStringLiteral("</font></i><br />") + htmlText(b) + QStringLiteral("</p>");
}

QString Mp3Export::textEntry(const QString &a, const QString &b)
{
    return CrLf + a + CrLf + QStringLiteral("--") + CrLf + b + CrLf + QStringLiteral("~~");
}

QString Mp3Export::removeExample(const QString &a, const QString &b)
{
    if (a.contains(QLatin1Char(' ')))
        return b;
    const QString key = (a.size() > 4 ? a.left(4) : a).toLower();
    const qsizetype at = b.indexOf(key, 0, Qt::CaseInsensitive);
    if (at <= 0)
        return b;
    // The line that holds the key goes, with the line break before it and all that follows; a
    // key on the first line leaves side B whole.
    const qsizetype cr = b.lastIndexOf(QLatin1Char('\r'), at);
    return cr > 1 ? b.left(cr) : b;
}

QString Mp3Export::withoutLeadingBreaks(QString text)
{
    for (int i = 0; i < 2 && text.startsWith(CrLf); ++i)
        text.remove(0, 2);
    return text;
}

Mp3Export::Result Mp3Export::write(const Options &o, const QString &path, const QDateTime &now,
                                   const std::function<bool(int n)> &progress)
{
    Result result;
    const AppState &s = appState();
    const int setId = s.LibraryId();
    QList<int> cards = selectCards(o, now);
    result.leftOut = int(qMax<qsizetype>(0, cards.size() - MaxCards));
    cards = cards.mid(0, MaxCards);

    // The clips are made apart and put over their own names in the folder only once the list is
    // whole too; whatever else the folder holds stays. The list is written also when the folder
    // cannot be had (a file stands at its name): its clips are then only named.
    // Beside the file a link at path leads to, where an import of it looks.
    const QString written = WholeFile::openTarget(path);
    ExportFolder folder(mediaFolderOf(written.isEmpty() ? path : written));
    const bool placeable = folder.open();
    const QString fresh = folder.staging();
    const QString allName = QStringLiteral("All.MP3");
    WholeFile all(fresh + allName);
    if (o.merge && placeable && !all.open(QIODevice::WriteOnly))
        return result;
    bool clipsWritten = true;

    QString list = o.html ? htmlHead(s.LibraryName, s.UserName, now) : QString();
    RichTextBox box; // the sides' plain texts come from their rich texts
    bool stopped = false;
    bool silentSide = false; // a side of the card in hand has no sound
    const auto keep = [&](const SideSound &sound, int n, const QString &side, int repeat) {
        if (sound.source == SideSound::NoSound) {
            silentSide = true;
            return;
        }
        if (!o.merge) {
            const QString name =
                QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + side + sound.extension;
            if (placeable)
                clipsWritten = clipsWritten && WholeFile::writeFile(fresh + name, sound.bytes);
            else
                result.unplaced << name;
            return;
        }
        // Only MP3 clips can follow one another in one file, and only in one format: recordings
        // and spoken clips come in different ones.
        const QByteArray clip =
            sound.source == SideSound::OwnRecording && sound.extension != QLatin1String(".mp3")
                ? QByteArray()
                : Mp3Encoder::toMergeFormat(sound.bytes);
        if (clip.isEmpty()) {
            silentSide = true;
            return;
        }
        if (!placeable) {
            if (result.unplaced.isEmpty())
                result.unplaced << allName;
            return;
        }
        for (int i = 0; i < repeat && clipsWritten; ++i)
            clipsWritten = all.write(clip) == clip.size();
    };
    int n = 0;
    // The speech step lets window events run through progress too: a stop asked for meanwhile
    // is heard, and kept.
    const std::function<bool()> keepGoing = [&] {
        stopped = stopped || (progress && !progress(n));
        return !stopped;
    };
    for (int id : std::as_const(cards)) {
        ++n;
        if (!clipsWritten || !keepGoing())
            break;
        const CardSides c = loadSides(id);
        const QString a =
            withoutLeadingBreaks(plainText(box, ReadSideRtf(c.qnrtext, c.guid, QStringLiteral("qn"))));
        QString b =
            withoutLeadingBreaks(plainText(box, ReadSideRtf(c.ansrtext, c.guid, QStringLiteral("ans"))));
        if (o.removeExample)
            b = removeExample(a, b);
        list += o.html ? htmlEntry(a, b) : textEntry(a, b);
        if (o.soundA)
            keep(soundOf(setId, c.qnaudio, a, a, o.speech, keepGoing), n, QStringLiteral("a"), o.repeatA);
        if (o.soundB && !stopped)
            keep(soundOf(setId, o.speechOnlyB ? QString() : c.ansaudio, QString(), b, o.speech, keepGoing), n,
                 QStringLiteral("b"), o.repeatB);
        if (stopped)
            break;
        if (silentSide)
            result.silentCards << cardName(c.number, c.title);
        silentSide = false;
    }
    if (o.merge && placeable)
        clipsWritten = clipsWritten && all.commit();
    if (o.html)
        list += QStringLiteral("</Table></body></Html>");

    // The list as UTF-16LE after its byte-order mark, in place only together with its folder.
    WholeFile file(path);
    bool ok = !stopped && clipsWritten && file.open(QIODevice::WriteOnly);
    if (ok) {
        QByteArray bytes("\xFF\xFE", 2);
        bytes.reserve(2 + list.size() * 2);
        for (const QChar ch : std::as_const(list)) {
            bytes.append(char(ch.unicode() & 0xFF));
            bytes.append(char(ch.unicode() >> 8));
        }
        ok = file.write(bytes) == bytes.size();
    }
    if (placeable ? !folder.install(ok, file) : !(ok && file.commit()))
        return result;
    result.written = true;
    result.cards = n;
    return result;
}
