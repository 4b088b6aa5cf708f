#include "ankicollection.h"

#include "core/database.h"
#include "core/rowstatement.h"
#include "platform/files/writewatch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
#include <memory>

namespace {
constexpr qint64 DefaultDeck = 1;
constexpr qint64 DefaultOptions = 1;

const char *const Schema = R"(
CREATE TABLE col (
    id integer PRIMARY KEY, crt integer NOT NULL, mod integer NOT NULL, scm integer NOT NULL,
    ver integer NOT NULL, dty integer NOT NULL, usn integer NOT NULL, ls integer NOT NULL,
    conf text NOT NULL, models text NOT NULL, decks text NOT NULL, dconf text NOT NULL,
    tags text NOT NULL);
CREATE TABLE notes (
    id integer PRIMARY KEY, guid text NOT NULL, mid integer NOT NULL, mod integer NOT NULL,
    usn integer NOT NULL, tags text NOT NULL, flds text NOT NULL, sfld integer NOT NULL,
    csum integer NOT NULL, flags integer NOT NULL, data text NOT NULL);
CREATE TABLE cards (
    id integer PRIMARY KEY, nid integer NOT NULL, did integer NOT NULL, ord integer NOT NULL,
    mod integer NOT NULL, usn integer NOT NULL, type integer NOT NULL, queue integer NOT NULL,
    due integer NOT NULL, ivl integer NOT NULL, factor integer NOT NULL, reps integer NOT NULL,
    lapses integer NOT NULL, left integer NOT NULL, odue integer NOT NULL, odid integer NOT NULL,
    flags integer NOT NULL, data text NOT NULL);
CREATE TABLE revlog (
    id integer PRIMARY KEY, cid integer NOT NULL, usn integer NOT NULL, ease integer NOT NULL,
    ivl integer NOT NULL, lastIvl integer NOT NULL, factor integer NOT NULL, time integer NOT NULL,
    type integer NOT NULL);
CREATE TABLE graves (usn integer NOT NULL, oid integer NOT NULL, type integer NOT NULL);
CREATE INDEX ix_notes_usn ON notes (usn);
CREATE INDEX ix_cards_usn ON cards (usn);
CREATE INDEX ix_revlog_usn ON revlog (usn);
CREATE INDEX ix_cards_nid ON cards (nid);
CREATE INDEX ix_cards_sched ON cards (did, queue, due);
CREATE INDEX ix_revlog_cid ON revlog (cid);
CREATE INDEX ix_notes_csum ON notes (csum);
)";

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonArray pair(int a = 0, int b = 0)
{
    return QJsonArray{a, b};
}

QJsonObject deck(qint64 id, const QString &name, qint64 modified)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("mod"), modified},
            {QStringLiteral("usn"), -1},
            {QStringLiteral("desc"), QString()},
            {QStringLiteral("dyn"), 0},
            {QStringLiteral("conf"), DefaultOptions},
            {QStringLiteral("collapsed"), false},
            {QStringLiteral("browserCollapsed"), false},
            {QStringLiteral("newToday"), pair()},
            {QStringLiteral("revToday"), pair()},
            {QStringLiteral("lrnToday"), pair()},
            {QStringLiteral("timeToday"), pair()},
            {QStringLiteral("extendNew"), 0},
            {QStringLiteral("extendRev"), 0}};
}

