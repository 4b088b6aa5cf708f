#include "database.h"

#include "appstate.h"
#include "walcheckpointer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include "dbopenfailure.h"
#include "frmmsgbox.h"
#include "languagetext.h"
#include "writefailuretext.h"

#include "platform/files/writewatch.h"
#include "platform/widgets/textdirection.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

static void initCoreResources()
{
    Q_INIT_RESOURCE(core);
}

namespace {
const char *const ConnectionName = "quendal";

struct DbState
{
    int depth = 0;
    QString openError;
    QString shutDownFile; // the database the shutdown closed for the run
    QSqlDatabase db;      // the open connection, kept to spare the lookup by name on every statement
    // Prepared statements of scalar(), reused by their SQL text.
    QHash<QString, QSqlQuery *> statements;
    // Statements of exec(), insert() and values(), on the engine's own handle: they run on every
    // answer, where the driver's per-call work would cost more than the statement itself.
    sqlite3 *handle = nullptr;
    QHash<QString, sqlite3_stmt *> rawStatements;
    QTimer *checkpoint = nullptr;
    // Checkpoints off the main connection; none without an event loop (the engine's own then).
    QPointer<WalCheckpointer> checkpointer;

    // Before the connection closes: the engine refuses to close under unfinished statements.
    void clearStatements()
    {
        qDeleteAll(statements);
        statements.clear();
        for (sqlite3_stmt *st : std::as_const(rawStatements))
            sqlite3_finalize(st);
        rawStatements.clear();
        handle = nullptr;
    }
};

DbState &dbState()
{
    static DbState s;
    return s;
}

[[noreturn]] void failWith(int code, const QString &error, const QString &sql)
{
    Database::throwError(code, error, sql);
}

[[noreturn]] void fail(const QString &sql, const QSqlError &e)
{
    failWith(e.nativeErrorCode().toInt(), e.text(), sql);
}

// A prepared statement for sql, made once per connection.
QSqlQuery &statement(const QString &sql)
{
    DbState &s = dbState();
    if (!s.db.isOpen())
        throw DbError("The database is not open.");
    if (QSqlQuery *q = s.statements.value(sql))
        return *q;
    if (s.statements.size() >= 400)
        s.clearStatements();
    auto *q = new QSqlQuery(s.db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        const QSqlError e = q->lastError();
        delete q;
        fail(sql, e);
    }
    s.statements.insert(sql, q);
    return *q;
}

// code: the statement's result; by default the connection's last.
[[noreturn]] void rawFail(const QString &sql, const QString &error, int code = -1)
{
    if (code < 0)
        code = dbState().handle ? sqlite3_extended_errcode(dbState().handle) : 0;
    failWith(code, error, sql);
}

sqlite3_stmt *rawStatement(const QString &sql)
{
    DbState &s = dbState();
    if (sqlite3_stmt *st = s.rawStatements.value(sql))
        return st; // only statements of the open connection are kept
    sqlite3 *db = Database::handle();
    if (s.rawStatements.size() >= 400) {
        for (sqlite3_stmt *st : std::as_const(s.rawStatements))
            sqlite3_finalize(st);
        s.rawStatements.clear();
    }
    sqlite3_stmt *st = nullptr;
    const void *tail = nullptr;
    if (sqlite3_prepare16_v3(db, sql.utf16(), int(sql.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                             &st, &tail) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        rawFail(sql, error);
    }
    if (!st || (tail && !QStringView(static_cast<const QChar *>(tail),
                                     sql.constData() + sql.size() - static_cast<const QChar *>(tail))
                             .trimmed()
                             .isEmpty())) {
        // One statement at a time; nothing after it runs unseen.
        sqlite3_finalize(st);
        rawFail(sql, QStringLiteral("Unable to execute multiple statements at a time"));
    }
    s.rawStatements.insert(sql, st);
    return st;
}

// Null as the driver takes it: an empty variant, or a Null text, byte array or date.
bool isNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(v.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(v.constData())->isValid();
    default:
        return false;
    }
}

// Binds values as the driver does: Null stays Null, numbers stay numbers, bytes are a blob,
// everything else is text.
void rawBind(sqlite3_stmt *st, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        const int at = i + 1;
        if (isNullValue(v)) {
            sqlite3_bind_null(st, at);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(st, at, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(st, at, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QString t = v.toDateTime().toString(Qt::ISODateWithMs);
            sqlite3_bind_text16(st, at, t.utf16(), int(t.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            const QString t = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            sqlite3_bind_text16(st, at, t.utf16(), int(t.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString t = v.toString();
            sqlite3_bind_text16(st, at, t.utf16(), int(t.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

QVariant rawColumn(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(st, i)),
                       sqlite3_column_bytes16(st, i) / int(sizeof(char16_t)));
    }
}

// When the program is idle for a moment, what the log holds is copied into the database file and
// the log started over.
void scheduleCheckpoint()
{
    DbState &s = dbState();
    if (!QCoreApplication::instance())
        return;
    if (!s.checkpoint) {
        s.checkpoint = new QTimer(QCoreApplication::instance());
        s.checkpoint->setSingleShot(true);
        s.checkpoint->setInterval(2000);
        QObject::connect(s.checkpoint, &QTimer::timeout, [] {
            DbState &st = dbState();
            if (st.checkpointer)
                st.checkpointer->idle();
            else if (st.db.isOpen() && st.depth == 0)
                QSqlQuery(st.db).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        });
    }
    s.checkpoint->start();
}

void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
}

bool validIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^\\[?[A-Za-z_][A-Za-z0-9_ ]*\\]?$"));
    return re.match(name).hasMatch();
}

QStringList schemaStatements()
{
    initCoreResources();
    QFile f(QStringLiteral(":/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList statements;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// Creates every table in a new file beside the final name, then moves it in place, so a start
// that is cut short never leaves a half-made database behind.
bool createDatabase(const QString &target, QString *error)
{
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("quendal-create"));
        db.setDatabaseName(temp);
        bool ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("BEGIN"));
            const QStringList statements = schemaStatements();
            ok = ok && !statements.isEmpty();
            for (const QString &s : statements) {
                if (!ok)
                    break;
                if (!q.exec(s)) {
                    *error = q.lastError().text() + QStringLiteral(" [") + s + QStringLiteral("]");
                    ok = false;
                }
            }
            ok = ok && q.exec(QStringLiteral("COMMIT"));
            q.finish();
        } else {
            *error = db.lastError().text();
        }
        db.close();
        if (!ok) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("quendal-create"));
            QFile::remove(temp);
            if (error->isEmpty())
                *error = QStringLiteral("The database schema could not be created.");
            return false;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("quendal-create"));
    if (!QFile::rename(temp, target)) {
        *error = QStringLiteral("Cannot create %1").arg(target);
        QFile::remove(temp);
        return false;
    }
    return true;
}
} // namespace

namespace {
// The first of the database's files (its folder first) that this program may not write, with the
// system's error; none when it may write them all. The engine keeps no system error for a failed
// commit, so what failed is asked of the system.
std::pair<QString, int> unwritableFile()
{
    const QString db = Database::path();
    const QString folder = QDir::cleanPath(appState().DataFolder);
    for (const QString &path : {folder, db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm")}) {
        const QByteArray name = QFile::encodeName(path);
        if (::access(name.constData(), F_OK) != 0)
            continue; // not made yet
        if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
            return {path, errno};
    }
    return {QString(), 0};
}
} // namespace

void Database::throwError(int code, const QString &error, const QString &sql)
{
    const QString file = path();
    const QString named = isolatePath(QDir::toNativeSeparators(file));
    switch (code & 0xff) {
    case SQLITE_FULL:
        WriteWatch::report(file, ENOSPC);
        throw DbError(WriteFailureText(file, ENOSPC).toStdString());
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: {
        // The disk or the rights on the folder, not the program: said as such, the file named
        // where the system names one, with what to look at.
        const auto [unwritable, systemError] = unwritableFile();
        QString what;
        if (systemError) {
            WriteWatch::report(unwritable, systemError);
            what = WriteFailureText(unwritable, systemError);
        } else {
            what = GetLangText((code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_PERM ? "dbreadonly"
                                                                                                : "dbioerror")
                       .arg(named);
        }
        const QString folder = isolatePath(QDir::toNativeSeparators(QDir::cleanPath(appState().DataFolder)));
        throw DbError((what + QLatin1Char('\n') + GetLangText("dbwritecheck").arg(folder)).toStdString());
    }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw DbError(GetLangText("dbbusy").arg(named).toStdString());
    default:
        // A fault of the program's own statements, for its developer.
        throw DbError(
            (sql.isEmpty() ? error : error + QStringLiteral(" [") + sql + QStringLiteral("]")).toStdString());
    }
}

QString Database::path()
{
    return appState().DataFolder + QLatin1String(FileName);
}

QSqlDatabase Database::connection()
{
    return QSqlDatabase::database(QLatin1String(ConnectionName), false);
}

bool Database::isOpen()
{
    return dbState().db.isOpen();
}

QString Database::lastOpenError()
{
    return dbState().openError;
}

namespace {
// With its display gone (a session ended under it) the program is ended by the toolkit from its
// loop, past every close: no one is left to answer, and the data is shut down on the way out.
void shutDownAtExit()
{
    if (QCoreApplication::instance() && Database::isOpen())
        Database::shutDown();
}
} // namespace

int Database::OpenDB(bool tell)
{
    if (isOpen())
        return 0;
    DbState &s = dbState();
    s.openError.clear();
    const QString file = path();
    if (!s.shutDownFile.isEmpty() && s.shutDownFile == file) {
        s.openError = QStringLiteral("The program has shut its database down.");
        qWarning("The database was asked for after the shutdown: refused");
        return 1;
    }
    using DbOpenFailure::Kind;
    // What stands there is asked first: the engine would wait on a pipe and read a device without
    // end.
    QString failed;
    Kind failure = DbOpenFailure::ofFiles(file, &failed);
    if (failure == Kind::None && !QFileInfo::exists(file)) {
        QDir().mkpath(appState().DataFolder);
        QString error;
        if (!createDatabase(file, &error))
            failure = Kind::CannotCreate;
    }
    QSqlDatabase db;
    if (failure == Kind::None) {
        db = QSqlDatabase::contains(QLatin1String(ConnectionName))
                 ? QSqlDatabase::database(QLatin1String(ConnectionName), false)
                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ConnectionName));
        db.setDatabaseName(file);
        const qint64 size = QFileInfo(file).size();
        if (!db.open()) {
            failure = DbOpenFailure::ofEngineCode(db.lastError().nativeErrorCode().toInt(), size);
        } else {
            // Read before anything writes: a damaged or foreign file is refused untouched.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral(
                    "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='flashcard'")))
                failure = DbOpenFailure::ofEngineCode(probe.lastError().nativeErrorCode().toInt(), size);
            else if (!probe.next() || probe.value(0).toInt() != 1)
                failure = DbOpenFailure::ofForeignFile(size);
            probe.finish();
        }
        if (failure != Kind::None)
            db.close();
    }
    if (failure != Kind::None) {
        // At a start the language is not known yet: it is kept in the database.
        EnsurePromptTexts();
        s.openError = DbOpenFailure::text(failure, failed);
        if (tell)
            ShowMsgBox(s.openError, 16, QStringLiteral("Morvik Quendal"));
        return 1;
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    pragma.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    pragma.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    // A larger page cache keeps a whole set's due index in memory while studying.
    pragma.exec(QStringLiteral("PRAGMA cache_size=-32000"));
    pragma.exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
    // Indexes the schema gained after a database was made come to that database now; a file that
    // cannot be written still opens, reading without them.
    for (const QString &statement : schemaStatements()) {
        if (statement.startsWith(QLatin1String("CREATE INDEX IF NOT EXISTS")))
            pragma.exec(statement);
    }
    pragma.finish();
    s.depth = 0;
    s.clearStatements();
    s.db = db;
    if (QCoreApplication::instance()) {
        try {
            s.checkpointer = new WalCheckpointer(handle(), file, QCoreApplication::instance());
        } catch (const DbError &) {
            // Without the handle the engine keeps checkpointing by itself.
        }
        // Registered once this state exists, so that it runs before that is torn down.
        static const bool shutAtExit = std::atexit(shutDownAtExit) == 0;
        Q_UNUSED(shutAtExit);
    }
    return 0;
}

void Database::shutDown()
{
    CloseDB(true);
    dbState().shutDownFile = path();
}

void Database::CloseDB(bool close)
{
    if (!close)
        return;
    DbState &s = dbState();
    // Its connections go first: the last one to close folds the log into the file.
    delete s.checkpointer.data();
    s.clearStatements();
    QSqlDatabase db = connection();
    if (db.isValid() && db.isOpen()) {
        if (s.depth > 0) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            s.depth = 0;
        }
        db.close();
    }
    s.db = QSqlDatabase();
}

