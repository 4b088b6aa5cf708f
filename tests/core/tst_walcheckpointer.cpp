// The write-ahead log is copied into the database file and started over without any commit of
// the program's connection doing either: no write waits for a checkpoint.
#include "core/appstate.h"
#include "core/database.h"
#include "core/walcheckpointer.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The salts of the log's header: new ones each time the log starts over.
QByteArray logSalts()
{
    QFile wal(Database::path() + QStringLiteral("-wal"));
    if (!wal.open(QIODevice::ReadOnly) || wal.size() < 32)
        return {};
    return wal.read(32).mid(16, 8);
}
} // namespace

class TstWalCheckpointer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { WalCheckpointer::CheckpointPages = 30; }
    void cleanup() { WalCheckpointer::CheckpointPages = 1000; }

    // Commits coming without a pause: the log is copied by the worker and started over between
    // two commits, never inside one, again and again. (How far the log runs ahead of the worker
    // meanwhile depends on how soon the disk syncs the worker's copy, which takes seconds on a busy
    // machine, so its length is not a measure here.)
    void logStartsOverBetweenCommits()
    {
        TestDataFolder data;
        auto *checkpointer = QCoreApplication::instance()->findChild<WalCheckpointer *>();
        QVERIFY(checkpointer);
        Database::exec(QStringLiteral("CREATE TABLE filler(id INTEGER PRIMARY KEY, text TEXT)"));
        const QString text(3000, QLatin1Char('x')); // about a page per row
        QByteArray salts = logSalts();
        int restarts = 0;
        for (int i = 0; i < 2000; ++i) {
            const QByteArray before = logSalts();
            Database::transact([&] {
                Database::exec(QStringLiteral("INSERT INTO filler(text) VALUES(?)"), {text});
                Database::exec(QStringLiteral("INSERT INTO filler(text) VALUES(?)"), {text});
            });
            QCOMPARE(logSalts(), before);
            QCoreApplication::processEvents();
            if (logSalts() != salts) {
                ++restarts;
                salts = logSalts();
            }
        }
        QVERIFY(checkpointer->rounds() > 0);
        QVERIFY2(restarts > 3, qPrintable(QString::number(restarts)));
        // Everything is in the file, whatever the log holds.
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM filler")).toInt(), 4000);
    }

    // Idle for a moment: what the log holds is copied and the log started over.
    void idleCopiesEverything()
    {
        TestDataFolder data;
        Database::exec(QStringLiteral("CREATE TABLE filler(id INTEGER PRIMARY KEY, text TEXT)"));
        for (int i = 0; i < 20; ++i)
            Database::exec(QStringLiteral("INSERT INTO filler(text) VALUES(?)"),
                           {QString(3000, QLatin1Char('y'))});
        const QByteArray salts = logSalts();
        QTRY_VERIFY(logSalts() != salts);
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        {
            other.setDatabaseName(Database::path());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")));
            QVERIFY(q.next());
            QCOMPARE(q.value(1).toInt(), 1); // only the restart's own page is left in the log
            q.finish();
            other.close();
        }
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
};

QTEST_MAIN(TstWalCheckpointer)
#include "tst_walcheckpointer.moc"
