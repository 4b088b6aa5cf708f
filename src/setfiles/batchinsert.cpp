#include "batchinsert.h"

#include "core/rowstatement.h"

#include "core/database.h"

#include <sqlite3.h>

BatchInsert::BatchInsert(sqlite3 *db, const char *head, int columns)
    : m_db(db), m_head(head), m_columns(columns), m_rowsPerStatement(qMax(1, 999 / columns))
{
    m_values.reserve(size_t(m_columns) * size_t(m_rowsPerStatement));
}

BatchInsert::~BatchInsert()
{
    for (const auto &[rows, statement] : m_statements)
        sqlite3_finalize(statement);
}

BatchInsert &BatchInsert::integer(qint64 value)
{
    m_values.push_back({Value::Integer, value, 0, 0, 0});
    return *this;
}

BatchInsert &BatchInsert::real(const std::optional<double> &value)
{
    m_values.push_back(value ? Value{Value::Real, 0, *value, 0, 0} : Value{Value::Null, 0, 0, 0, 0});
    return *this;
}

BatchInsert &BatchInsert::text(const QString &value)
{
    if (!value.isValidUtf16()) {
        // A lone surrogate (a title cut in a pair) goes as SQLite converts it itself.
        const qint64 at = qint64(m_utf16.size());
        m_utf16.append(reinterpret_cast<const char16_t *>(value.constData()), size_t(value.size()));
        m_values.push_back({Value::Utf16, 0, 0, at, qint64(value.size())});
        return *this;
    }
    const qint64 at = qint64(m_utf8.size());
    const qint64 length = AppendUtf8(m_encoder, m_utf8, value);
    m_values.push_back({Value::Utf8, 0, 0, at, length});
    return *this;
}

void BatchInsert::endRow()
{
    Q_ASSERT(m_values.size() % size_t(m_columns) == 0);
    if (++m_rows == m_rowsPerStatement)
        run();
}

void BatchInsert::finish()
{
    if (m_rows > 0)
        run();
}

sqlite3_stmt *BatchInsert::statement(int rows)
{
    sqlite3_stmt *&s = m_statements[rows];
    if (!s) {
        std::string sql = m_head;
        std::string row = "(";
        for (int c = 0; c < m_columns; ++c)
            row += c == 0 ? "?" : ",?";
        row += ')';
        for (int r = 0; r < rows; ++r)
            sql += (r == 0 ? "" : ",") + row;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            s = nullptr;
            throw DbError(std::string(sqlite3_errmsg(m_db)) + " [" + m_head + "]");
        }
    }
    return s;
}

void BatchInsert::run()
{
    sqlite3_stmt *s = statement(m_rows);
    int column = 0;
    for (const Value &v : m_values) {
        ++column;
        int rc = SQLITE_OK;
        switch (v.kind) {
        case Value::Integer:
            rc = sqlite3_bind_int64(s, column, v.integer);
            break;
        case Value::Real:
            rc = sqlite3_bind_double(s, column, v.real);
            break;
        case Value::Null:
            rc = sqlite3_bind_null(s, column);
            break;
        case Value::Utf8:
            rc = sqlite3_bind_text(s, column, m_utf8.data() + v.start, int(v.length), SQLITE_STATIC);
            break;
        case Value::Utf16:
            rc = sqlite3_bind_text16(s, column, m_utf16.data() + v.start, int(v.length * 2), SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK)
            throw DbError(sqlite3_errmsg(m_db));
    }
    const int rc = sqlite3_step(s);
    const QString message = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(s);
    m_values.clear();
    m_utf8.clear();
    m_utf16.clear();
    m_rows = 0;
    if (rc != SQLITE_DONE)
        Database::throwError(rc, message, QString());
}
