// The card side store: each change whole in one step, told to its listeners once stored.
#include "cards/cardsidestore.h"
#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "support/testdatafolder.h"
#include "support_cards.h"

#include <QFile>
#include <QtTest>

#include <functional>

namespace {
using Write = std::function<void(CardSideStore &, int id)>;

QVariant column(int id, const QString &name)
{
    return Database::scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM flashcard WHERE id=?"),
                            {id});
}

int historyRows(int id)
{
    return Database::scalar(QStringLiteral("SELECT COUNT(*) FROM flashcardhistory WHERE flashcardid=?"), {id})
        .toInt();
}

// What the store told, in order: "before" and "after" with the card id and the change bits.
struct Listener
{
    QStringList heard;
    QList<CardSideStore::Changed> changes;
    QMetaObject::Connection before, after;
    Listener()
    {
        CardSideStore &s = CardSideStore::instance();
        before =
            QObject::connect(&s, &CardSideStore::aboutToChange, [this](int id, CardSideStore::Changes what) {
                heard << QStringLiteral("before %1 %2").arg(id).arg(int(what));
            });
        after = QObject::connect(&s, &CardSideStore::changed, [this](const CardSideStore::Changed &c) {
            heard << QStringLiteral("after %1 %2").arg(c.cardId).arg(int(c.what));
            changes << c;
        });
    }
    ~Listener()
    {
        QObject::disconnect(before);
        QObject::disconnect(after);
    }
};
} // namespace

Q_DECLARE_METATYPE(Write)

class TstCardSideStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    int m_set = 0;

    int newCard()
    {
        FlashCardRecord c;
        c.libraryid = m_set;
        c.userid = appState().UserId();
        c.title = QStringLiteral("river");
        c.qnrtext = QStringLiteral("side A");
        c.ansrtext = QStringLiteral("side B");
        c.boxnumber = 2;
        c.guid = QStringLiteral("ABCDEFGHIJKLMNOP");
        return c.insert();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_set = m_data->addUserAndSet();
        QVERIFY(m_set > 0);
    }

    void cleanupTestCase() { m_data.reset(); }

    void writes_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("columnName");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("lastEdit");

        using S = CardSideStore;
        QTest::newRow("test mode") << Write([](S &s, int id) { s.setColumn(id, "testmod", "1,2,4"); })
                                   << "testmod" << QVariant("1,2,4") << int(S::Columns) << false;
        QTest::newRow("side B share") << Write([](S &s, int id) { s.setColumn(id, "mediapercentb", 55); })
                                      << "mediapercentb" << QVariant(55) << int(S::Columns) << false;
        QTest::newRow("detail") << Write([](S &s, int id) { s.setDetail(id, "a note"); }) << "detail"
                                << QVariant("a note") << int(S::Columns) << false;
        QTest::newRow("side B layout") << Write([](S &s, int id) { s.setSideType(id, 1, 5); }) << "anstype"
                                       << QVariant(5) << int(S::Columns) << false;
        QTest::newRow("side A audio")
            << Write([](S &s, int id) { s.setMedium(id, 0, MediaStore::AudioClip, "a.mp3"); }) << "QnAudio"
            << QVariant("a.mp3") << int(S::Columns | S::LastEdit) << true;
        QTest::newRow("side B video")
            << Write([](S &s, int id) { s.setMedium(id, 1, MediaStore::VideoClip, "v.avi"); }) << "AnsVideo"
            << QVariant("v.avi") << int(S::Columns | S::LastEdit) << true;
        QTest::newRow("title") << Write([](S &s, int id) { s.setTitle(id, "lake", false); }) << "title"
                               << QVariant("lake") << int(S::Title) << false;
        QTest::newRow("title edited") << Write([](S &s, int id) { s.setTitle(id, "sea", true); }) << "title"
                                      << QVariant("sea") << int(S::Title | S::LastEdit) << true;
        QTest::newRow("side A text") << Write([](S &s, int id) {
            s.saveRichText(id, 0, 0, {}, "{\\rtf1 x}", 3000);
        }) << "qnrtext" << QVariant("{\\rtf1 x}")
                                     << int(S::SideFile | S::LastEdit) << true;
        QTest::newRow("box by hand") << Write([](S &s, int id) { s.setBox(id, 6, 1, "ABCDEFGHIJKLMNOP"); })
                                     << "boxnumber" << QVariant(6) << int(S::Box) << false;
    }

    void writes()
    {
        QFETCH(Write, write);
        QFETCH(QString, columnName);
        QFETCH(QVariant, expected);
        QFETCH(int, changes);
        QFETCH(bool, lastEdit);

        const int id = newCard();
        Database::exec(QStringLiteral("UPDATE flashcard SET lastedit=1 WHERE id=?"), {id});
        Listener listener;
        write(CardSideStore::instance(), id);
        QCOMPARE(column(id, columnName).toString(), expected.toString());
        QCOMPARE(listener.heard, QStringList({QStringLiteral("before %1 %2").arg(id).arg(changes),
                                              QStringLiteral("after %1 %2").arg(id).arg(changes)}));
        QCOMPARE(column(id, QStringLiteral("lastedit")).toDouble() > 1, lastEdit);
        QVERIFY(!Database::inTransaction());
    }

    // A box by hand is due at once, enabled, with its history row; the listeners learn the box and
    // the date the row now holds.
    void boxByHand()
    {
        const int id = newCard();
        Database::exec(QStringLiteral("UPDATE flashcard SET disabled=1, nextaskdate=54789 WHERE id=?"), {id});
        Listener listener;
        CardSideStore::instance().setBox(id, 4, m_set, QStringLiteral("ABCDEFGHIJKLMNOP"));
        QCOMPARE(column(id, QStringLiteral("disabled")).toInt(), 0);
        QCOMPARE(historyRows(id), 1);
        QCOMPARE(listener.changes.size(), 1);
        QCOMPARE(listener.changes.first().box, 4);
        QCOMPARE(listener.changes.first().nextAskDate, column(id, QStringLiteral("nextaskdate")).toDouble());
        QCOMPARE(column(id, QStringLiteral("lastaskdate")).toDouble(), listener.changes.first().nextAskDate);
        // What the row held, for an undo to put back.
        QCOMPARE(listener.changes.first().previousBox, 2);
        QCOMPARE(listener.changes.first().previousNextAskDate, 54789.0);
        QVERIFY(listener.changes.first().previousDisabled);
    }

    // A history row that cannot be written takes the card's change back, and nobody hears of it.
    void failedWriteChangesNothing()
    {
        const int id = newCard();
        Listener listener;
        Database::exec(QStringLiteral("ALTER TABLE flashcardhistory RENAME TO historyaway"));
        QVERIFY_THROWS_EXCEPTION(DbError, CardSideStore::instance().setBox(id, 7, m_set, QString()));
        Database::exec(QStringLiteral("ALTER TABLE historyaway RENAME TO flashcardhistory"));
        QCOMPARE(column(id, QStringLiteral("boxnumber")).toInt(), 2);
        QCOMPARE(historyRows(id), 0);
        QCOMPARE(listener.changes.size(), 0);
    }

    // Column names are spliced into the statement: only a side's own columns pass.
    void refusesOtherColumns()
    {
        const int id = newCard();
        Listener listener;
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 CardSideStore::instance().setColumn(id, QStringLiteral("boxnumber"), 9));
        QVERIFY_THROWS_EXCEPTION(DbError, CardSideStore::instance().setColumn(
                                              id, QStringLiteral("testmod=1, title"), QStringLiteral("x")));
        QCOMPARE(column(id, QStringLiteral("boxnumber")).toInt(), 2);
        QCOMPARE(column(id, QStringLiteral("title")).toString(), QStringLiteral("river"));
        QVERIFY(listener.heard.isEmpty());
    }

    // A long text goes into the side's text file with "File" in the column; a short one brings it
    // back into the column and the file goes.
    void richTextFile()
    {
        const int id = newCard();
        const QString guid = QStringLiteral("ABCDEFGHIJKLMNOP");
        const QString path = MediaStore::textFilePath(m_set, 1, guid);
        CardSideStore &store = CardSideStore::instance();
        store.saveRichText(id, 1, m_set, guid, longRtf(), 3000);
        QCOMPARE(column(id, QStringLiteral("ansrtext")).toString(), QStringLiteral("File"));
        QCOMPARE(MediaStore::readTextFile(path), longRtf());
        store.saveRichText(id, 1, m_set, guid, QStringLiteral("{\\rtf1 short}"), 3000);
        QCOMPARE(column(id, QStringLiteral("ansrtext")).toString(), QStringLiteral("{\\rtf1 short}"));
        QVERIFY(!QFile::exists(path));

        // A second row of the GUID (a copy moved into the set) keeps the text file it names.
        const int twin = newCard();
        Database::exec(QStringLiteral("UPDATE flashcard SET guid=? WHERE id IN (?,?)"), {guid, id, twin});
        store.saveRichText(id, 1, m_set, guid, longRtf(), 3000);
        Database::exec(QStringLiteral("UPDATE flashcard SET ansrtext='File' WHERE id=?"), {twin});
        store.saveRichText(id, 1, m_set, guid, QStringLiteral("{\\rtf1 short}"), 3000);
        QCOMPARE(MediaStore::readTextFile(path), longRtf());
    }

    void reads()
    {
        const int id = newCard();
        Database::exec(QStringLiteral("UPDATE flashcard SET testmod='3', flashmod=5, mediapercenta=-40, "
                                      "mediapercentb=NULL WHERE id=?"),
                       {id});
        const auto a = CardSideStore::sideRow(id, 0);
        QVERIFY(a);
        QCOMPARE(a->testMod.toString(), QStringLiteral("3"));
        QCOMPARE(a->flashMod.toInt(), 5);
        QCOMPARE(a->percent.toInt(), -40);
        QVERIFY(!CardSideStore::sideRow(id, 1)->percent.isValid());
        QVERIFY(!CardSideStore::sideRow(id + 1000, 0));
        QCOMPARE(CardSideStore::title(id).toString(), QStringLiteral("river"));
        QVERIFY(!CardSideStore::title(id + 1000).isValid());
    }
};

QTEST_MAIN(TstCardSideStore)
#include "tst_cardsidestore.moc"