QJsonObject deckOptions()
{
    return {{QStringLiteral("id"), DefaultOptions},
            {QStringLiteral("name"), QStringLiteral("Default")},
            {QStringLiteral("mod"), 0},
            {QStringLiteral("usn"), 0},
            {QStringLiteral("maxTaken"), 60},
            {QStringLiteral("timer"), 0},
            {QStringLiteral("autoplay"), true},
            {QStringLiteral("replayq"), true},
            {QStringLiteral("dyn"), false},
            {QStringLiteral("new"), QJsonObject{{QStringLiteral("bury"), false},
                                                {QStringLiteral("delays"), QJsonArray{1.0, 10.0}},
                                                {QStringLiteral("initialFactor"), 2500},
                                                {QStringLiteral("ints"), QJsonArray{1, 4, 0}},
                                                {QStringLiteral("order"), 1},
                                                {QStringLiteral("perDay"), 20}}},
            {QStringLiteral("rev"), QJsonObject{{QStringLiteral("bury"), false},
                                                {QStringLiteral("ease4"), 1.3},
                                                {QStringLiteral("ivlFct"), 1.0},
                                                {QStringLiteral("maxIvl"), 36500},
                                                {QStringLiteral("perDay"), 200},
                                                {QStringLiteral("hardFactor"), 1.2}}},
            {QStringLiteral("lapse"), QJsonObject{{QStringLiteral("delays"), QJsonArray{10.0}},
                                                  {QStringLiteral("leechAction"), 1},
                                                  {QStringLiteral("leechFails"), 8},
                                                  {QStringLiteral("minInt"), 1},
                                                  {QStringLiteral("mult"), 0.0}}}};
}

QJsonObject noteField(const QString &name, int ord)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("ord"), ord},
            {QStringLiteral("sticky"), false},
            {QStringLiteral("rtl"), false},
            {QStringLiteral("font"), QStringLiteral("Arial")},
            {QStringLiteral("size"), 20},
            {QStringLiteral("media"), QJsonArray()}};
}

QJsonObject noteType(qint64 id, qint64 deckId, qint64 modified)
{
    const QJsonObject card{
        {QStringLiteral("name"), QStringLiteral("Card 1")},
        {QStringLiteral("ord"), 0},
        {QStringLiteral("qfmt"), QStringLiteral("{{Front}}")},
        {QStringLiteral("afmt"), QStringLiteral("{{FrontSide}}\n\n<hr id=answer>\n\n{{Back}}")},
        {QStringLiteral("bqfmt"), QString()},
        {QStringLiteral("bafmt"), QString()},
        {QStringLiteral("did"), QJsonValue::Null}};
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), QStringLiteral("Morvik Quendal")},
            {QStringLiteral("type"), 0},
            {QStringLiteral("mod"), modified},
            {QStringLiteral("usn"), -1},
            {QStringLiteral("sortf"), 0},
            {QStringLiteral("did"), deckId},
            {QStringLiteral("tmpls"), QJsonArray{card}},
            {QStringLiteral("flds"),
             QJsonArray{noteField(QStringLiteral("Front"), 0), noteField(QStringLiteral("Back"), 1)}},
            {QStringLiteral("css"), QStringLiteral(".card {\n font-family: arial;\n font-size: 20px;\n"
                                                   " text-align: center;\n color: black;\n"
                                                   " background-color: white;\n}\n")},
            {QStringLiteral("latexPre"),
             QStringLiteral("\\documentclass[12pt]{article}\n\\special{papersize=3in,5in}\n"
                            "\\usepackage[utf8]{inputenc}\n\\usepackage{amssymb,amsmath}\n"
                            "\\pagestyle{empty}\n\\setlength{\\parindent}{0in}\n\\begin{document}\n")},
            {QStringLiteral("latexPost"), QStringLiteral("\\end{document}")},
            {QStringLiteral("latexsvg"), false},
            {QStringLiteral("req"), QJsonArray{QJsonArray{0, QStringLiteral("any"), QJsonArray{0}}}},
            {QStringLiteral("tags"), QJsonArray()},
            {QStringLiteral("vers"), QJsonArray()}};
}

struct CloseDatabase
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

void run(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "failed";
        sqlite3_free(error);
        throw DbError(message);
    }
}

