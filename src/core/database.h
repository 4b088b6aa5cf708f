#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include "dberror.h"

struct sqlite3;
struct sqlite3_stmt;


// The program's one connection to its database (quendal2.db in the data folder). Every value
// from outside the code is a bound parameter; every write of several rows runs inside
// transact(), so it happens whole or not at all.
class Database
{
public:
    static constexpr const char *FileName = "quendal2.db";

    // The database file of the current data folder.
    static QString path();
    // Throws the DbError of a statement that failed with the SQLite result code. What is no
    // fault of the program (a full or failing disk, a file or folder it may not write, another
    // program holding the database) is said in the interface language, with what the user can
    // do, and a system error is reported to the write watch in force; a fault of a statement in
    // SQLite's words with the statement.
    [[noreturn]] static void throwError(int code, const QString &error, const QString &sql);

    // Opens the database (creating it from the schema on first start). 0 on success, 1 when the
    // file cannot be opened or is no database of ours; the file is then left as it was and, with
    // tell, the message (lastOpenError()) has been shown. An open connection is kept and reused.
    static int OpenDB(bool tell = true);
    // Closes the connection when close is true.
    static void CloseDB(bool close);
    // The program's shutdown: closes the connection, and the database stays closed for the rest of
    // the run. A later OpenDB() of it is refused (1, with a warning and no message), so that nothing
    // writes a log beside the file after the shutdown folded it in.
    static void shutDown();
    static bool isOpen();
    // Why the last open failed, in the program's words with what the user can do; empty when it
    // did not.
    static QString lastOpenError();

    // Runs one statement; a row that a unique key refuses is skipped without error. Returns the
    // number of rows changed. Throws DbError on any other failure.
    static int exec(const QString &sql, const QVariantList &params = {});
    // Runs an INSERT and returns the new row's id.
    static qint64 insert(const QString &sql, const QVariantList &params = {});
    // Runs a query and returns it positioned before its first row.
    static QSqlQuery query(const QString &sql, const QVariantList &params = {});
    // The first `columns` values of the first row, none when there is no row; the statement is
    // prepared once. For lookups run often (the card on show, its group path). A Null value is an
    // invalid QVariant.
    static std::optional<QVariantList> values(const QString &sql, const QVariantList &params, int columns);
    // The first column of the first row, or an invalid value when there is no row.
    static QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Runs fn inside one transaction: committed when fn returns, rolled back when it throws.
    // Nested calls join the outer transaction through a savepoint.
    template <typename Fn>
    static void transact(Fn &&fn)
    {
        runTransaction(fn, true);
    }
    // The same, but the database is locked for writing only at the first write: a step that
    // may well write nothing costs no lock and no commit then.
    template <typename Fn>
    static void transactIfWriting(Fn &&fn)
    {
        runTransaction(fn, false);
    }
    static bool inTransaction();
    // How many rows this program's connection has inserted, changed or deleted since it opened
    // (triggers' changes included): equal counts mean no row was written in between.
    static qint64 totalChanges();

    // Sets up to three fields of every row of table that meets condition (bound with its params).
    static void UpdateRecords(const QString &table, const QString &condition,
                              const QVariantList &conditionParams, const QString &name1,
                              const QVariant &value1, const QString &name2 = QString(),
                              const QVariant &value2 = QVariant(), const QString &name3 = QString(),
                              const QVariant &value3 = QVariant());

    // The names of the tags in a comma-separated id list ("3,7"), joined by "|".
    static QString GetLabelNames(const QString &idList);

    // Parses a list of integer ids separated by commas, in parentheses or not ("(3,7)", "3,7");
    // anything that is no integer is dropped.
    static QList<qint64> parseIdList(const QString &idList);

    static QSqlDatabase connection();
    // The engine's own handle of the open connection, for bulk work that binds values directly.
    // Throws DbError when the database is not open.
    static sqlite3 *handle();
    // Runs a query of ids, numbers and dates on the engine's own handle and hands each row over
    // as it is: rows read by the hundred thousand would cost more in the driver than in the query.
    // A double parameter binds as a real, any other as an integer. Throws DbError on failure.
    static void eachRow(const QString &sql, const QVariantList &params,
                        const std::function<void(sqlite3_stmt *row)> &row);

private:
    template <typename Fn>
    static void runTransaction(Fn &fn, bool lockNow)
    {
        begin(lockNow);
        try {
            fn();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }
    static void begin(bool lockNow);
    static void commit();
    static void rollback();
};
