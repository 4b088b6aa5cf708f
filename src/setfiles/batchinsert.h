#pragma once

#include <QString>
#include <QStringEncoder>

#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Rows of one table inserted many to a statement: SQLite's cost of running a statement is
// larger than its cost of a row. Values are kept until their statement runs; texts are kept in
// UTF-8, the database's own encoding, so SQLite stores them without a conversion of its own. A
// statement's text depends only on how many rows it holds (at most 999 values, the smallest
// limit SQLite has had). Throws DbError.
class BatchInsert
{
public:
    // head: "INSERT INTO table(a,b) VALUES"
    BatchInsert(sqlite3 *db, const char *head, int columns);
    ~BatchInsert();
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    // The values of a row, in the order of the columns.
    BatchInsert &integer(qint64 value);
    BatchInsert &real(const std::optional<double> &value); // none is Null
    // Texts are never Null in the card and name columns: a null string is stored as ''.
    BatchInsert &text(const QString &value);
    // Closes a row; a full statement runs.
    void endRow();
    // Stores the rows still gathered.
    void finish();

private:
    struct Value
    {
        enum Kind { Integer, Real, Null, Utf8, Utf16 } kind;
        qint64 integer;
        double real;
        qint64 start; // a text's place in its buffer
        qint64 length;
    };

    sqlite3_stmt *statement(int rows);
    void run();

    sqlite3 *m_db;
    std::string m_head;
    int m_columns;
    int m_rowsPerStatement;
    int m_rows = 0;
    std::vector<Value> m_values;
    std::string m_utf8;
    std::u16string m_utf16;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::map<int, sqlite3_stmt *> m_statements;
};
