#include "report/diagram.h"
#include "report/frmchart.h"
#include "report/reportcounts.h"

#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmflash.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/selectionfixture.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QValueAxis>
#include <QtTest>

#include <numeric>

namespace {
// A set with known history: cards in every box (10 and 11 among them), disabled, new and due
// cards, a card due exactly now, cards of another set; groups a > b and c; tag t on some cards;
// two years of seeded answers of every kind, answers of a card that was deleted since and of a
// card of another set, and an answer dated after today.
struct Fixture
{
    int set = 0;
    int user = 0;
    int otherSet = 0;
    int groupA = 0, groupB = 0, groupC = 0;
    int tag = 0;
    double now = 0;
    QList<int> cards;

    void make(TestDataFolder &data)
    {
        set = data.addUserAndSet();
        user = appState().UserId();
        otherSet = int(Database::insert(
            QStringLiteral("INSERT INTO libraries(userid, libraryname) VALUES(?, 'Other')"), {user}));
        now = SerialDate::now();
        groupA = SelectionFixture::addGroup(set, QStringLiteral("a"), QVariant(), 3);
        groupB = SelectionFixture::addGroup(set, QStringLiteral("b"), groupA, 1);
        groupC = SelectionFixture::addGroup(set, QStringLiteral("c"), QVariant(), 2);
        tag = int(Database::insert(QStringLiteral("INSERT INTO label(libraryid, labelname) VALUES(?, 't')"),
                                   {set}));
        QRandomGenerator random(30);
        Database::transact([&] {
            for (int i = 0; i < 120; ++i) {
                const int box = i % 13; // 0..12
                const double next = now + (i % 3 == 0 ? -1.5 : i % 3 == 1 ? 2.0 : -0.01);
                const int id = SelectionFixture::addCard(set, user, box, i == 7 ? now : next, i % 17 == 5);
                cards << id;
                if (i % 4 == 0)
                    SelectionFixture::link(i % 8 == 0 ? groupB : groupC, id);
                if (i % 5 == 0)
                    Database::exec(
                        QStringLiteral("INSERT INTO labelflashcard(labelid, flashcardid, libraryid) "
                                       "VALUES(?, ?, ?)"),
                        {tag, id, set});
            }
            for (int i = 0; i < 5; ++i)
                SelectionFixture::addCard(otherSet, user, 2, now - 1);
            const int gone = SelectionFixture::addCard(set, user, 4, now - 1);
            const int elsewhere = SelectionFixture::addCard(otherSet, user, 4, now - 1);
            SelectionFixture::link(groupB, gone);
            QList<int> answered = cards;
            answered << gone << elsewhere;
            const double today = SerialDate::today();
            for (int n = 0; n < 3000; ++n) {
                const int card = answered.at(int(random.bounded(answered.size())));
                const double when = today - 730 + random.bounded(731.0);
                const int kinds[] = {0, 0, 0, 1, 1, 2, 3, 128};
                addAnswer(card == elsewhere ? otherSet : set, card, int(random.bounded(12)), when,
                          kinds[random.bounded(8)]);
            }
            addAnswer(set, cards.at(3), 5, today + 2.5, 0); // dated after today
            Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {gone});
        });
    }

    static void addAnswer(int set, int card, int box, double when, int answer)
    {
        Database::exec(QStringLiteral("INSERT INTO flashcardhistory(flashcardid, boxnumber, askdate, answer, "
                                      "libraryid) VALUES(?, ?, ?, ?, ?)"),
                       {card, box, when, answer, set});
    }
};