namespace {
struct WriteResult
{
    bool ok = false;
    bool refused = false; // a constraint refused the row
    qint64 changed = 0;
    qint64 lastId = 0;
};

// One run of a writing statement; fails on anything but a refusal when refusals are allowed.
WriteResult runWrite(const QString &sql, const QVariantList &params, bool refusalsAllowed)
{
    sqlite3_stmt *st = rawStatement(sql);
    rawBind(st, params);
    const int rc = sqlite3_step(st);
    sqlite3 *handle = dbState().handle;
    WriteResult r;
    r.ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    // Only a unique key's refusal is a refused row; any other broken rule (a missing value, a
    // check, a trigger's abort) is a failure.
    const int extended = sqlite3_extended_errcode(dbState().handle);
    r.refused = (rc & 0xff) == SQLITE_CONSTRAINT &&
                (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY);
    if (r.ok) {
        r.changed = sqlite3_changes(handle);
        r.lastId = sqlite3_last_insert_rowid(handle);
    }
    const QString error = r.ok ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!r.ok && !(r.refused && refusalsAllowed))
        rawFail(sql, error, rc);
    if (dbState().depth == 0)
        scheduleCheckpoint();
    return r;
}
} // namespace

int Database::exec(const QString &sql, const QVariantList &params)
{
    return int(runWrite(sql, params, true).changed);
}

