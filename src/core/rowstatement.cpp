#include "rowstatement.h"

#include "core/database.h"

#include <sqlite3.h>

qint64 AppendUtf8(QStringEncoder &encoder, std::string &buffer, const QString &value)
{
    const size_t at = buffer.size();
    buffer.resize(at + size_t(value.size()) * 3);
    const qint64 length = encoder.appendToBuffer(buffer.data() + at, value) - (buffer.data() + at);
    buffer.resize(at + size_t(length));
    return length;
}

RowStatement::RowStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
        throw DbError(std::string(sqlite3_errmsg(db)) + " [" + sql + "]");
    m_texts.resize(size_t(sqlite3_bind_parameter_count(m_statement)) + 1);
}

RowStatement::~RowStatement()
{
    sqlite3_finalize(m_statement);
}

void RowStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw DbError(sqlite3_errmsg(m_db));
}

void RowStatement::integer(int column, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, column, value));
}

void RowStatement::integer(int column, const std::optional<qint64> &value)
{
    check(value ? sqlite3_bind_int64(m_statement, column, *value) : sqlite3_bind_null(m_statement, column));
}

void RowStatement::real(int column, double value)
{
    check(sqlite3_bind_double(m_statement, column, value));
}

void RowStatement::real(int column, const std::optional<double> &value)
{
    check(value ? sqlite3_bind_double(m_statement, column, *value) : sqlite3_bind_null(m_statement, column));
}

void RowStatement::null(int column)
{
    check(sqlite3_bind_null(m_statement, column));
}

RowStatement::BoundText &RowStatement::boundText(int column)
{
    if (column < 1 || size_t(column) >= m_texts.size())
        throw DbError("no parameter " + std::to_string(column) + " in [" + sqlite3_sql(m_statement) + "]");
    return m_texts[size_t(column)];
}

void RowStatement::text(int column, const QString &value)
{
    BoundText &bound = boundText(column);
    int rc;
    if (!value.isValidUtf16()) {
        // A lone surrogate (a title cut in a pair) goes as SQLite converts it itself.
        bound.utf16 = value;
        rc = sqlite3_bind_text16(m_statement, column, bound.utf16.constData(),
                                 int(bound.utf16.size() * sizeof(QChar)), SQLITE_STATIC);
    } else {
        bound.utf8.clear();
        const qint64 length = AppendUtf8(m_encoder, bound.utf8, value);
        rc = sqlite3_bind_text(m_statement, column, bound.utf8.data(), int(length), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK) {
        // The column must not keep pointing at a buffer that was just rewritten.
        const std::string message = sqlite3_errmsg(m_db);
        sqlite3_bind_null(m_statement, column);
        throw DbError(message);
    }
}

qint64 RowStatement::run()
{
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(m_statement);
        Database::throwError(rc, message, QString());
    }
    sqlite3_reset(m_statement);
    return sqlite3_last_insert_rowid(m_db);
}

bool RowStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    const QString message = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        Database::throwError(rc, message, QString());
    return false;
}

qint64 RowStatement::columnInteger(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString RowStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

std::optional<qint64> RowStatement::firstInteger()
{
    if (!step())
        return std::nullopt;
    const qint64 value = columnInteger(0);
    sqlite3_reset(m_statement);
    return value;
}
