#pragma once

#include <QString>
#include <QStringEncoder>

#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Appends value in UTF-8 to buffer; returns the length it took.
qint64 AppendUtf8(QStringEncoder &encoder, std::string &buffer, const QString &value);

// One statement prepared once on the engine's own handle and run for every row of a section:
// through the driver every value would become a QVariant converted again, which costs more than
// SQLite's work for the row. Each column's bound text is kept in a buffer of that column, made
// with the statement and never moved, until the column is bound again or the statement is
// destroyed. Throws DbError.
class RowStatement
{
public:
    RowStatement(sqlite3 *db, const char *sql);
    ~RowStatement();
    RowStatement(const RowStatement &) = delete;
    RowStatement &operator=(const RowStatement &) = delete;

    void integer(int column, qint64 value);
    void integer(int column, const std::optional<qint64> &value); // none is Null
    void real(int column, double value);
    void real(int column, const std::optional<double> &value); // none is Null
    void null(int column);
    // Texts are never Null in the card and name columns: a null string is stored as ''. A text
    // goes in UTF-8, the database's own encoding, so SQLite keeps it without a conversion (and a
    // copy) of its own.
    void text(int column, const QString &value);

    // Runs the statement with the values bound; returns the new row's id.
    qint64 run();
    // Runs a query; true while it gives a row, whose columns are then read with the members
    // below. The statement is reset when it gives no more rows.
    bool step();
    qint64 columnInteger(int column) const;
    QString columnText(int column) const;
    // Runs a query for its first row's first column; nothing when it gives no row.
    std::optional<qint64> firstInteger();

private:
    void check(int rc) const;
    // The buffers of a parameter; throws DbError for one the statement does not have.
    struct BoundText
    {
        std::string utf8;
        QString utf16; // a text that is no valid UTF-16, which SQLite converts itself
    };
    BoundText &boundText(int column);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    // By parameter number (1-based); sized once, so that no buffer moves when another is bound.
    std::vector<BoundText> m_texts;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
