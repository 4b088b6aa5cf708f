#include "jarexport.h"

#include "crlf.h"
#include "jarfile.h"
#include "phonecardindex.h"
#include "phonequestions.h"
#include "phonesounds.h"

#include "cards/sidetext.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cards/phoneheader.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/files/lockedfolder.h"
#include "platform/files/wholefile.h"
#include "platform/richtext/richtextbox.h"

#include <QDir>
#include <QSqlQuery>
#include <QtEndian>

#include <optional>

namespace {

QString collapsed(const QString &text)
{
    return PhoneQuestions::DelEnter(text);
}

// The phone's texts hold no ";", which its files may use between fields.
QString withCommas(QString text)
{
    return text.replace(QLatin1Char(';'), QLatin1Char(','));
}

QString jarOrderClause(int order)
{
    switch (order) {
    case JarExport::BoxDescending:
        return QStringLiteral(" ORDER BY boxnumber DESC, id");
    case JarExport::ByAdding:
        return QStringLiteral(" ORDER BY id");
    case JarExport::RandomOrder:
        return QStringLiteral(" ORDER BY random()");
    case JarExport::ByNumber:
        return QStringLiteral(" ORDER BY flashcardnumber, id");
    default:
        return QString();
    }
}

// A side's rich text; a side text file that cannot be read gives an empty text, as the word
// "File" is no card's text.
QString sideRtf(const QString &column, const QString &guid, const QString &prefix)
{
    const QString rtf = ReadSideRtf(column, guid, prefix);
    return rtf == QLatin1String(MediaStore::FileMarker) ? QString() : rtf;
}

// The plain text of a rich text, without its sound markers.
QString plainWithoutMarkers(RichTextBox &box, const QString &rtf)
{
    box.setTextRTF(rtf);
    RemoveMarkers(box);
    return box.PlainText();
}

QByteArray utf16le(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

struct Card
{
    int id = 0;
    QString guid, qnrtext, ansrtext, qntext, qnaudio, ansaudio;
    QVariant nextaskdate;
    int box = 0;
};

std::optional<Card> loadCard(int id)
{
    const std::optional<QVariantList> v = Database::values(
        QStringLiteral("SELECT guid, %1, %2, qntext, qnaudio, ansaudio, "
                       "nextaskdate, boxnumber FROM flashcard WHERE id=?")
            .arg(SideText::column(QStringLiteral("qnrtext")), SideText::column(QStringLiteral("ansrtext"))),
        {id}, 8);
    if (!v)
        return std::nullopt;
    return Card{id,
                v->at(0).toString(),
                v->at(1).toString(),
                v->at(2).toString(),
                v->at(3).toString(),
                v->at(4).toString(),
                v->at(5).toString(),
                v->at(6),
                v->at(7).toInt()};
}

QList<int> ids(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = Database::query(sql, params);
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace

int JarExport::countBoxedCards(bool update, const QDate &today)
{
    QString sql =
        QStringLiteral("SELECT count(*) FROM flashcard WHERE disabled=0 AND libraryid=? AND boxnumber>0");
    QVariantList params{appState().LibraryId()};
    if (update) {
        sql += QStringLiteral(" AND nextaskdate<?");
        params << PhoneHeader::dayNumber(today) + UpdateDays;
    }
    return Database::scalar(sql, params).toInt();
}

QString JarExport::templatePath(bool update)
{
    return appState().DataFolder + QLatin1String(update ? UpdateTemplate : PlainTemplate);
}

QString JarExport::proposedName(const QString &setName, const QString &userName, const QDate &today)
{
    QString name = setName + QLatin1Char('_') + userName + QLatin1Char('_') + QString::number(today.month()) +
                   QLatin1Char('_') + QString::number(today.day()) + QStringLiteral(".jar");
    // A name is no path.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}

JarExport::CardTexts JarExport::cardTexts(const QString &a, const QString &b, const QString &question,
                                          bool switchSides, bool merge)
{
    CardTexts t;
    if (!switchSides) {
        t.front = withCommas(collapsed(CrLf + a));
        t.back = withCommas(collapsed(b));
        if (merge)
            t.back = t.front + CrLf + t.back;
        t.frontSpeech = t.front;
        t.backSpeech = withCommas(b);
        t.backWord = b;
    } else if (!question.isEmpty()) {
        const QString answer = collapsed(a + CrLf + CrLf + b);
        t.frontSpeech = collapsed(question);
        t.front = withCommas(t.frontSpeech);
        t.back = CrLf + withCommas(answer);
        t.backSpeech = answer;
        t.backWord = b;
    } else {
        t.frontSpeech = collapsed(b);
        t.front = withCommas(t.frontSpeech);
        t.back = withCommas(collapsed(a + CrLf + b));
        t.backSpeech = t.back;
        t.backWord = a;
    }
    return t;
}

JarExport::Result JarExport::MakeJar(const Options &o, const QDateTime &now,
                                     const std::function<double()> &random,
                                     const std::function<QString()> &askPath,
                                     const std::function<bool(int taken)> &progress)
{
    Result result;
    const QString templ = templatePath(o.update);
    switch (JarFile::checkTemplate(templ)) {
    case JarFile::Missing:
        result.outcome = TemplateMissing;
        return result;
    case JarFile::NotJar:
        result.outcome = TemplateNotJar;
        return result;
    case JarFile::Usable:
        break;
    }

    // Everything is made in a folder of this run's own, removed with it (or, after a kill, at the
    // next start). Its files are never synced: they go again with the run.
    const LockedFolder scratch(QDir::tempPath(), QLatin1String(ScratchPrefix));
    std::optional<SyncBatch> scratchWrites(std::in_place, SyncBatch::Scratch);
    const QString dataFolder = scratch.path() + QStringLiteral("/Data");
    const QString soundFolder = dataFolder + QStringLiteral("/sound");
    WholeFile data(dataFolder + QStringLiteral("/data"));
    if (!scratch.isValid() || !QDir().mkpath(soundFolder) || !data.open(QIODevice::WriteOnly))
        return result;

    const AppState &s = appState();
    const int setId = s.LibraryId();
    const int today = PhoneHeader::dayNumber(now.date());
    PhoneCardIndex index(PhoneHeader::make(setId, s.UserId(), PhoneHeader::digitsOf(random())), today);
    PhoneSounds sounds(
        {o.audioA, o.audioB, o.speech, qint64(o.maxFileSize) * 1000, qint64(o.maxSetup) * 1000000},
        soundFolder);
    PhoneQuestions questions(random);
    RichTextBox box;

    const QString order = jarOrderClause(o.order);
    QList<std::pair<QString, QVariantList>> phases;
    if (o.update)
        phases.append(
            {QStringLiteral("SELECT id FROM flashcard WHERE disabled=0 AND libraryid=? AND nextaskdate<? "
                            "AND boxnumber>0 AND boxnumber<=?") +
                 order,
             {setId, today + UpdateDays, MaxBox}});
    else
        phases.append({QStringLiteral("SELECT id FROM flashcard WHERE disabled=0 AND libraryid=? AND "
                                      "boxnumber>0 AND boxnumber<=?") +
                           order,
                       {setId, MaxBox}});
    // New cards follow whatever their dates, for the update copy too.
    if (o.newCards > 0)
        phases.append(
            {QStringLiteral("SELECT id FROM flashcard WHERE disabled=0 AND libraryid=? AND boxnumber=0") +
                 order,
             {setId}});

    // At most the two numbers together and one card more.
    const int maxCards = o.boxedCards + o.newCards + 1;
    // The card that passes this mark is the last: the texts may end up to one card beyond it.
    const qint64 sizeMark = (qint64(o.maxFileSize) - 1) * 1000;
    qint64 offset = 0;
    int taken = 0;
    try {
        bool full = false;
        for (const auto &[sql, params] : std::as_const(phases)) {
            for (int id : ids(sql, params)) {
                if (taken >= maxCards || offset > sizeMark) {
                    full = true;
                    break;
                }
                if (progress && !progress(taken)) {
                    result.outcome = Stopped;
                    return result;
                }
                const std::optional<Card> c = loadCard(id);
                if (!c)
                    continue;
                ++taken;
                const QString sideA = sideRtf(c->qnrtext, c->guid, QStringLiteral("qn"));
                const QString sideB = sideRtf(c->ansrtext, c->guid, QStringLiteral("ans"));
                const QString a = plainWithoutMarkers(box, sideA);
                const QString b = plainWithoutMarkers(box, sideB);
                QString question;
                if (o.switchSides) {
                    QString rtf;
                    int count = o.fill ? questions.Getfill(id, sideB, sideA, o.suggestions, rtf) : 0;
                    if (count < 1)
                        count = questions.GetMeaning(id, sideB, sideA, o.suggestions, rtf);
                    if (count > 0)
                        question = plainWithoutMarkers(box, rtf);
                }
                const CardTexts t = cardTexts(a, b, question, o.switchSides, o.merge);
                const QByteArray front = utf16le(t.front);
                const QByteArray back = utf16le(t.back);
                if (data.write(front) != front.size() || data.write(back) != back.size())
                    return result;
                index.addCard(id, offset, front.size(), offset + front.size(), back.size(),
                              PhoneCardIndex::nextAskDay(c->nextaskdate, today), c->box);
                offset += front.size() + back.size();
                // The speech step lets window events run through progress: a stop asked for
                // meanwhile is heard.
                if (!sounds.make({taken, c->guid, c->qnaudio, c->ansaudio, c->qntext, o.switchSides,
                                  !question.isEmpty(), t.frontSpeech, t.backSpeech, t.backWord},
                                 [&] { return !progress || progress(taken); })) {
                    result.outcome = Stopped;
                    return result;
                }
            }
            if (full)
                break;
        }
    } catch (const DbError &) {
        return result;
    }
    if (!data.commit() || sounds.writeFailed())
        return result;

    const QString infoPath = dataFolder + QStringLiteral("/datainfo");
    const QByteArray line =
        index.line(o.update ? std::nullopt : std::optional<int>(PhoneCardIndex::checkSumModulus()))
            .toLatin1();
    if (!WholeFile::writeFile(infoPath, line))
        return result;
    scratchWrites.reset(); // the jar itself is to last

    const QString path = askPath ? askPath() : QString();
    if (path.isEmpty()) {
        result.outcome = Cancelled;
        return result;
    }
    QList<JarFile::Entry> entries{{QStringLiteral("Data/"), QString()},
                                  {QStringLiteral("Data/datainfo"), infoPath},
                                  {QStringLiteral("Data/data"), data.fileName()},
                                  {QStringLiteral("Data/sound/"), QString()}};
    for (const QString &name : sounds.files())
        entries.append({QStringLiteral("Data/sound/") + name, soundFolder + QLatin1Char('/') + name});
    result.cards = taken;
    switch (JarFile::write(templ, entries, path)) {
    case JarFile::Written:
        result.outcome = Written;
        break;
    case JarFile::TemplateTooLarge:
        result.outcome = TemplateTooLarge;
        break;
    case JarFile::Failed:
        break;
    }
    return result;
}