void fill(sqlite3 *db, const QString &deckName, const QList<AnkiCollection::Note> &notes,
          const QDateTime &now)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    const qint64 secs = ms / 1000;
    // Ids are times in milliseconds in this format; the deck and the note type take their own.
    const qint64 deckId = ms;
    const qint64 typeId = ms + 1;
    qint64 nextPosition = 1;
    for (const AnkiCollection::Note &n : notes)
        nextPosition = qMax(nextPosition, n.due + 1);

    const QJsonObject conf{{QStringLiteral("activeDecks"), QJsonArray{deckId}},
                           {QStringLiteral("curDeck"), deckId},
                           {QStringLiteral("curModel"), typeId},
                           {QStringLiteral("nextPos"), nextPosition},
                           {QStringLiteral("newSpread"), 0},
                           {QStringLiteral("collapseTime"), 1200},
                           {QStringLiteral("timeLim"), 0},
                           {QStringLiteral("estTimes"), true},
                           {QStringLiteral("dueCounts"), true},
                           {QStringLiteral("sortType"), QStringLiteral("noteFld")},
                           {QStringLiteral("sortBackwards"), false},
                           {QStringLiteral("addToCur"), true}};
    const QJsonObject decks{
        {QString::number(DefaultDeck), deck(DefaultDeck, QStringLiteral("Default"), secs)},
        {QString::number(deckId), deck(deckId, deckName, secs)}};
    const QJsonObject types{{QString::number(typeId), noteType(typeId, deckId, secs)}};
    const QJsonObject options{{QString::number(DefaultOptions), deckOptions()}};
    // The collection's day starts at the local midnight of its making.
    const qint64 created = now.date().startOfDay().toSecsSinceEpoch();

    {
        RowStatement col(db, "INSERT INTO col VALUES (1,?,?,?,?,0,0,0,?,?,?,?,'{}')");
        col.integer(1, created);
        col.integer(2, ms);
        col.integer(3, ms);
        col.integer(4, AnkiCollection::Version);
        col.text(5, json(conf));
        col.text(6, json(types));
        col.text(7, json(decks));
        col.text(8, json(options));
        col.run();

        RowStatement note(db, "INSERT INTO notes VALUES (?,?,?,?,-1,'',?,?,?,0,'')");
        RowStatement card(db, "INSERT INTO cards VALUES (?,?,?,0,?,-1,0,0,?,0,0,0,0,0,0,0,0,'')");
        qint64 id = ms;
        for (const AnkiCollection::Note &n : notes) {
            ++id;
            const QString first = n.fields.section(QChar(31), 0, 0);
            note.integer(1, id);
            note.text(2, n.guid);
            note.integer(3, typeId);
            note.integer(4, secs);
            note.text(5, n.fields);
            note.text(6, AnkiCollection::sortField(first));
            note.integer(7, AnkiCollection::checksum(first));
            note.run();
            card.integer(1, id);
            card.integer(2, id);
            card.integer(3, deckId);
            card.integer(4, secs);
            card.integer(5, n.due);
            card.run();
        }
    }
}
} // namespace

QString AnkiCollection::sortField(const QString &field)
{
    static const QRegularExpression picture(QStringLiteral(R"(<img[^>]*?src=["']?([^"'>\s]+)["']?[^>]*>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = field;
    text.replace(picture, QStringLiteral(" \\1 "));
    text.remove(tag);
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

qint64 AnkiCollection::checksum(const QString &field)
{
    const QByteArray hash = QCryptographicHash::hash(sortField(field).toUtf8(), QCryptographicHash::Sha1);
    return hash.toHex().left(8).toLongLong(nullptr, 16);
}

bool AnkiCollection::write(const QString &path, const QString &deckName, const QList<Note> &notes,
                           const QDateTime &now)
{
    if (QFile::exists(path))
        return false;
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK)
        return false;
    try {
        run(db.get(), "BEGIN");
        run(db.get(), Schema);
        fill(db.get(), deckName, notes, now);
        run(db.get(), "COMMIT");
    } catch (const DbError &) {
        // A full disk shows as the system's error of the write that failed.
        const int full = sqlite3_errcode(db.get()) == SQLITE_FULL ? ENOSPC : 0;
        WriteWatch::report(path, sqlite3_system_errno(db.get()) ? sqlite3_system_errno(db.get()) : full);
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        db.reset();
        QFile::remove(path);
        return false;
    }
    return true;
}