qint64 Database::insert(const QString &sql, const QVariantList &params)
{
    return runWrite(sql, params, false).lastId;
}

QSqlQuery Database::query(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = dbState().db;
    if (!db.isOpen())
        throw DbError("The database is not open.");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(sql, q.lastError());
    bindAll(q, params);
    if (!q.exec())
        fail(sql, q.lastError());
    return q;
}

std::optional<QVariantList> Database::values(const QString &sql, const QVariantList &params, int columns)
{
    sqlite3_stmt *st = rawStatement(sql);
    rawBind(st, params);
    const int rc = sqlite3_step(st);
    std::optional<QVariantList> row;
    if (rc == SQLITE_ROW) {
        row.emplace();
        row->reserve(columns);
        const int n = std::min(columns, sqlite3_column_count(st));
        for (int i = 0; i < n; ++i)
            row->append(rawColumn(st, i));
        for (int i = n; i < columns; ++i)
            row->append(QVariant());
    }
    const QString error = rc == SQLITE_ROW || rc == SQLITE_DONE
                              ? QString()
                              : QString::fromUtf8(sqlite3_errmsg(dbState().handle));
    // Reset at once: a statement left open would hold its read of the database.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        rawFail(sql, error, rc);
    return row;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = statement(sql);
    bindAll(q, params);
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        fail(sql, error);
    }
    QVariant value;
    if (q.next())
        value = q.value(0);
    q.finish();
    return value;
}

