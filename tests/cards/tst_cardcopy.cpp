#include "cards/cardcopy.h"
#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "support/testdatafolder.h"
#include "support_cards.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class TstCardCopy : public QObject
{
    Q_OBJECT

    static int count(const QString &sql, const QVariantList &params = {})
    {
        return Database::scalar(sql, params).toInt();
    }

    static QVariantMap row(int id)
    {
        QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM flashcard WHERE id=?"), {id});
        QVariantMap m;
        if (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                m.insert(r.fieldName(i), q.value(i));
        }
        return m;
    }

    static qint64 addGroup(int setId, const QString &name, const QVariant &parent)
    {
        return Database::insert(
            QStringLiteral("INSERT INTO [group](libraryid,groupname,parentgroup) VALUES(?,?,?)"),
            {setId, name, parent});
    }

    static qint64 addTag(int setId, const QString &name)
    {
        return Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                                {setId, name});
    }

    // The relative paths of a card's files in a set, as snapshotFiles names them.
    static QStringList cardFiles(int setId, const FlashCardRecord &c)
    {
        QStringList names;
        const QString base = QStringLiteral("data/(%1)/").arg(setId);
        for (const QString &n : {c.qnImage, c.ansImage})
            names << base + QStringLiteral("image/") + n;
        for (const QString &n : {c.qnaudio, c.ansaudio, MediaStore::markerClipName(0, c.guid, 1),
                                 MediaStore::markerClipName(1, c.guid, 12)})
            names << base + QStringLiteral("audio/") + n;
        for (const QString &n : {c.qnvideo, c.ansvideo})
            names << base + QStringLiteral("video/") + n;
        names << base + QStringLiteral("text/") + MediaStore::textFileName(1, c.guid);
        return names;
    }

    struct World
    {
        int user = 0;
        int setA = 0;
        int setB = 0;
        FlashCardRecord card;
    };

    // Set A (current) holds a card with every kind of file, in group Verbs under Grammar (and a
    // second group), with two tags and a history row; set B holds one card numbered 7.
    static World makeWorld(TestDataFolder &data)
    {
        World w;
        w.setA = data.addUserAndSet();
        w.user = appState().UserId();
        w.setB = AddLibrary(QStringLiteral("Other"), w.user, QStringLiteral("Day{1}"), QString());
        MediaStore::makeSetFolders(w.setA);
        FlashCardRecord seven;
        seven.libraryid = w.setB;
        seven.userid = w.user;
        seven.flashcardnumber = 7;
        seven.insert();
        w.card = makeMediaCard(w.setA, w.user);
        const qint64 grammar = addGroup(w.setA, QStringLiteral("Grammar"), QVariant());
        const qint64 verbs = addGroup(w.setA, QStringLiteral("Verbs"), grammar);
        const qint64 other = addGroup(w.setA, QStringLiteral("Other"), QVariant());
        Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?),(?,?)"),
                       {verbs, w.card.id, other, w.card.id});
        for (const QString &name : {QStringLiteral("noun"), QStringLiteral("o'clock")})
            Database::exec(
                QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
                {addTag(w.setA, name), w.card.id, w.setA});
        Database::exec(
            QStringLiteral(
                "INSERT INTO flashcardhistory(flashcardid,libraryid,boxnumber,askdate) VALUES(?,?,2,45000)"),
            {w.card.id, w.setA});
        writeBytes(data.path() + QStringLiteral("outside.txt"), "not the card's");
        return w;
    }

