#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"

#include <QSqlQuery>
#include <QtTest>

class TstSettings : public QObject
{
    Q_OBJECT

    static int count(const QString &sql, const QVariantList &params = {})
    {
        return Database::scalar(sql, params).toInt();
    }

private Q_SLOTS:
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        coreHooks() = CoreHooks();
    }

    // A user setting written twice keeps one row with the last value; names differing only in
    // case are one key; values with apostrophes come back unchanged.
    void userSettingRoundTrip()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int user = AddUser("ann");
        QCOMPARE(count("SELECT count(*) FROM settings WHERE userid=?", {user}), 10);
        appState().SetUserId(user);
        appState().SetMaxAudioFileSize(123);
        QCOMPARE(count("SELECT count(*) FROM settings WHERE userid=? AND parametername='maxaudiofilesize'",
                       {user}),
                 1);
        QCOMPARE(
            Database::scalar(
                "SELECT parametervalue FROM settings WHERE userid=? AND parametername='MAXAUDIOFILESIZE'",
                {user})
                .toString(),
            QString("123"));
        appState().SetTranslateTo("O'Brien's \"tongue\"; DROP TABLE settings;--");
        appState().SetTranslateTo("Persian' or 1=1");
        QCOMPARE(
            Database::scalar(
                "SELECT parametervalue FROM settings WHERE userid=? AND parametername='translateto'", {user})
                .toString(),
            QString("Persian' or 1=1"));
        appState().SetStarWords(true);
        QCOMPARE(Database::scalar("SELECT parametervalue FROM settings WHERE parametername='starwords'")
                     .toString(),
                 QString("True"));
        // Another user's rows are untouched.
        const int other = AddUser("bob");
        QCOMPARE(
            Database::scalar(
                "SELECT parametervalue FROM settings WHERE userid=? AND parametername='maxaudiofilesize'",
                {other})
                .toString(),
            QString("10000000"));
    }

    void settingValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<qint64>("color");
        QTest::newRow("True") << "True" << true << qint64(0);
        QTest::newRow("false") << "false" << false << qint64(0);
        QTest::newRow("zero") << "0" << false << qint64(0);
        QTest::newRow("minus one") << "-1" << true << qint64(-1);
        QTest::newRow("hex colour") << "&h333333" << false << qint64(0x333333);
        QTest::newRow("decimal colour") << "131071" << true << qint64(131071);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void settingValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, flag);
        QCOMPARE(settingToBool(text), flag);
        QFETCH(qint64, color);
        QCOMPARE(settingToColor(text), color);
    }

    void dataValues()
    {
        TestDataFolder data;
        SetDataValue("EditImageProgram", "/usr/bin/pinta");
        SetDataValue("editimageprogram", "/opt/it's paint");
        QCOMPARE(count("SELECT count(*) FROM datavalues WHERE dataname='EDITIMAGEPROGRAM'"), 1);
        QCOMPARE(GetDataValue("EditImageProgram"), QString("/opt/it's paint"));
        QCOMPARE(GetDataValue("nothing", "def"), QString("def"));
        // Writers ignore a closed connection.
        Database::CloseDB(true);
        SetDataValue("x", 1);
        SetUserSetting("y", 2);
    }

    void newSetDefaults()
    {
        TestDataFolder data;
        const int user = AddUser("ann");
        const int set = AddLibrary("Verbs", user, "Day{1,2}", QString());
        QCOMPARE(Database::scalar("SELECT detail FROM libraries WHERE id=?", {set}).toString(),
                 QString("<Creator Name=Morvik>"));
        QCOMPARE(Database::scalar("SELECT defaulttestmod FROM libraries WHERE id=?", {set}).toString(),
                 QString("Day{1,2}"));
        QCOMPARE(count("SELECT count(*) FROM librarysettings WHERE libraryid=?", {set}), 3);
        QCOMPARE(
            Database::scalar(
                "SELECT parametervalue FROM librarysettings WHERE libraryid=? AND parametername='asktestmod'",
                {set})
                .toString(),
            QString("0"));
        // A settings tag in the detail is applied before the defaults, which then add nothing.
        coreHooks().applyLibrarySettingsTag = [](const QString &, int id) {
            Database::exec("INSERT INTO librarysettings(libraryid,parametername,parametervalue) VALUES(?, "
                           "'asktestmod', '6')",
                           {id});
        };
        const int tagged = AddLibrary("Nouns", user, "Day{1}", "<LibrarySettings:...>");
        QCOMPARE(
            Database::scalar(
                "SELECT parametervalue FROM librarysettings WHERE libraryid=? AND parametername='asktestmod'",
                {tagged})
                .toString(),
            QString("6"));
        QCOMPARE(count("SELECT count(*) FROM librarysettings WHERE libraryid=?", {tagged}), 3);
    }

    // With set 0 the open set's detail is rebuilt from its rows as they were before the write.
    void librarySettingMirrorsOpenSet()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        coreHooks().setLibrarySettingsTag = [](const QString &) {
            QStringList rows;
            QSqlQuery q = Database::query("SELECT parametername, parametervalue FROM librarysettings WHERE "
                                          "libraryid=? ORDER BY parametername",
                                          {appState().LibraryId()});
            while (q.next())
                rows << q.value(0).toString() + "=" + q.value(1).toString();
            return rows.join(";");
        };
        appState().SetAskTestMod(2);
        QVERIFY(!appState().LibraryDetail.contains("asktestmod=2"));
        appState().SetAskTestMod(4);
        QVERIFY(appState().LibraryDetail.contains("asktestmod=2"));
        QCOMPARE(Database::scalar("SELECT detail FROM libraries WHERE id=?", {set}).toString(),
                 appState().LibraryDetail);
        QCOMPARE(
            Database::scalar(
                "SELECT parametervalue FROM librarysettings WHERE libraryid=? AND parametername='asktestmod'",
                {set})
                .toString(),
            QString("4"));
        appState().SetTestOrder(3);
        QCOMPARE(
            Database::scalar(
                "SELECT parametervalue FROM librarysettings WHERE libraryid=? AND parametername='TESTORDER'",
                {set})
                .toString(),
            QString("3"));
    }

    void activeGroupAndLabels()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const qint64 g =
            Database::insert("INSERT INTO [group](groupname,libraryid) VALUES('Animals',?)", {set});
        const qint64 t3 = Database::insert("INSERT INTO label(labelname,libraryid) VALUES('verb',?)", {set});
        const qint64 t7 = Database::insert("INSERT INTO label(labelname,libraryid) VALUES('noun',?)", {set});
        appState().SetActiveGroup(int(g));
        QCOMPARE(appState().ActiveGroupName(), QString("Animals"));
        appState().SetActiveGroup(999);
        QCOMPARE(appState().ActiveGroupName(), QString());
        QCOMPARE(Database::scalar("SELECT parametervalue FROM librarysettings WHERE libraryid=? AND "
                                  "parametername='activegroup'",
                                  {set})
                     .toString(),
                 QString("999"));
        appState().SetActiveLabel(QStringLiteral("%1,%2").arg(t3).arg(t7));
        QCOMPARE(appState().ActiveLabelNames(), QString("verb|noun"));
        QCOMPARE(Database::GetLabelNames(""), QString());
        // Only whole ids reach a query.
        appState().SetActiveLabel(QStringLiteral("%1) or (1=1").arg(t3));
        QCOMPARE(appState().ActiveLabel(), QString());
        appState().SetActiveLabel(QStringLiteral(" %1 , x").arg(t7));
        QCOMPARE(appState().ActiveLabel(), QString::number(t7));
    }

    void rectPacking_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("packed");
        QTest::newRow("maximised at 100") << 2 << 100.0 << 102;
        QTest::newRow("normal at 103") << 0 << 103.0 << 100;
        QTest::newRow("maximised at 1440") << 2 << 1440.0 << 1442;
        QTest::newRow("maximised at -100") << 2 << -100.0 << -98;
        QTest::newRow("minimised at -7") << 1 << -7.0 << -3;
        QTest::newRow("rounded") << 0 << 15.6 << 16;
    }
    void rectPacking()
    {
        QFETCH(int, state);
        QFETCH(int, packed);
        QFETCH(double, twips);
        QCOMPARE(packRectValue(state, twips), packed);
        QCOMPARE(unpackState(packed), state);
    }

    void updateRecordsAndTransactions()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        Database::UpdateRecords("libraries", "id=?", {set}, "libraryname", "Renamed", "enabled", 0);
        QCOMPARE(Database::scalar("SELECT libraryname FROM libraries WHERE id=?", {set}).toString(),
                 QString("Renamed"));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::UpdateRecords("libraries", "id=?", {set}, "x=1;--", 1));

        // A failure half way leaves nothing of the transaction behind, nested parts included.
        const int before = count("SELECT count(*) FROM users");
        QVERIFY_THROWS_EXCEPTION(DbError, Database::transact([&] {
                                     Database::exec("INSERT INTO users(username) VALUES('a')");
                                     Database::transact(
                                         [&] { Database::exec("INSERT INTO users(username) VALUES('b')"); });
                                     Database::exec("INSERT INTO nosuchtable VALUES(1)");
                                 }));
        QCOMPARE(count("SELECT count(*) FROM users"), before);
        // An inner failure that the outer code absorbs rolls back only the inner part.
        Database::transact([&] {
            Database::exec("INSERT INTO users(username) VALUES('kept')");
            try {
                Database::transact([&] {
                    Database::exec("INSERT INTO users(username) VALUES('dropped')");
                    throw DbError("stop");
                });
            } catch (const DbError &) {
            }
        });
        QCOMPARE(count("SELECT count(*) FROM users WHERE username IN ('kept','dropped')"), 1);
        QVERIFY(!Database::inTransaction());
        // A transaction that locks at its first write is as whole: kept, or gone on failure.
        Database::transactIfWriting([&] {
            QCOMPARE(count("SELECT count(*) FROM users WHERE username='late'"), 0);
            Database::exec("INSERT INTO users(username) VALUES('late')");
            Database::exec("INSERT INTO users(username) VALUES('late')");
        });
        QCOMPARE(count("SELECT count(*) FROM users WHERE username='late'"), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, Database::transactIfWriting([&] {
                                     Database::exec("INSERT INTO users(username) VALUES('gone')");
                                     Database::exec("INSERT INTO nosuchtable VALUES(1)");
                                 }));
        QCOMPARE(count("SELECT count(*) FROM users WHERE username='gone'"), 0);
        Database::transactIfWriting([] {});
        QVERIFY(!Database::inTransaction());
        // A unique key refusal is no error.
        QCOMPARE(Database::exec("INSERT INTO datavalues(dataname,datavalue) VALUES('LANGUAGE','xx')"), 0);
        QCOMPARE(GetDataValue("language"), QString("en"));
        // Any other broken rule is a failure, not a skipped row.
        QVERIFY_THROWS_EXCEPTION(
            DbError, Database::exec("INSERT INTO datavalues(dataname,datavalue) VALUES(NULL,'x')"));
        Database::exec(
            "CREATE TEMP TRIGGER refuseall BEFORE INSERT ON users BEGIN SELECT RAISE(ABORT, 'no'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, Database::exec("INSERT INTO users(username) VALUES('refused')"));
        Database::exec("DROP TRIGGER refuseall");
    }

    // Values go in and come out with their kinds: Null texts and dates as Null, numbers as
    // numbers, bytes as a blob; what was written reads back the same through both readers.
    void boundValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedType");
        QTest::newRow("int") << QVariant(42) << "integer";
        QTest::newRow("bool") << QVariant(true) << "integer";
        QTest::newRow("long long") << QVariant(qlonglong(1) << 40) << "integer";
        QTest::newRow("double") << QVariant(46000.25) << "real";
        QTest::newRow("text") << QVariant(QStringLiteral("سلام 'x'; DROP TABLE users")) << "text";
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "text";
        QTest::newRow("null text") << QVariant(QString()) << "null";
        QTest::newRow("invalid") << QVariant() << "null";
        QTest::newRow("null double") << QVariant(QMetaType::fromType<double>()) << "null";
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3)) << "blob";
    }

    void boundValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, storedType);
        TestDataFolder data;
        Database::exec("CREATE TEMP TABLE IF NOT EXISTS kinds(id INTEGER PRIMARY KEY, v)");
        const qint64 id = Database::insert("INSERT INTO kinds(v) VALUES(?)", {value});
        QVERIFY(id > 0);
        QCOMPARE(Database::scalar("SELECT typeof(v) FROM kinds WHERE id=?", {id}).toString(), storedType);
        const std::optional<QVariantList> row = Database::values("SELECT v FROM kinds WHERE id=?", {id}, 1);
        QVERIFY(row);
        if (storedType == QLatin1String("null"))
            QVERIFY(row->at(0).isNull());
        else if (storedType == QLatin1String("blob"))
            QCOMPARE(row->at(0).toByteArray(), value.toByteArray());
        else if (storedType == QLatin1String("integer"))
            QCOMPARE(row->at(0).toLongLong(), value.toLongLong());
        else if (storedType == QLatin1String("real"))
            QCOMPARE(row->at(0).toDouble(), value.toDouble());
        else
            QCOMPARE(row->at(0).toString(), value.toString());
        QCOMPARE(Database::exec("UPDATE kinds SET v=? WHERE id=?", {value, id}), 1);
        QVERIFY(!Database::values("SELECT v FROM kinds WHERE id=?", {id + 1000}, 1));
    }

    // One statement per call: a second one after a semicolon is refused, not run unseen.
    void oneStatementAtATime()
    {
        TestDataFolder data;
        const int before = count("SELECT count(*) FROM users");
        QVERIFY_THROWS_EXCEPTION(
            DbError, Database::exec("INSERT INTO users(username) VALUES('a'); DELETE FROM users"));
        QCOMPARE(count("SELECT count(*) FROM users"), before);
        QCOMPARE(Database::exec("INSERT INTO users(username) VALUES('b');  \n"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, Database::values("SELECT nosuchcolumn FROM users", {}, 1));
    }

    void openAndClose()
    {
        TestDataFolder data;
        QCOMPARE(Database::OpenDB(), 0); // already open: reused
        Database::CloseDB(false);
        QVERIFY(Database::isOpen());
        Database::CloseDB(true);
        Database::CloseDB(true);
        QVERIFY(!Database::isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, Database::exec("SELECT 1"));
        QCOMPARE(Database::OpenDB(), 0);
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