// The cards of a filter as a list of ids, read through the filter itself.
QSet<int> idsOf(int set, const CardFilter &filter)
{
    QSet<int> ids;
    QSqlQuery q = Database::query(QStringLiteral("SELECT id FROM flashcard WHERE ") + filter.sql +
                                      QStringLiteral("libraryid=?"),
                                  filter.params + QVariantList{set});
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// The box numbers counted card by card from the rows.
BoxCounts countRows(int set, const QSet<int> &ids, double now)
{
    BoxCounts c;
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT id, boxnumber, nextaskdate, disabled FROM flashcard WHERE libraryid=?"),
        {set});
    while (q.next()) {
        if (!ids.contains(q.value(0).toInt()))
            continue;
        const int box = q.value(1).toInt();
        ++c.all;
        if (q.value(3).toInt() != 0) {
            ++c.disabled;
            continue;
        }
        if (box >= 0 && box <= 10)
            ++c.bar[size_t(box)];
        if (box < 1)
            continue;
        const size_t r = box > 9 ? 10 : size_t(box);
        ++c.total[r];
        if (q.value(2).toDouble() < now)
            ++c.due[r];
    }
    return c;
}

// The thirty days counted answer by answer: for each day and card, the latest answer 0 or 1 of
// the set given before the day ended, of cards that exist in the set (and the group).
ProgressCounts::Table progressFromRows(int set, const QSet<int> &ids, double today)
{
    struct Row
    {
        qint64 id;
        int card, box, answer;
        double when;
    };
    QList<Row> rows;
    QSqlQuery q = Database::query(QStringLiteral("SELECT id, flashcardid, boxnumber, answer, askdate FROM "
                                                 "flashcardhistory WHERE libraryid=?"),
                                  {set});
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                     q.value(4).toDouble()});
    ProgressCounts::Table t{};
    for (int r = 1; r <= 30; ++r) {
        const double end = today - 30 + r + 1;
        QHash<int, Row> latest;
        for (const Row &row : rows) {
            if (row.answer >= 2 || row.when >= end || !ids.contains(row.card))
                continue;
            if (!latest.contains(row.card) || latest[row.card].id < row.id)
                latest[row.card] = row;
        }
        for (const Row &l : std::as_const(latest)) {
            ++t[size_t(r)][1];
            for (int i = 1; i <= 8; ++i)
                if (l.answer == 0 && l.box >= i)
                    ++t[size_t(r)][size_t(i + 1)];
        }
    }
    return t;
}

QString tableDiff(const ProgressCounts::Table &got, const ProgressCounts::Table &want)
{
    for (int r = 1; r <= 30; ++r)
        for (int k = 1; k <= 9; ++k)
            if (got[size_t(r)][size_t(k)] != want[size_t(r)][size_t(k)])
                return QStringLiteral("day %1 column %2: %3, rows say %4")
                    .arg(r)
                    .arg(k)
                    .arg(got[size_t(r)][size_t(k)])
                    .arg(want[size_t(r)][size_t(k)]);
    return QString();
}

// The x of a point a fraction into column `box` (1..10) of the box chart.
int columnX(FrmChart &w, int box, double fraction)
{
    const QRectF plot = w.plotInView();
    const double along = (box - 1 + fraction) * plot.width() / 10;
    return int(appState().isRightToLeft() ? plot.right() - along : plot.left() + along);
}

void shot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(100);
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