sqlite3 *Database::handle()
{
    DbState &s = dbState();
    if (!s.db.isOpen())
        throw DbError("The database is not open.");
    if (!s.handle) {
        const QVariant h = s.db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            s.handle = *static_cast<sqlite3 *const *>(h.constData());
        if (!s.handle)
            throw DbError("The database driver gives no handle.");
    }
    return s.handle;
}

void Database::eachRow(const QString &sql, const QVariantList &params,
                       const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3 *db = handle();
    sqlite3_stmt *st = nullptr;
    const auto fail = [&] {
        failWith(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql);
    };
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(char16_t)), &st, nullptr) != SQLITE_OK)
        fail();
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> done(st, sqlite3_finalize);
    for (int i = 0; i < params.size(); ++i) {
        if (params.at(i).typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, params.at(i).toDouble());
        else
            sqlite3_bind_int64(st, i + 1, params.at(i).toLongLong());
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    if (rc != SQLITE_DONE)
        fail();
}

bool Database::inTransaction()
{
    return dbState().depth > 0;
}

qint64 Database::totalChanges()
{
    sqlite3 *handle = dbState().handle;
    return handle ? qint64(sqlite3_total_changes64(handle)) : -1;
}

void Database::begin(bool lockNow)
{
    DbState &s = dbState();
    if (s.depth == 0)
        exec(lockNow ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    else
        exec(QStringLiteral("SAVEPOINT sp%1").arg(s.depth));
    ++s.depth;
}

void Database::commit()
{
    DbState &s = dbState();
    if (s.depth <= 0)
        return;
    --s.depth;
    if (s.depth > 0) {
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(s.depth));
        return;
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const DbError &) {
        // A commit that failed may leave the transaction open: it is undone whole, so that
        // nothing of it is written later with another one and the next write can begin.
        if (s.handle && !sqlite3_get_autocommit(s.handle)) {
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError &) {
            }
        }
        throw;
    }
}