private Q_SLOTS:
    // A copy (box 0) and a move (box -1) with every file, the group path and the tags; nothing else
    // in the data folder changes.
    void copyAndMove_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("box");
        QTest::newRow("copy into box 0") << false << 0;
        QTest::newRow("move keeping box and dates") << true << -1;
    }
    void copyAndMove()
    {
        QFETCH(bool, move);
        QFETCH(int, box);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const World w = makeWorld(data);
        const QVariantMap source = row(w.card.id);
        const QMap<QString, QByteArray> before = snapshotFiles(data.path());

        const int copyId = CopyFlashCard(w.card.id, w.setB, w.user, move, box);
        QVERIFY(copyId > 0);

        QVariantMap expected = source;
        expected[QStringLiteral("id")] = copyId;
        expected[QStringLiteral("libraryid")] = w.setB;
        expected[QStringLiteral("flashcardnumber")] = 8;
        if (box != -1) {
            expected[QStringLiteral("boxnumber")] = box;
            expected[QStringLiteral("lastaskdate")] = 32874.0; // 1 January 1990
            expected[QStringLiteral("nextaskdate")] = 32874.0;
        }
        const QVariantMap copied = row(copyId);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(copied.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(copied.value("ansrtext").toString(), QString("File"));

        QMap<QString, QByteArray> after = before;
        for (const QString &rel : cardFiles(w.setA, w.card)) {
            QVERIFY2(before.contains(rel), qPrintable(rel));
            QString target = rel;
            target.replace(QStringLiteral("data/(%1)/").arg(w.setA),
                           QStringLiteral("data/(%1)/").arg(w.setB));
            after.insert(target, before.value(rel));
            if (move)
                after.remove(rel);
        }
        QCOMPARE(snapshotFiles(data.path()), after);

        // Verbs under a top-level Grammar, both new with sort number 10000; one link only.
        QSqlQuery g = Database::query(
            QStringLiteral("SELECT g.groupname, p.groupname, p.parentgroup, g.sortnumber, p.sortnumber "
                           "FROM groupflashcard l JOIN [group] g ON g.id=l.groupid "
                           "JOIN [group] p ON p.id=g.parentgroup WHERE l.flashcardid=?"),
            {copyId});
        QVERIFY(g.next());
        QCOMPARE(g.value(0).toString(), QString("Verbs"));
        QCOMPARE(g.value(1).toString(), QString("Grammar"));
        QVERIFY(g.value(2).isNull());
        QCOMPARE(g.value(3).toInt(), 10000);
        QCOMPARE(g.value(4).toInt(), 10000);
        QVERIFY(!g.next());
        QCOMPARE(count("SELECT count(*) FROM [group] WHERE libraryid=?", {w.setB}), 2);
        QCOMPARE(count("SELECT count(*) FROM label l JOIN labelflashcard x ON x.labelid=l.id "
                       "WHERE x.flashcardid=? AND x.libraryid=? AND l.libraryid=? AND l.labelname IN "
                       "('noun','o''clock')",
                       {copyId, w.setB, w.setB}),
                 2);

        // The source's history and links stay; its row only when copying.
        QCOMPARE(row(w.card.id).isEmpty(), move);
        QCOMPARE(count("SELECT count(*) FROM flashcardhistory WHERE flashcardid=?", {w.card.id}), 1);
        QCOMPARE(count("SELECT count(*) FROM groupflashcard WHERE flashcardid=?", {w.card.id}), 2);
        QCOMPARE(count("SELECT count(*) FROM labelflashcard WHERE flashcardid=?", {w.card.id}), 2);
        QCOMPARE(count("SELECT count(*) FROM flashcardhistory WHERE flashcardid=?", {copyId}), 0);
    }

    // Many cards at once, in the order given: each card's row as a copy of one card would be, the
    // target's numbers and ids in that order, a group path and a tag made once for all the cards
    // that need them; a missing card, one already in the target set and one whose file cannot be
    // copied are left out while the others go.
    void copyMany_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }
    void copyMany()
    {
        QFETCH(bool, move);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const World w = makeWorld(data);
        MediaStore::makeSetFolders(w.setB);
        // A second path of the same names, told apart only by case, and a second tag "NOUN".
        const qint64 upper = addGroup(w.setA, QStringLiteral("GRAMMAR"), QVariant());
        const qint64 verbs2 = addGroup(w.setA, QStringLiteral("verbs"), upper);
        const qint64 noun2 = addTag(w.setA, QStringLiteral("NOUN"));
        const auto plainCard = [&](const QString &title) {
            FlashCardRecord c;
            c.libraryid = w.setA;
            c.userid = w.user;
            c.title = title;
            c.boxnumber = 4;
            c.lastaskdate = 45001.25;
            c.nextaskdate = 45010.5;
            c.insert();
            return c;
        };
        const FlashCardRecord second = plainCard(QStringLiteral("second"));
        Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                       {verbs2, second.id});
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
            {noun2, second.id, w.setA});
        // Nulls where a card read and written back has texts and zeros.
        const FlashCardRecord nulls = plainCard(QStringLiteral("nulls"));
        Database::exec(
            QStringLiteral("UPDATE flashcard SET title=NULL, qntext=NULL, detail=NULL, qntype=NULL, "
                           "nextaskdate=NULL, lastaskdate=NULL, lastedit=45000 WHERE id=?"),
            {nulls.id});
        // A card whose picture cannot be copied: a folder stands where its copy would be staged.
        FlashCardRecord blocked = plainCard(QStringLiteral("blocked"));
        blocked.qnImage = QStringLiteral("blocked.png");
        Database::exec(QStringLiteral("UPDATE flashcard SET qnImage=? WHERE id=?"),
                       {blocked.qnImage, blocked.id});
        QVERIFY(writeBytes(MediaStore::filePath(w.setA, MediaStore::Image, blocked.qnImage), "png"));
        QVERIFY(QDir().mkpath(MediaStore::filePath(w.setB, MediaStore::Image, blocked.qnImage) + ".copying"));
        const int inB =
            Database::scalar(QStringLiteral("SELECT min(id) FROM flashcard WHERE libraryid=?"), {w.setB})
                .toInt();
        const int firstId = Database::scalar(QStringLiteral("SELECT max(id) FROM flashcard")).toInt() + 1;
        const QMap<int, QVariantMap> sources{
            {w.card.id, row(w.card.id)}, {second.id, row(second.id)}, {nulls.id, row(nulls.id)}};

        const QList<qint64> ids{nulls.id, w.card.id, 99999, blocked.id, inB, second.id};
        QList<int> newIds;
        QList<int> heard;
        CardFileLog log;
        QCOMPARE(CopyFlashCards(
                     ids, w.setB, w.user, move, move ? -1 : 0, &log, [&](int at) { heard << at; }, &newIds),
                 3);
        log.committed();
        QCOMPARE(newIds, (QList<int>{firstId, firstId + 1, firstId + 2}));
        QCOMPARE(heard, (QList<int>{1, 2, 4, 6}));

        const QList<int> order{nulls.id, w.card.id, second.id};
        for (int i = 0; i < order.size(); ++i) {
            QVariantMap expected = sources.value(order.at(i));
            expected[QStringLiteral("id")] = newIds.at(i);
            expected[QStringLiteral("libraryid")] = w.setB;
            expected[QStringLiteral("flashcardnumber")] = 8 + i;
            expected[QStringLiteral("disabled")] = 0;
            expected[QStringLiteral("lastedit")] = QVariant(QMetaType::fromType<double>());
            if (!move) {
                expected[QStringLiteral("boxnumber")] = 0;
                expected[QStringLiteral("lastaskdate")] = 32874.0;
                expected[QStringLiteral("nextaskdate")] = 32874.0;
            }
            if (order.at(i) == nulls.id) {
                for (const char *c : {"title", "qntext", "detail"})
                    expected[QLatin1String(c)] = QString();
                expected[QStringLiteral("qntype")] = 0;
                if (move)
                    expected[QStringLiteral("nextaskdate")] = 0.0;
            }
            const QVariantMap copied = row(newIds.at(i));
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QVERIFY2(it.value().isNull() ? copied.value(it.key()).isNull()
                                             : copied.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("%1 of card %2: %3")
                                        .arg(it.key())
                                        .arg(i)
                                        .arg(copied.value(it.key()).toString())));
            QCOMPARE(row(order.at(i)).isEmpty(), move);
        }
        QCOMPARE(
            count("SELECT count(*) FROM flashcard WHERE id=? AND title='' AND qntext='' AND detail='' AND "
                  "qntype=0 AND lastaskdate IS ? AND lastedit IS NULL",
                  {newIds.at(0), move ? QVariant(QMetaType::fromType<double>()) : QVariant(32874.0)}),
            1);
        QVERIFY(!row(blocked.id).isEmpty());
        QVERIFY(QFile::exists(MediaStore::filePath(w.setA, MediaStore::Image, blocked.qnImage)));
        QVERIFY(!QFile::exists(MediaStore::filePath(w.setB, MediaStore::Image, blocked.qnImage)));

        // Grammar > Verbs made once and used by both cards that have a group; "noun" made once.
        QCOMPARE(count("SELECT count(*) FROM [group] WHERE libraryid=?", {w.setB}), 2);
        QCOMPARE(count("SELECT count(DISTINCT groupid) FROM groupflashcard WHERE flashcardid IN (?,?)",
                       {newIds.at(1), newIds.at(2)}),
                 1);
        QCOMPARE(count("SELECT count(*) FROM groupflashcard WHERE flashcardid=?", {newIds.at(0)}), 0);
        QCOMPARE(count("SELECT count(*) FROM label WHERE libraryid=?", {w.setB}), 2);
        QCOMPARE(
            count(
                "SELECT count(*) FROM labelflashcard x JOIN label l ON l.id=x.labelid WHERE x.flashcardid=? "
                "AND l.labelname='noun' AND l.libraryid=?",
                {newIds.at(2), w.setB}),
            1);
    }

    // Groups and tags that the target set has are used again: found by name under the same
    // parent (a top level stored as 0 included), apostrophes and all.
    void groupsAndTagsFoundAgain()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int setA = data.addUserAndSet();
        const int user = appState().UserId();
        const int setB = AddLibrary(QStringLiteral("Other"), user, QStringLiteral("Day{1}"), QString());
        const qint64 top = addGroup(setA, QStringLiteral("Grammar"), 0);
        const qint64 inner = addGroup(setA, QStringLiteral("Teacher's"), top);
        const qint64 tag = addTag(setA, QStringLiteral("o'clock"));
        const qint64 targetTop = addGroup(setB, QStringLiteral("grammar"), 0);
        const qint64 targetTag = addTag(setB, QStringLiteral("O'Clock"));
        QList<int> copies;
        for (int i = 0; i < 2; ++i) {
            FlashCardRecord c;
            c.libraryid = setA;
            c.userid = user;
            c.insert();
            Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                           {inner, c.id});
            Database::exec(
                QStringLiteral("INSERT INTO labelflashcard(labelid,flashcardid,libraryid) VALUES(?,?,?)"),
                {tag, c.id, setA});
            copies << CopyFlashCard(c.id, setB, user, false, 0);
            QVERIFY(copies.last() > 0);
        }
        QCOMPARE(count("SELECT count(*) FROM [group] WHERE libraryid=?", {setB}), 2);
        QCOMPARE(count("SELECT count(*) FROM label WHERE libraryid=?", {setB}), 1);
        for (int id : copies) {
            QCOMPARE(count("SELECT g.parentgroup FROM groupflashcard l JOIN [group] g ON g.id=l.groupid "
                           "WHERE l.flashcardid=?",
                           {id}),
                     int(targetTop));
            QCOMPARE(count("SELECT labelid FROM labelflashcard WHERE flashcardid=?", {id}), int(targetTag));
        }
        QCOMPARE(count("SELECT flashcardnumber FROM flashcard WHERE id=?", {copies.last()}), 2);
    }

    void nothingToCopy_data()
    {
        QTest::addColumn<int>("cardOffset"); // added to the card's id
        QTest::addColumn<bool>("ownSet");
        QTest::newRow("into its own set") << 0 << true;
        QTest::newRow("missing card") << 1000 << false;
    }
    void nothingToCopy()
    {
        QFETCH(int, cardOffset);
        QFETCH(bool, ownSet);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const World w = makeWorld(data);
        const QMap<QString, QByteArray> before = snapshotFiles(data.path());
        const int cards = count("SELECT count(*) FROM flashcard");
        QCOMPARE(CopyFlashCard(w.card.id + cardOffset, ownSet ? w.setA : w.setB, w.user, true, -1), 0);
        QCOMPARE(count("SELECT count(*) FROM flashcard"), cards);
        QCOMPARE(snapshotFiles(data.path()), before);
    }

    // A move that fails half way (a file that cannot be copied, a file that cannot be put in
    // place, a row that cannot be written) leaves both sets exactly as they were.
    void failureHalfWay_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("copying a file") << "copy";
        QTest::newRow("putting a file in place") << "place";
        QTest::newRow("writing the rows") << "rows";
    }
    void failureHalfWay()
    {
        QFETCH(QString, failure);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const World w = makeWorld(data);
        MediaStore::makeSetFolders(w.setB);
        // An earlier copy's picture of the same name must survive a failed move untouched.
        const QString earlier = MediaStore::filePath(w.setB, MediaStore::Image, w.card.qnImage);
        QVERIFY(writeBytes(earlier, "earlier copy"));
        const QString blocker = MediaStore::filePath(w.setB, MediaStore::Video, w.card.ansvideo);
        if (failure == "copy")
            QVERIFY(QDir().mkpath(blocker + ".copying"));
        else if (failure == "place")
            QVERIFY(writeBytes(blocker + "/occupied", "a folder where the file goes"));
        else
            Database::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON labelflashcard "
                                          "BEGIN INSERT INTO nosuchtable VALUES(1); END"));
        const QMap<QString, QByteArray> before = snapshotFiles(data.path());
        const int cards = count("SELECT count(*) FROM flashcard");
        const int groups = count("SELECT count(*) FROM [group]");
        const int tags = count("SELECT count(*) FROM label");

        bool threw = false;
        int result = -1;
        try {
            result = CopyFlashCard(w.card.id, w.setB, w.user, true, -1);
        } catch (const DbError &) {
            threw = true;
        }
        QCOMPARE(threw, failure == "rows");
        if (!threw)
            QCOMPARE(result, 0);
        QCOMPARE(snapshotFiles(data.path()), before);
        QCOMPARE(count("SELECT count(*) FROM flashcard"), cards);
        QCOMPARE(count("SELECT count(*) FROM [group]"), groups);
        QCOMPARE(count("SELECT count(*) FROM label"), tags);
        QVERIFY(!row(w.card.id).isEmpty());
        QCOMPARE(readBytes(earlier), QByteArray("earlier copy"));
    }

    // Names and GUIDs read from a row never lead outside the set's folder: a copy, a move and a
    // delete of a crafted row touch no file at all.
    void craftedRowStaysInside_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("copy") << "copy";
        QTest::newRow("move") << "move";
        QTest::newRow("delete") << "delete";
    }
    void craftedRowStaysInside()
    {
        QFETCH(QString, operation);
        TestDataFolder data;
        QVERIFY(data.isValid());
        QTemporaryDir elsewhere;
        const int setA = data.addUserAndSet();
        const int user = appState().UserId();
        const int setB = AddLibrary(QStringLiteral("Other"), user, QStringLiteral("Day{1}"), QString());
        MediaStore::makeSetFolders(setA);
        // Files where the crafted names would lead from set A's folders.
        const QString absolute = elsewhere.path() + QStringLiteral("/secret.mp3");
        QVERIFY(writeBytes(absolute, "secret"));
        QVERIFY(writeBytes(data.path() + QStringLiteral("data/outside.png"), "outside"));
        QVERIFY(writeBytes(data.path() + QStringLiteral("quendal.ini"), "settings"));
        QVERIFY(writeBytes(data.path() + QStringLiteral("data/ansAAAAAAAAAAAAAAAA.dat"), "text"));
        const qint64 id = Database::insert(
            QStringLiteral(
                "INSERT INTO "
                "flashcard(libraryid,userid,guid,qnImage,ansImage,qnaudio,ansaudio,qnvideo,ansvideo,"
                "qnrtext,ansrtext) VALUES(?,?,?,?,?,?,?,?,?,'File','File')"),
            {setA, user, QStringLiteral("../../AAAAAAAAAAAAAAAA"), QStringLiteral("../../outside.png"),
             QStringLiteral(".."), absolute, QStringLiteral("a/../../../quendal.ini"),
             QStringLiteral("..\\..\\..\\quendal.ini"),
             QStringLiteral("x") + QChar(0) + QStringLiteral("y")});
        const QMap<QString, QByteArray> here = snapshotFiles(data.path());
        const QMap<QString, QByteArray> there = snapshotFiles(elsewhere.path());

        if (operation == "delete") {
            QVERIFY(DeleteFlashCard(int(id), 0));
        } else {
            QVERIFY(CopyFlashCard(int(id), setB, user, operation == "move", -1) > 0);
        }
        QCOMPARE(row(int(id)).isEmpty(), operation != "copy");
        QCOMPARE(snapshotFiles(data.path()), here);
        QCOMPARE(snapshotFiles(elsewhere.path()), there);
    }

    // A delete removes the row, its links, its history and every file of the card (in-text clips
    // too), and nothing of another card; a card of another set, or id 0, is left alone.
    void deleteCard()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const World w = makeWorld(data);
        const FlashCardRecord neighbour = makeMediaCard(w.setA, w.user, QStringLiteral("neighbour"));
        const QMap<QString, QByteArray> before = snapshotFiles(data.path());

        QVERIFY(!DeleteFlashCard(0, 0));
        QVERIFY(!DeleteFlashCard(w.card.id, w.setB));
        QCOMPARE(snapshotFiles(data.path()), before);

        QVERIFY(DeleteFlashCard(w.card.id, 0));
        QMap<QString, QByteArray> after = before;
        for (const QString &rel : cardFiles(w.setA, w.card))
            QVERIFY2(after.remove(rel) == 1, qPrintable(rel));
        QCOMPARE(snapshotFiles(data.path()), after);
        for (const QString &rel : cardFiles(w.setA, neighbour))
            QVERIFY2(after.contains(rel), qPrintable(rel));
        QVERIFY(row(w.card.id).isEmpty());
        QVERIFY(!row(neighbour.id).isEmpty());
        // Its history, group links and tag links go with it.
        for (const char *table : {"flashcardhistory", "groupflashcard", "labelflashcard"})
            QVERIFY2(count(QStringLiteral("SELECT count(*) FROM %1 WHERE flashcardid=?").arg(table),
                           {w.card.id}) == 0,
                     table);
        QVERIFY(!DeleteFlashCard(w.card.id, 0));
    }

    // A card copied into a set and then moved there leaves two rows of one GUID naming the same
    // files: deleting either row keeps every file the other still names, deleting the second
    // removes them.
    void sharedGuidKeepsFiles_data()
    {
        QTest::addColumn<bool>("copyFirst");
        QTest::addColumn<bool>("bulk");
        QTest::newRow("copy first, one card") << true << false;
        QTest::newRow("moved card first, one card") << false << false;
        QTest::newRow("copy first, many cards") << true << true;
        QTest::newRow("moved card first, many cards") << false << true;
    }
    void sharedGuidKeepsFiles()
    {
        QFETCH(bool, copyFirst);
        QFETCH(bool, bulk);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const World w = makeWorld(data);
        const int copyId = CopyFlashCard(w.card.id, w.setB, w.user, false, 0);
        const int movedId = CopyFlashCard(w.card.id, w.setB, w.user, true, -1);
        QVERIFY(copyId > 0 && movedId > 0);
        const QMap<QString, QByteArray> before = snapshotFiles(data.path());
        const QStringList files = cardFiles(w.setB, w.card);
        for (const QString &rel : files)
            QVERIFY2(before.contains(rel), qPrintable(rel));
        const auto remove = [&](int id) {
            if (!bulk)
                return DeleteFlashCard(id, w.setB);
            CardFileLog log;
            const bool deleted = DeleteFlashCards({id}, w.setB, &log) == 1;
            log.committed();
            return deleted;
        };

        QVERIFY(remove(copyFirst ? copyId : movedId));
        QCOMPARE(snapshotFiles(data.path()), before);

        QVERIFY(remove(copyFirst ? movedId : copyId));
        QMap<QString, QByteArray> after = before;
        for (const QString &rel : files)
            after.remove(rel);
        QCOMPARE(snapshotFiles(data.path()), after);
    }

    // One file that cards of different GUIDs name (an import copies a file many cards name once,
    // in whatever capitals each row gives) stays while one of them names it, whether the other
    // is moved away or deleted.
    void sharedNameKeepsFile_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("moved away") << true;
        QTest::newRow("deleted") << false;
    }
    void sharedNameKeepsFile()
    {
        QFETCH(bool, move);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const World w = makeWorld(data);
        FlashCardRecord other;
        other.libraryid = w.setA;
        other.userid = w.user;
        other.ansImage = w.card.qnImage.toLower();
        other.qnvideo = w.card.ansvideo;
        other.insert();
        const QString base = QStringLiteral("data/(%1)/").arg(w.setA);
        const QStringList shared{base + QStringLiteral("image/") + w.card.qnImage,
                                 base + QStringLiteral("video/") + w.card.ansvideo};
        const QMap<QString, QByteArray> before = snapshotFiles(data.path());

        if (move)
            QVERIFY(CopyFlashCard(w.card.id, w.setB, w.user, true, -1) > 0);
        else
            QVERIFY(DeleteFlashCard(w.card.id, w.setA));

        const QMap<QString, QByteArray> after = snapshotFiles(data.path());
        for (const QString &rel : cardFiles(w.setA, w.card))
            QVERIFY2(after.contains(rel) == shared.contains(rel), qPrintable(rel));
        for (const QString &rel : shared)
            QCOMPARE(after.value(rel), before.value(rel));

        // Once no row names it, it goes.
        QVERIFY(DeleteFlashCard(other.id, w.setA));
        for (const QString &rel : shared)
            QVERIFY2(!snapshotFiles(data.path()).contains(rel), qPrintable(rel));
    }
};

QTEST_MAIN(TstCardCopy)
#include "tst_cardcopy.moc"