class TstFrmChart : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        appState().ChartColors = FrmFlash::defaultChartColors();
        appState().FormBackColor = QColor(191, 215, 255);
        m_fixture = Fixture();
        m_fixture.make(*m_data);
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
    }
    void cleanup()
    {
        delete FrmChart::instance();
        FrmChart::cardListOpener() = nullptr;
        SetLabelChooser(nullptr);
        Prompt::setAnswerer(nullptr);
        m_data.reset();
    }

    void boxCounts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("all cards") << "";
        QTest::newRow("group with the group below") << "a";
        QTest::newRow("group without cards below") << "c";
        QTest::newRow("tag") << "t";
        QTest::newRow("group and tag") << "a+t";
        QTest::newRow("tag that no card carries") << "none";
    }
    void boxCounts()
    {
        QFETCH(QString, filter);
        CardFilter f;
        if (filter.startsWith(QLatin1Char('a')))
            f += CardFilter::group(m_fixture.groupA);
        if (filter == QLatin1String("c"))
            f += CardFilter::group(m_fixture.groupC);
        if (filter.endsWith(QLatin1Char('t')))
            f += CardFilter::labels(QString::number(m_fixture.tag));
        if (filter == QLatin1String("none"))
            f += CardFilter::labels(QString::number(m_fixture.tag + 100));
        const double now = m_fixture.now;
        BoxCounts got = BoxCounts::read(m_fixture.set, f, now);
        const BoxCounts want = countRows(m_fixture.set, idsOf(m_fixture.set, f), now);
        QVERIFY(got.nextDue >= now);
        got.nextDue = want.nextDue;
        QCOMPARE(got, want);
        if (filter.isEmpty()) {
            QCOMPARE(got.all, 120);
            QVERIFY(got.total[10] > 0); // boxes 10, 11 and 12 together
            // The card due exactly now is not due yet; the next date is that moment.
            QCOMPARE(BoxCounts::read(m_fixture.set, f, now).nextDue, now);
        }
    }

    void progress_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("all cards") << false;
        QTest::newRow("group") << true;
    }
    void progress()
    {
        QFETCH(bool, group);
        const int groupId = group ? m_fixture.groupA : 0;
        const CardFilter f = group ? CardFilter::group(groupId) : CardFilter();
        const int set = m_fixture.set;
        const double today = SerialDate::today();
        ProgressCounts counts;
        QCOMPARE(tableDiff(counts.read(set, groupId, today), progressFromRows(set, idsOf(set, f), today)),
                 QString());
        // The answers before the thirty days are summed up once and kept.
        QVERIFY(counts.keepsSummary());

        // Later answers, today's and one long before the thirty days, an undone answer, a card
        // leaving the group, a deleted card: the same object counts them all.
        Fixture::addAnswer(set, m_fixture.cards.at(8), 6, SerialDate::now(), 0);
        Fixture::addAnswer(set, m_fixture.cards.at(16), 9, today - 200, 0);
        Database::exec(
            QStringLiteral("UPDATE flashcardhistory SET answer=answer+128 WHERE id=(SELECT max(id) "
                           "FROM flashcardhistory WHERE answer<2 AND askdate<? AND libraryid=?)"),
            {today - 40, set});
        Database::exec(QStringLiteral("DELETE FROM groupflashcard WHERE flashcardid=?"),
                       {m_fixture.cards.at(0)});
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {m_fixture.cards.at(24)});
        QCOMPARE(tableDiff(counts.read(set, groupId, today), progressFromRows(set, idsOf(set, f), today)),
                 QString());
        // A new card with an old answer, written through another connection: no trigger of this
        // one sees it, yet the kept summary must not hide it.
        const ProgressCounts::Table was = counts.read(set, groupId, today);
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(Database::path());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.prepare(
                QStringLiteral("INSERT INTO flashcard(userid, libraryid, boxnumber) VALUES(?, ?, 2)")));
            q.addBindValue(m_fixture.user);
            q.addBindValue(set);
            QVERIFY(q.exec());
            const QVariant card = q.lastInsertId();
            QVERIFY(
                q.prepare(QStringLiteral("INSERT INTO groupflashcard(groupid, flashcardid) VALUES(?, ?)")));
            q.addBindValue(m_fixture.groupB);
            q.addBindValue(card);
            QVERIFY(q.exec());
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO flashcardhistory(flashcardid, boxnumber, askdate, "
                                             "answer, libraryid) VALUES(?, 7, ?, 0, ?)")));
            q.addBindValue(card);
            q.addBindValue(today - 100);
            q.addBindValue(set);
            QVERIFY(q.exec());
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        const ProgressCounts::Table now = counts.read(set, groupId, today);
        QCOMPARE(now[1][1], was[1][1] + 1);
        QCOMPARE(tableDiff(now, progressFromRows(set, idsOf(set, f), today)), QString());
        // A new day moves the window.
        QCOMPARE(
            tableDiff(counts.read(set, groupId, today + 1), progressFromRows(set, idsOf(set, f), today + 1)),
            QString());
    }

    void progressOfOneCard()
    {
        // Known in box 3 on day 5, not known on day 10: columns 1 to 4 on days 5 to 9, then
        // column 1 alone.
        const double today = SerialDate::today();
        const int card = m_fixture.cards.at(1);
        Database::exec(QStringLiteral("DELETE FROM flashcardhistory"));
        Fixture::addAnswer(m_fixture.set, card, 3, today - 25 + 0.5, 0);
        Fixture::addAnswer(m_fixture.set, card, 4, today - 20 + 0.5, 1);
        Fixture::addAnswer(m_fixture.set, card, 4, today - 18 + 0.5, 3); // box set by hand
        const ProgressCounts::Table t = ProgressCounts().read(m_fixture.set, 0, today);
        for (int r = 1; r <= 30; ++r)
            for (int k = 1; k <= 9; ++k) {
                const int want = r < 5 ? 0 : r < 10 ? (k <= 4 ? 1 : 0) : (k == 1 ? 1 : 0);
                QVERIFY2(t[size_t(r)][size_t(k)] == want,
                         qPrintable(QStringLiteral("day %1 column %2").arg(r).arg(k)));
            }
    }

    void windowFiltersAndBar()
    {
        FrmChart *w = FrmChart::open(nullptr);
        QCOMPARE(w->CmbChart->currentIndex(), 0);
        QVERIFY(w->Picture1->isVisibleTo(w) && !w->Picture2->isVisibleTo(w) && !w->Picture3->isVisibleTo(w));
        // The group list names what is charted: all cards, not a blank.
        QCOMPARE(w->CmbFlashcard->currentIndex(), 0);
        QCOMPARE(w->CmbFlashcard->currentText(), GetLangText(QStringLiteral("%233%")));
        QCOMPARE(w->CmbFlashcard->count(), 4); // all cards, then b, c, a by sort number
        QCOMPARE(w->CmbFlashcard->itemText(1), QStringLiteral("b"));
        QCOMPARE(w->CmbFlashcard->itemText(3), QStringLiteral("a"));

        const BoxCounts all = countRows(m_fixture.set, idsOf(m_fixture.set, {}), SerialDate::now());
        QCOMPARE(w->chartCounts().total, all.total);
        QCOMPARE(w->Diagram1->AllCount, all.all);
        QCOMPARE(w->Diagram1->DisabledCount, all.disabled);
        QCOMPARE(w->Diagram1->BoxCount, all.bar);
        QCOMPARE(w->LblBox2[10]->text(), QString::number(all.total[10]));

        // Group a: chart and bar count its subtree.
        w->CmbFlashcard->setCurrentIndex(3);
        w->CmbFlashcard_Click();
        const BoxCounts a = countRows(
            m_fixture.set, idsOf(m_fixture.set, CardFilter::group(m_fixture.groupA)), SerialDate::now());
        QCOMPARE(w->chartCounts().total, a.total);
        QCOMPARE(w->Diagram1->AllCount, a.all);

        // The tag filter lives in view 2 only; the bar counts the tagged cards of the group.
        SetLabelChooser([this](const QString &, int, QWidget *) {
            return std::optional<QString>(QString::number(m_fixture.tag));
        });
        w->CmbChart->setCurrentIndex(2);
        w->CmbChart_Click();
        QVERIFY(w->CmdSetting->isVisibleTo(w) && !w->CmbBox->isVisibleTo(w));
        w->MnuSelectLabel_Click();
        QCOMPARE(w->LblPrompt->text(), isolateDirection(QStringLiteral("{t}")));
        CardFilter tagged = CardFilter::group(m_fixture.groupA);
        tagged += CardFilter::labels(QString::number(m_fixture.tag));
        QCOMPARE(w->Diagram1->AllCount, countRows(m_fixture.set, idsOf(m_fixture.set, tagged), 0).all);
        // Cancel keeps the tags.
        SetLabelChooser([](const QString &, int, QWidget *) { return std::optional<QString>(); });
        w->MnuSelectLabel_Click();
        QCOMPARE(w->SelectedLabels, QString::number(m_fixture.tag));
        QCOMPARE(w->LblPrompt->text(), isolateDirection(QStringLiteral("{t}")));

        w->CmbChart->setCurrentIndex(1);
        w->CmbChart_Click();
        QVERIFY(w->SelectedLabels.isEmpty() && w->LblPrompt->text().isEmpty());
        QVERIFY(w->CmbBox->isVisibleTo(w) && !w->CmdSetting->isVisibleTo(w));
        QCOMPARE(w->Diagram1->AllCount, a.all);
        QCOMPARE(tableDiff(w->progressTable(),
                           progressFromRows(m_fixture.set,
                                            idsOf(m_fixture.set, CardFilter::group(m_fixture.groupA)),
                                            SerialDate::today())),
                 QString());
        // Back to all groups.
        w->CmbFlashcard->setCurrentIndex(0);
        w->CmbFlashcard_Click();
        QCOMPARE(w->Diagram1->AllCount, all.all);
    }

    void refreshFollowsChanges()
    {
        FrmChart *w = FrmChart::open(nullptr);
        const int before = w->chartCounts().total[3];
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=3 WHERE id=?"),
                       {m_fixture.cards.at(0)});
        w->Timer1_Timer();
        QCOMPARE(w->chartCounts().total[3], before + 1);
        // In view 2 the timer leaves everything as it is.
        w->CmbChart->setCurrentIndex(2);
        w->CmbChart_Click();
        const int bar = w->Diagram1->BoxCount[3];
        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=3 WHERE id=?"),
                       {m_fixture.cards.at(1)});
        w->Timer1_Timer();
        QCOMPARE(w->Diagram1->BoxCount[3], bar);
    }

    // The timer's refresh is skipped only while nothing it reads has changed: a write, or a card
    // coming due without any write, brings the next one on. A caption set by hand shows a skip.
    void refreshSkipsOnlyWhenNothingChanged()
    {
        FrmChart *w = FrmChart::open(nullptr);
        const auto skipped = [w] {
            w->LblBox2[1]->setText(QStringLiteral("x"));
            w->Timer1_Timer();
            return w->LblBox2[1]->text() == QLatin1String("x");
        };
        w->Timer1_Timer();
        QVERIFY(skipped());

        const double soon = SerialDate::now() + 1.0 / 86400;
        SelectionFixture::addCard(m_fixture.set, m_fixture.user, 1, soon);
        QVERIFY(!skipped());
        const int due = w->chartCounts().due[1];
        QVERIFY(skipped());
        QTRY_VERIFY_WITH_TIMEOUT(SerialDate::now() > soon, HangGuardMs);
        QVERIFY(!skipped());
        QCOMPARE(w->chartCounts().due[1], due + 1);
        QVERIFY(skipped());
    }

    void manyGroups()
    {
        Database::transact([&] {
            for (int i = 0; i < 1200; ++i)
                SelectionFixture::addGroup(m_fixture.set, QStringLiteral("g%1").arg(i), QVariant(), 100 + i);
        });
        FrmChart *w = FrmChart::open(nullptr);
        QCOMPARE(w->CmbFlashcard->count(), 1 + 3 + 1200);
        w->CmbFlashcard->setCurrentIndex(1203);
        w->CmbFlashcard_Click();
        QCOMPARE(w->Diagram1->AllCount, 0);
        QVERIFY(!w->Diagram1->Picture6->isVisible());
    }

    void clickOnColumn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("box");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("lists");
        QTest::newRow("middle of box 2") << "en" << 2 << 0.5 << true;
        QTest::newRow("inner edge of box 9") << "en" << 9 << 0.74 << true;
        QTest::newRow("outer quarter") << "en" << 4 << 0.1 << false;
        QTest::newRow("tenth column") << "en" << 10 << 0.5 << false;
        QTest::newRow("left of the plot") << "en" << 1 << -0.5 << false;
        QTest::newRow("right to left, box 3") << "fa" << 3 << 0.5 << true;
    }
    void clickOnColumn()
    {
        QFETCH(QString, language);
        QFETCH(int, box);
        QFETCH(double, fraction);
        QFETCH(bool, lists);
        useShippedLanguage(language);
        QStringList opened;
        FrmChart::cardListOpener() = [&](const QString &key, const QString &order, const QString &ids) {
            opened << key + QLatin1Char('|') + order + QLatin1Char('|') + ids;
            return true;
        };
        FrmChart *w = FrmChart::open(nullptr);
        w->resize(900, 700);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(50);
        QTest::mouseClick(w->MSChart1->viewport(), Qt::LeftButton, {},
                          QPoint(columnX(*w, box, fraction), 50));
        if (!lists) {
            QVERIFY(opened.isEmpty());
            QVERIFY(w->ListCardIds.isEmpty());
            return;
        }
        QSet<int> want;
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT id FROM flashcard WHERE libraryid=? AND boxnumber=? AND disabled=0"),
            {m_fixture.set, box});
        while (q.next())
            want << q.value(0).toInt();
        QVERIFY(!want.isEmpty());
        QSet<int> got;
        for (qint64 id : Database::parseIdList(w->ListCardIds))
            got << int(id);
        QCOMPARE(got, want);
        QCOMPARE(opened, QStringList{QStringLiteral("*List| order by flashcardnumber  |") + w->ListCardIds});
        // A right button lists nothing.
        opened.clear();
        QTest::mouseClick(w->MSChart1->viewport(), Qt::RightButton, {},
                          QPoint(columnX(*w, box, fraction), 50));
        QVERIFY(opened.isEmpty());
    }

    void clickWithoutCardList()
    {
        useShippedLanguage(QStringLiteral("en"));
        FrmChart *w = FrmChart::open(nullptr);
        w->showBox(2);
        QVERIFY(!w->ListCardIds.isEmpty());
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().constFirst().text.contains(QStringLiteral("not available")));
        // A box without enabled cards clears the list and says nothing.
        Database::exec(QStringLiteral("UPDATE flashcard SET disabled=1 WHERE boxnumber=5"));
        w->showBox(5);
        QVERIFY(w->ListCardIds.isEmpty());
        QCOMPARE(Prompt::asked().size(), 1);
    }

    void diagram()
    {
        Diagram d;
        d.resize(1100, 20);
        d.Update();
        QVERIFY(!d.Picture6->isVisible()); // empty until counts arrive
        QCOMPARE(d.AllCount, 0);
        d.show();
        d.setvalues(QStringLiteral("All"), 110);
        d.setvalues(QStringLiteral("Disabled"), 10);
        d.setvalues(QStringLiteral("10"), 20);
        d.setvalues(QStringLiteral("0"), 50);
        d.setvalues(QStringLiteral("11"), 99); // ignored
        d.setvalues(QStringLiteral("boxes"), 99);
        d.Update();
        QVERIFY(d.Picture6->isVisible());
        QCOMPARE(d.CmdBox[10]->geometry(), QRect(0, 0, 200, 20));
        QCOMPARE(d.CmdBox[0]->geometry(), QRect(200, 0, 500, 20));
        QVERIFY(!d.CmdBox[5]->isVisible());
        QCOMPARE(d.CmdDisabled->geometry(), QRect(700, 0, 100, 20));
        QCOMPARE(d.CmdBox[0]->text(), QStringLiteral("50"));
        d.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(d.CmdBox[10]->geometry(), QRect(900, 0, 200, 20));
    }

    // The box chart's count axis steps by whole numbers: no label repeats (0, 0, 1, 1, 2).
    void countAxis_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("axisTop");
        QTest::addColumn<int>("step");
        QTest::newRow("no card") << 0 << 1 << 1;
        QTest::newRow("two") << 2 << 2 << 1;
        QTest::newRow("eight") << 8 << 8 << 1;
        QTest::newRow("nine") << 9 << 10 << 2;
        QTest::newRow("seventeen") << 17 << 20 << 5;
        QTest::newRow("forty-one") << 41 << 50 << 10;
        QTest::newRow("hundreds") << 730 << 800 << 100;
    }
    void countAxis()
    {
        QFETCH(int, top);
        QFETCH(int, axisTop);
        QFETCH(int, step);
        QCOMPARE(BoxCounts::axisFor(top), (BoxCounts::Axis{axisTop, step}));
    }

    // The days whose dates stand under the progress chart: the first and today always, the
    // others as far apart as their labels need.
    void labelledDays_data()
    {
        QTest::addColumn<double>("dayWidth");
        QTest::addColumn<double>("labelWidth");
        QTest::addColumn<QList<int>>("days");
        QList<int> all(30);
        std::iota(all.begin(), all.end(), 1);
        QTest::newRow("room for all") << 30.0 << 20.0 << all;
        QTest::newRow("every fourth") << 10.0 << 35.0 << QList<int>{1, 5, 9, 13, 17, 21, 25, 30};
        QTest::newRow("none too close to today")
            << 10.0 << 30.0 << QList<int>{1, 4, 7, 10, 13, 16, 19, 22, 25, 30};
        QTest::newRow("room for two") << 1.0 << 100.0 << QList<int>{1, 30};
    }
    void labelledDays()
    {
        QFETCH(double, dayWidth);
        QFETCH(double, labelWidth);
        QFETCH(QList<int>, days);
        QCOMPARE(ProgressCounts::labelledDays(30, dayWidth, labelWidth), days);
    }

    // At every size, in both languages, the progress chart dates its first day and today, and
    // no two of its date labels meet; the box chart's count labels do not repeat.
    void axesAtEverySize_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void axesAtEverySize()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        FrmChart *w = FrmChart::open(nullptr);
        w->Timer1.stop();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QSize full = w->size();
        for (const QSize size : {full, w->minimumSize()}) {
            w->resize(size);
            w->CmbChart->setCurrentIndex(0);
            w->CmbChart_Click();
            auto *count = qobject_cast<QValueAxis *>(w->MSChart1->chart()->axes(Qt::Vertical).constFirst());
            QVERIFY(count && count->tickCount() >= 2);
            const double step = count->max() / (count->tickCount() - 1);
            QVERIFY2(step >= 1 && step == std::floor(step), qPrintable(QString::number(step)));

            w->CmbChart->setCurrentIndex(1);
            w->CmbChart_Click();
            QCoreApplication::processEvents(); // the plot takes its size
            auto *x = qobject_cast<QCategoryAxis *>(w->MSChart2->chart()->axes(Qt::Horizontal).constFirst());
            QVERIFY(x);
            const QStringList labels = x->categoriesLabels();
            QVERIFY2(labels.contains(FrmChart::dayText(1)), qPrintable(labels.join(' ')));
            QVERIFY2(labels.contains(FrmChart::dayText(ProgressCounts::Days)), qPrintable(labels.join(' ')));
            const double dayWidth = w->MSChart2->chart()->plotArea().width() / ProgressCounts::Days;
            const double lineHeight = QFontMetricsF(x->labelsFont()).height();
            for (qsizetype i = 1; i < labels.size(); ++i) {
                const double apart = (x->endValue(labels.at(i)) - x->endValue(labels.at(i - 1))) * dayWidth;
                QVERIFY2(apart >= lineHeight, qPrintable(labels.at(i)));
            }
        }
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void screenshots()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        FrmChart *w = FrmChart::open(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->layoutDirection(), language == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
        const QSize full = w->size();
        for (const QSize size : {full, w->minimumSize()}) {
            w->resize(size);
            for (int view = 0; view < 3; ++view) {
                w->CmbChart->setCurrentIndex(view);
                w->CmbChart_Click();
                // Every control keeps inside the window.
                for (QWidget *c : {static_cast<QWidget *>(w->CmbChart), static_cast<QWidget *>(w->Diagram1),
                                   w->Picture1, w->Picture2, w->Picture3})
                    QVERIFY2(w->rect().contains(c->geometry()), qPrintable(c->objectName()));
                shot(*w, QStringLiteral("report-%1-view%2-%3")
                             .arg(language)
                             .arg(view)
                             .arg(size == full ? "full" : "small"));
            }
        }
    }

private:
    std::unique_ptr<TestDataFolder> m_data;
    Fixture m_fixture;
};

QTEST_MAIN(TstFrmChart)
#include "tst_frmchart.moc"