void Database::rollback()
{
    DbState &s = dbState();
    if (s.depth <= 0)
        return;
    --s.depth;
    try {
        if (s.depth == 0)
            exec(QStringLiteral("ROLLBACK"));
        else {
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(s.depth));
            exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(s.depth));
        }
    } catch (const DbError &) {
        // The connection is gone; nothing was committed.
    }
}

void Database::UpdateRecords(const QString &table, const QString &condition,
                             const QVariantList &conditionParams, const QString &name1,
                             const QVariant &value1, const QString &name2, const QVariant &value2,
                             const QString &name3, const QVariant &value3)
{
    QStringList sets;
    QVariantList params;
    const QList<QPair<QString, QVariant>> fields{{name1, value1}, {name2, value2}, {name3, value3}};
    for (const auto &f : fields) {
        if (f.first.isEmpty())
            continue;
        if (!validIdentifier(f.first))
            throw DbError(("Bad field name " + f.first).toStdString());
        sets << f.first + QStringLiteral("=?");
        params << f.second;
    }
    if (!validIdentifier(table))
        throw DbError(("Bad table name " + table).toStdString());
    if (sets.isEmpty())
        return;
    exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
             QStringLiteral(" WHERE ") + condition,
         params + conditionParams);
}

QList<qint64> Database::parseIdList(const QString &idList)
{
    QList<qint64> ids;
    // A card id list comes in parentheses, "(12,40,41)"; a tag list without.
    QStringView list = QStringView(idList).trimmed();
    if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')')))
        list = list.mid(1, list.size() - 2);
    const auto parts = list.split(QLatin1Char(','));
    for (const auto part : parts) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

QString Database::GetLabelNames(const QString &idList)
{
    const QList<qint64> ids = parseIdList(idList);
    if (ids.isEmpty())
        return QString();
    QStringList marks;
    QVariantList params;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    QSqlQuery q = query(QStringLiteral("SELECT labelname FROM label WHERE id IN (") +
                            marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY id"),
                        params);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names.join(QLatin1Char('|'));
}
