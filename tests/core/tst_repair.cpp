#include "core/appstate.h"
#include "core/database.h"
#include "core/frmrepair.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class TstRepair : public QObject
{
    Q_OBJECT

    // Every row of every table, as text, in id order.
    static QStringList dump()
    {
        QStringList rows;
        QSqlQuery tables = Database::query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        tables.finish();
        for (const QString &t : names) {
            QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields << q.value(i).toString();
                rows << t + QLatin1Char(':') + fields.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    // A set with cards, history and tags; half the cards deleted again, so there is room to gain.
    static void fill()
    {
        Database::transact([] {
            for (int i = 0; i < 300; ++i) {
                const qint64 id = Database::insert(
                    QStringLiteral(
                        "INSERT INTO flashcard(libraryid,title,qntext,anstext,guid) VALUES(?,?,?,?,?)"),
                    {appState().LibraryId(), QStringLiteral("word %1").arg(i),
                     QString(400, QLatin1Char('a' + i % 26)), QStringLiteral("meaning \u0645 %1").arg(i),
                     QStringLiteral("GUID%1").arg(i)});
                Database::exec(
                    QStringLiteral("INSERT INTO flashcardhistory(flashcardid,askdate,answer) VALUES(?,?,?)"),
                    {id, 45000.5 + i, i % 3});
            }
            Database::exec(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,'verbs')"),
                           {appState().LibraryId()});
            Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id % 2 = 0"));
        });
    }

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeAll(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
    }

    // The compacted database holds the same rows (ids and the AUTOINCREMENT counters included),
    // is smaller, and goes on giving new ids after the old ones; a scratch file left by an
    // earlier repair is replaced, and nothing is left beside the database.
    void compactKeepsRows()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        fill();
        const QStringList before = dump();
        QVERIFY(before.size() > 450);
        Database::CloseDB(true);
        const QString path = Database::path();
        writeAll(data.path() + QStringLiteral("Compact.mdb"), "left over from an earlier repair");
        const qint64 sizeBefore = QFileInfo(path).size();

        QVERIFY(FrmRepair::CompactDatabase(path));
        QVERIFY(Prompt::asked().isEmpty());
        QVERIFY(QFileInfo(path).size() < sizeBefore);
        QVERIFY(!QFileInfo::exists(data.path() + QStringLiteral("Compact.mdb")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));

        QCOMPARE(Database::OpenDB(), 0);
        QCOMPARE(dump(), before);
        const qint64 next = Database::insert(QStringLiteral("INSERT INTO flashcard(title) VALUES('new')"));
        QCOMPARE(next, qint64(301));
    }

    // A damaged file, or one that holds no flashcards database, is refused with the reason in
    // the "Notice" box and stays exactly as it was.
    void damagedFileIsKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("header overwritten") << "header";
        QTest::newRow("cut in half") << "cut";
        QTest::newRow("table page overwritten") << "page";
        QTest::newRow("another database") << "foreign";
        QTest::newRow("text file") << "text";
    }
    void damagedFileIsKept()
    {
        QFETCH(QString, damage);
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        fill();
        const int root =
            Database::scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='flashcard'"))
                .toInt();
        const int pageSize = Database::scalar(QStringLiteral("PRAGMA page_size")).toInt();
        Database::CloseDB(true);
        const QString path = Database::path();
        QByteArray bytes = readAll(path);
        QVERIFY(bytes.size() > 100000);
        if (damage == QLatin1String("header")) {
            bytes.replace(0, 100, QByteArray(100, 'x'));
        } else if (damage == QLatin1String("cut")) {
            bytes.truncate(bytes.size() / 2);
        } else if (damage == QLatin1String("page")) {
            bytes.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, char(0xAB)));
        } else if (damage == QLatin1String("foreign")) {
            QFile::remove(path);
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes(x)"));
                QSqlQuery(db).exec(QStringLiteral("INSERT INTO notes VALUES(1)"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
            bytes = readAll(path);
        } else {
            bytes = "just some text, no database at all\n";
        }
        writeAll(path, bytes);

        Prompt::setAnswerer({});
        Prompt::queueAnswers({1});
        QVERIFY(!FrmRepair::CompactDatabase(path));
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).title, QStringLiteral("Notice"));
        QVERIFY(Prompt::asked().at(0).text.contains(QLatin1String("left as it was")));
        QCOMPARE(readAll(path), bytes);
        QVERIFY(!QFileInfo::exists(data.path() + QStringLiteral("Compact.mdb")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
    }

    // The window says what it does (in English when no texts are loaded, as from the command
    // line); its first tick compacts the open database and leaves it open for the shutdown.
    void windowCompactsAndReopens()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        fill();
        FrmRepair window;
        window.endsProgram = false;
        QCOMPARE(window.Label1->text(), QStringLiteral("Repairing Database...\r\nPlease wait."));
        QVERIFY(window.Timer1.isActive());
        QCOMPARE(window.Timer1.interval(), 2000);
        window.timer1Tick();
        QVERIFY(window.compacted());
        QVERIFY(Database::isOpen());
        QVERIFY(window.Timer2.isActive());
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard")).toInt(), 150);
        QVERIFY(Prompt::asked().isEmpty());
    }
};

QTEST_MAIN(TstRepair)
#include "tst_repair.moc"
