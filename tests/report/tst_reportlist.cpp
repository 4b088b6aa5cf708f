#include "report/frmchart.h"
#include "report/reportlist.h"
#include "report/tickedcards.h"
#include "report/tickedmedia.h"

#include "cards/cardselection.h"
#include "cards/mediastore.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "library/frmmove.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"
#include "support/fakespeech.h"
#include "support/hangguard.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QCursor>
#include <QtTest>

namespace {
// Cards a..f of the open set, with titles, boxes, numbers, delay lists, tags A and B, answers, a
// disabled card, and a card of another set.
struct Fixture
{
    int set = 0;
    int user = 0;
    int otherSet = 0;
    int tagA = 0, tagB = 0;
    QMap<QString, qint64> ids;

    qint64 addCard(int setId, const QString &title, int box, int number, const QString &testmod,
                   bool disabled = false)
    {
        return Database::insert(
            QStringLiteral(
                "INSERT INTO flashcard(libraryid,userid,flashcardnumber,guid,title,boxnumber,testmod,"
                "lastaskdate,nextaskdate,disabled,qnrtext,ansrtext) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
            {setId, user, number, NewGuid(), title, box, testmod,
             SerialDate::fromDateTime(QDateTime(QDate(2025, 1, 7), QTime(9, 5))), 45000.0 + number,
             disabled ? 1 : 0, QStringLiteral("{\\rtf1\\ansi word ") + title + QStringLiteral("\\par}"),
             QString()});
    }
    void answer(qint64 card, int answer)
    {
        Database::exec(
            QStringLiteral("INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid) "
                           "VALUES(?,1,45000,?,?)"),
            {card, answer, set});
    }
    void tag(qint64 card, int tag)
    {
        Database::exec(
            QStringLiteral("INSERT INTO labelflashcard(flashcardid,labelid,libraryid) VALUES(?,?,?)"),
            {card, tag, set});
    }

    void make(TestDataFolder &data)
    {
        set = data.addUserAndSet();
        user = appState().UserId();
        otherSet = int(Database::insert(
            QStringLiteral("INSERT INTO libraries(userid, libraryname) VALUES(?, 'Other')"), {user}));
        Database::transact([&] {
            tagA = int(Database::insert(
                QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,'A')"), {set}));
            tagB = int(Database::insert(
                QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,'B')"), {set}));
            ids[QStringLiteral("a")] =
                addCard(set, QStringLiteral("Bravo"), 10, 3, QStringLiteral("Day{0.083,2,4,8,16}"));
            ids[QStringLiteral("b")] =
                addCard(set, QStringLiteral("alpha"), 1, 12, QStringLiteral("day{1,2}"), true);
            ids[QStringLiteral("c")] =
                addCard(set, QStringLiteral("Charlie"), 2, 1, QStringLiteral("Day{1}"));
            ids[QStringLiteral("d")] = addCard(set, QStringLiteral("delta"), 9, 5, QStringLiteral("Day{1}"));
            ids[QStringLiteral("e")] = addCard(set, QStringLiteral("echo"), 0, 7, QStringLiteral("Day{1}"));
            ids[QStringLiteral("f")] =
                addCard(set, QStringLiteral("foxtrot"), 3, 9, QStringLiteral("Day{1}"));
            ids[QStringLiteral("x")] =
                addCard(otherSet, QStringLiteral("elsewhere"), 1, 1, QStringLiteral("Day{1}"));
            for (int a : {0, 0, 0, 1, 2, 129})
                answer(ids.value(QStringLiteral("a")), a);
            answer(ids.value(QStringLiteral("c")), 1);
            answer(ids.value(QStringLiteral("c")), 1);
            tag(ids.value(QStringLiteral("a")), tagB);
            tag(ids.value(QStringLiteral("a")), tagA);
            tag(ids.value(QStringLiteral("a")), tagB); // a link made twice
            tag(ids.value(QStringLiteral("c")), tagA);
        });
    }

    QList<qint64> cards(const QString &letters) const
    {
        QList<qint64> out;
        for (QChar c : letters)
            out << ids.value(QString(c));
        return out;
    }
    QString letter(qint64 id) const { return ids.key(id, QStringLiteral("?")); }
};

// The titles of a list's rows in display order.
QString titles(const ReportList &list)
{
    QStringList t;
    for (const ReportRow &r : list.rows())
        t << r.title;
    return t.join(QLatin1Char(','));
}
} // namespace

class TstReportList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    Fixture m_f;

    // The set's cards in title order as "letter:box:disabled:delays:tags:number", tags as the
    // letters of their names.
    QString dump() const
    {
        QStringList rows;
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT f.id, f.boxnumber, f.disabled, f.testmod, f.flashcardnumber, "
                "(SELECT group_concat(l.labelname, '') FROM (SELECT DISTINCT labelid FROM labelflashcard "
                "WHERE flashcardid=f.id ORDER BY labelid) x JOIN label l ON l.id=x.labelid), "
                "(SELECT count(*) FROM labelflashcard WHERE flashcardid=f.id), "
                "(SELECT count(*) FROM flashcardhistory WHERE flashcardid=f.id) "
                "FROM flashcard f WHERE f.libraryid=? ORDER BY f.title COLLATE NOCASE"),
            {m_f.set});
        while (q.next())
            rows << QStringLiteral("%1:%2:%3:%4:%5:%6")
                        .arg(m_f.letter(q.value(0).toLongLong()))
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toInt())
                        .arg(q.value(3).toString().mid(4).chopped(1))
                        .arg(q.value(5).toString() +
                             QString(q.value(6).toInt() - q.value(5).toString().size(), '+'))
                        .arg(q.value(4).toInt());
        rows << QStringLiteral("history %1, links %2")
                    .arg(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory")).toInt())
                    .arg(Database::scalar(QStringLiteral("SELECT count(*) FROM labelflashcard")).toInt());
        return rows.join(QLatin1Char(' '));
    }

    FrmChart *openList()
    {
        FrmChart *w = FrmChart::open(nullptr);
        w->Timer1.stop();
        w->CmbChart->setCurrentIndex(2);
        w->CmbChart_Click();
        return w;
    }

    int rowOf(FrmChart *w, const QString &letter) const { return w->list()->rowOf(m_f.ids.value(letter)); }

    void tick(FrmChart *w, const QString &letters)
    {
        for (QChar c : letters)
            w->list()->setTicked(rowOf(w, QString(c)), true);
    }

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_f = Fixture();
        m_f.make(*m_data);
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(6); });
    }
    void cleanup()
    {
        delete FrmChart::instance();
        FrmChart::cardListOpener() = nullptr;
        SetLabelChooser(nullptr);
        coreHooks().showTestDelays = nullptr;
        Prompt::setAnswerer(nullptr);
        m_data.reset();
    }

    void rowsAndStatistics()
    {
        ReportList list;
        list.setRows(ReportList::read(m_f.set, CardFilter(), true));
        QCOMPARE(titles(list), QStringLiteral("Charlie,Bravo,delta,echo,foxtrot,alpha"));
        const int a = list.rowOf(m_f.ids.value(QStringLiteral("a")));
        const int b = list.rowOf(m_f.ids.value(QStringLiteral("b")));
        const int c = list.rowOf(m_f.ids.value(QStringLiteral("c")));
        // Three "knew", one "did not know"; "don't ask again" and undone answers are not counted.
        QCOMPARE(list.cellText(a, ReportList::Passed), QStringLiteral("3"));
        QCOMPARE(list.cellText(a, ReportList::Rejects), QStringLiteral("1"));
        QCOMPARE(list.cellText(a, ReportList::Var), QStringLiteral("102"));
        QCOMPARE(list.cellText(c, ReportList::Var), QStringLiteral("98"));
        QCOMPARE(list.cellText(b, ReportList::Passed), QStringLiteral("-"));
        QCOMPARE(list.cellText(b, ReportList::Var), QStringLiteral("_"));
        QCOMPARE(list.cellText(a, ReportList::Label), QStringLiteral("A|B"));
        QCOMPARE(list.cellText(c, ReportList::Label), QStringLiteral("A"));
        QCOMPARE(list.cellText(b, ReportList::Label), QString());
        QCOMPARE(list.cellText(a, ReportList::Delays), QStringLiteral("0.083,2,4,8,16"));
        QCOMPARE(list.cellText(b, ReportList::Delays), QStringLiteral("1,2"));
        QCOMPARE(list.cellText(a, ReportList::Box), QStringLiteral("10"));
        QCOMPARE(list.cellText(a, ReportList::Number), QStringLiteral("3"));
        QCOMPARE(list.cellText(a, ReportList::ID), QString::number(m_f.ids.value(QStringLiteral("a"))));
        QVERIFY(list.cellText(a, ReportList::LastAsk).startsWith(QStringLiteral("2025/01/07 ")));
        QVERIFY(list.cellText(a, ReportList::LastAsk).contains(QStringLiteral("9:05:00")));
        QCOMPARE(ReportList::cdate1(0).left(11), QStringLiteral("1899/12/30 "));
        QCOMPARE(list.data(list.index(b, ReportList::Title), Qt::ForegroundRole).value<QColor>(),
                 QColor(170, 0, 0));
        QVERIFY(!list.data(list.index(a, ReportList::Title), Qt::ForegroundRole).isValid());
        QVERIFY(!list.data(list.index(b, ReportList::Box), Qt::ForegroundRole).isValid());
        // Titles and tag names keep their own direction in a right-to-left list: an English
        // title's closing "?" stays at its end.
        QCOMPARE(list.data(list.index(a, ReportList::Title), Qt::DisplayRole).toString(),
                 QStringLiteral("\u2068Bravo\u2069"));
        QCOMPARE(list.data(list.index(a, ReportList::Label), Qt::DisplayRole).toString(),
                 QStringLiteral("\u2068A|B\u2069"));
        // A screen reader reads the words alone.
        QCOMPARE(list.data(list.index(a, ReportList::Title), Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Bravo"));
        QVERIFY(!list.data(list.index(a, ReportList::LastAsk), Qt::AccessibleTextRole)
                     .toString()
                     .contains(QChar(0x200E)));

        // A set without counted answers shows nothing in the three columns.
        Database::exec(QStringLiteral("DELETE FROM flashcardhistory WHERE answer<2"));
        list.setRows(ReportList::read(m_f.set, CardFilter(), true));
        QCOMPARE(list.cellText(0, ReportList::Passed), QString());
        QCOMPARE(list.cellText(0, ReportList::Var), QString());

        // Group and tag filters together: the tagged cards of the group.
        const int group = int(Database::insert(
            QStringLiteral("INSERT INTO [group](libraryid,groupname,sortnumber) VALUES(?,'g',1)"),
            {m_f.set}));
        for (const QString &l : {QStringLiteral("a"), QStringLiteral("b")})
            Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                           {group, m_f.ids.value(l)});
        CardFilter f = CardFilter::group(group);
        f += CardFilter::labels(QString::number(m_f.tagA));
        list.setRows(ReportList::read(m_f.set, f, true));
        QCOMPARE(titles(list), QStringLiteral("Bravo"));
    }

    // The last-answer column writes the clock of the interface language, in the date's digits.
    void answerTimeInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void answerTimeInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        const QString shown =
            ReportList::cdate1(SerialDate::fromDateTime(QDateTime(QDate(2025, 1, 7), QTime(21, 5))));
        QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("^2025/01/07 (9:05:00 PM|21:05:00)$"))),
                 qPrintable(shown));
        if (language == QLatin1String("fa"))
            QCOMPARE(shown, QStringLiteral("2025/01/07 21:05:00"));
    }

    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("marker");
        QTest::newRow("box first: descending, by value")
            << int(ReportList::Box) << 1 << "Bravo,delta,foxtrot,Charlie,alpha,echo"
            << ">";
        QTest::newRow("box again: ascending")
            << int(ReportList::Box) << 2 << "echo,alpha,Charlie,foxtrot,delta,Bravo"
            << "<";
        QTest::newRow("title: ascending, case ignored")
            << int(ReportList::Title) << 1 << "alpha,Bravo,Charlie,delta,echo,foxtrot"
            << "<";
        QTest::newRow("number: ascending")
            << int(ReportList::Number) << 1 << "Charlie,Bravo,delta,echo,foxtrot,alpha"
            << "<";
        QTest::newRow("known: descending, uncounted last")
            << int(ReportList::Passed) << 1 << "Bravo,Charlie,delta,echo,foxtrot,alpha"
            << ">";
        QTest::newRow("id: ascending") << int(ReportList::ID) << 1 << "Bravo,alpha,Charlie,delta,echo,foxtrot"
                                       << "<";
    }
    void sorting()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QString, order);
        QFETCH(QString, marker);
        FrmChart *w = openList();
        w->LstFlashCard_ColumnClick(ReportList::Label); // another column marked first
        for (int i = 0; i < clicks; ++i)
            w->LstFlashCard_ColumnClick(column);
        ReportList *list = w->list();
        QCOMPARE(titles(*list), order);
        QVERIFY(list->headerData(column, Qt::Horizontal).toString().endsWith(marker));
        QVERIFY(!list->headerData(ReportList::Label, Qt::Horizontal).toString().contains(QLatin1Char('>')));
        QCOMPARE(w->CmdUp->isVisibleTo(w), column == ReportList::Number);
        // A reload (here after a change) keeps the sort and the ticks through the snapshot.
        tick(w, QStringLiteral("ce"));
        w->GetSort();
        Database::exec(QStringLiteral("UPDATE flashcard SET title=title"));
        w->LoadFlashCard(QString());
        QCOMPARE(titles(*list), order);
        QCOMPARE(w->list()->tickedCount(), 0);
        w->SetSort();
        QCOMPARE(w->list()->tickedSet(), QSet<qint64>({m_f.ids.value("c"), m_f.ids.value("e")}));
    }

    void marksAndOpening()
    {
        useShippedLanguage(QStringLiteral("en"));
        FrmChart *w = openList();
        QCOMPARE(w->LblSelected->text(), QStringLiteral("0 ticked"));
        w->CmdCheckAll_Click();
        QCOMPARE(w->list()->tickedCount(), 6);
        QCOMPARE(w->LblSelected->text(), QStringLiteral("6 ticked"));
        w->CmdCheckAll_Click();
        QCOMPARE(w->list()->tickedCount(), 0);
        // Mark Selected: three rows selected, the focused one unticked: all three ticked.
        QItemSelectionModel *sel = w->LstFlashCard->selectionModel();
        for (int r : {1, 2, 4})
            sel->select(w->list()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->setCurrentIndex(w->list()->index(2, 0), QItemSelectionModel::NoUpdate);
        w->CmdCheckSelected_Click();
        QCOMPARE(w->list()->tickedCount(), 3);
        QVERIFY(w->list()->row(4).ticked);
        // A click on a row's box ticks it and the count follows.
        w->list()->setData(w->list()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(w->LblSelected->text(), QStringLiteral("4 ticked"));

        // Opening a card without the card list window says so; with it, hands over "#id".
        w->openCard(rowOf(w, QStringLiteral("a")));
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().constLast().text.contains(QStringLiteral("not available")));
        QStringList opened;
        FrmChart::cardListOpener() = [&](const QString &key, const QString &order, const QString &) {
            opened << key + QLatin1Char('|') + order;
            return true;
        };
        w->LstFlashCard->setCurrentIndex(w->list()->index(rowOf(w, QStringLiteral("a")), 0));
        QTest::keyClick(w->LstFlashCard, Qt::Key_Return);
        QTest::keyClick(w->LstFlashCard, Qt::Key_Enter, Qt::KeypadModifier);
        const QString a = QStringLiteral("#%1| order by flashcardnumber  ").arg(m_f.ids.value("a"));
        QCOMPARE(opened, QStringList({a, a}));

        // Esc closes the window, as it closes every dialog.
        QPointer<FrmChart> gone(w);
        QTest::keyClick(w->LstFlashCard, Qt::Key_Escape);
        QTRY_VERIFY(!gone);
    }

    void reloadKeepsOrderShown()
    {
        useShippedLanguage(QStringLiteral("en"));
        FrmChart *w = openList();
        const auto shown = [&] {
            QString order;
            for (const ReportRow &r : w->list()->rows())
                order += m_f.letter(r.id);
            return order;
        };
        QCOMPARE(shown(), QStringLiteral("cadefb")); // by card number, not by title or id
        // The tags window belongs to the report window.
        QList<QWidget *> owners;
        SetLabelChooser([&](const QString &, int, QWidget *parent) {
            owners << parent;
            return std::optional<QString>(QString::number(m_f.tagB));
        });
        tick(w, QStringLiteral("ef"));
        w->MnuAddLabel_Click();
        QCOMPARE(shown(), QStringLiteral("cadefb"));
        w->MnuRemoveLabel_Click();
        QCOMPARE(shown(), QStringLiteral("cadefb"));
        QCOMPARE(owners, QList<QWidget *>({w, w}));
        w->MnuResetNumber_Click();
        QCOMPARE(shown(), QStringLiteral("cadefb"));
        for (int r = 0; r < 6; ++r)
            QCOMPARE(w->list()->row(r).number, r + 1);
        Prompt::setAnswerer([&](const Prompt::Question &question) -> QVariant {
            if (question.kind == Prompt::Modal)
                return QVariantMap{{QStringLiteral("user"), m_f.user},
                                   {QStringLiteral("set"), m_f.otherSet},
                                   {QStringLiteral("move"), false}};
            return 6;
        });
        w->MnuMove_Click(); // copies: the rows stay, in their places
        QCOMPARE(shown(), QStringLiteral("cadefb"));
        QCOMPARE(w->list()->tickedCount(), 2);

        // Reset # on an empty list says that there is nothing to number.
        w->CmdCheckAll_Click();
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(6); });
        w->MnuDelete_Click();
        QCOMPARE(w->list()->rowCount(), 0);
        Prompt::clear();
        w->MnuResetNumber_Click();
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().constFirst().text.contains(QStringLiteral("no card was numbered")));
    }

    void operations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("expected");
        // Untouched: a:10:0:0.083,2,4,8,16:AB+:3 b:1:1:1,2::12 c:2:0:1:A:1 d:9:0:1::5 e:0:0:1::7 f:3:0:1::9
        QTest::newRow("disable") << "disable"
                                 << "ac"
                                 << "b:1:1:1,2::12 a:10:1:0.083,2,4,8,16:AB+:3 c:2:1:1:A:1 d:9:0:1::5 "
                                    "e:0:0:1::7 f:3:0:1::9 history 8, links 4";
        QTest::newRow("enable") << "enable"
                                << "ab"
                                << "b:1:0:1,2::12 a:10:0:0.083,2,4,8,16:AB+:3 c:2:0:1:A:1 d:9:0:1::5 "
                                   "e:0:0:1::7 f:3:0:1::9 history 8, links 4";
        QTest::newRow("box 0 enables") << "box"
                                       << "abe"
                                       << "b:0:0:1,2::12 a:0:0:0.083,2,4,8,16:AB+:3 c:2:0:1:A:1 d:9:0:1::5 "
                                          "e:0:0:1::7 f:3:0:1::9 history 8, links 4";
        QTest::newRow("delays") << "delays"
                                << "bd"
                                << "b:1:1:1,3,5::12 a:10:0:0.083,2,4,8,16:AB+:3 c:2:0:1:A:1 d:9:0:1,3,5::5 "
                                   "e:0:0:1::7 f:3:0:1::9 history 8, links 4";
        QTest::newRow("add tags: links that exist are kept once")
            << "addtags"
            << "acf"
            << "b:1:1:1,2::12 a:10:0:0.083,2,4,8,16:AB+:3 "
               "c:2:0:1:AB:1 d:9:0:1::5 e:0:0:1::7 "
               "f:3:0:1:AB:9 history 8, links 7";
        QTest::newRow("remove tag A") << "removeA"
                                      << "ac"
                                      << "b:1:1:1,2::12 a:10:0:0.083,2,4,8,16:B+:3 c:2:0:1::1 d:9:0:1::5 "
                                         "e:0:0:1::7 f:3:0:1::9 history 8, links 2";
        QTest::newRow("delete: history and links go") << "delete"
                                                      << "ac"
                                                      << "b:1:1:1,2::12 d:9:0:1::5 e:0:0:1::7 f:3:0:1::9 "
                                                         "history 0, links 0";
        QTest::newRow("renumber a filtered list with the numbers it holds")
            << "renumber"
            << "fab"
            << "b:1:1:1,2::12 a:10:0:0.083,2,4,8,16:AB+:9 c:2:0:1:A:1 d:9:0:1::5 e:0:0:1::7 "
               "f:3:0:1::3 history 8, links 4";
        QTest::newRow("renumber the whole set from 1")
            << "renumber"
            << "fabcde"
            << "b:1:1:1,2::3 a:10:0:0.083,2,4,8,16:AB+:2 c:2:0:1:A:4 d:9:0:1::5 e:0:0:1::6 "
               "f:3:0:1::1 history 8, links 4";
    }
    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, ticked);
        QFETCH(QString, expected);
        const QList<qint64> ids = m_f.cards(ticked);
        const auto run = [&](const TickedCards::Progress &p) {
            if (operation == QLatin1String("disable"))
                return TickedCards::setDisabled(ids, true, p);
            if (operation == QLatin1String("enable"))
                return TickedCards::setDisabled(ids, false, p);
            if (operation == QLatin1String("box"))
                return TickedCards::setBox(ids, 0, SerialDate::now(), p);
            if (operation == QLatin1String("delays"))
                return TickedCards::setTestDelays(ids, QStringLiteral("1,3,5"), p);
            if (operation == QLatin1String("addtags"))
                return TickedCards::addTags(ids, {m_f.tagA, m_f.tagB}, m_f.set, p);
            if (operation == QLatin1String("removeA"))
                return TickedCards::removeTags(ids, {m_f.tagA}, p);
            if (operation == QLatin1String("delete"))
                return TickedCards::deleteCards(ids, m_f.set, p);
            return TickedCards::renumber(ids, m_f.set, p);
        };
        const QString before = dump();

        // Cancelled after the first card: nothing is kept.
        QCOMPARE(run([](int done) { return done < 1; }), TickedCards::Cancelled);
        QCOMPARE(dump(), before);

        // A statement that fails at the second card (an overflow: not a refused row, which the
        // database layer skips): nothing is kept either.
        const qint64 second = ids.at(1);
        for (const QString &trigger :
             {QStringLiteral("BEFORE UPDATE ON flashcard WHEN OLD.id=%1"),
              QStringLiteral("BEFORE DELETE ON flashcard WHEN OLD.id=%1"),
              QStringLiteral("BEFORE INSERT ON labelflashcard WHEN NEW.flashcardid=%1"),
              QStringLiteral("BEFORE DELETE ON labelflashcard WHEN OLD.flashcardid=%1")}) {
            static int n = 0;
            Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse%1 ").arg(++n) + trigger.arg(second) +
                           QStringLiteral(" BEGIN SELECT abs(-9223372036854775807 - 1); END"));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, run({}));
        QCOMPARE(dump(), before);
        QSqlQuery q =
            Database::query(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='trigger'"));
        QStringList triggers;
        while (q.next())
            triggers << q.value(0).toString();
        for (const QString &t : triggers)
            Database::exec(QStringLiteral("DROP TRIGGER temp.") + t);

        QCOMPARE(run({}), TickedCards::Done);
        QCOMPARE(dump(), expected);
    }

    void manyTags()
    {
        // More tags than the old table of 20 held: every one is linked.
        QList<qint64> tags;
        for (int i = 0; i < 25; ++i)
            tags << Database::insert(QStringLiteral("INSERT INTO label(libraryid,labelname) VALUES(?,?)"),
                                     {m_f.set, QStringLiteral("t%1").arg(i)});
        QCOMPARE(TickedCards::addTags(m_f.cards(QStringLiteral("de")), tags, m_f.set), TickedCards::Done);
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT count(*) FROM labelflashcard WHERE flashcardid IN (?,?)"),
                             {m_f.ids.value("d"), m_f.ids.value("e")})
                .toInt(),
            50);
    }

    void renumberFilteredList()
    {
        // The list shows b (12) and d (5) (a filter), sorted so that b stands first: they swap
        // numbers, and the cards left out keep theirs.
        QCOMPARE(TickedCards::renumber(m_f.cards(QStringLiteral("bd")), m_f.set), TickedCards::Done);
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT id FROM flashcard WHERE libraryid=? ORDER BY flashcardnumber"), {m_f.set});
        QString order;
        while (q.next())
            order += m_f.letter(q.value(0).toLongLong());
        QCOMPARE(order, QStringLiteral("cabefd"));
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT count(DISTINCT flashcardnumber) FROM flashcard WHERE "
                                            "libraryid=?"),
                             {m_f.set})
                .toInt(),
            6);
    }

    void moveAndCopyWithFiles()
    {
        QVERIFY(MediaStore::makeSetFolders(m_f.set));
        for (const QString &l : {QStringLiteral("a"), QStringLiteral("c")}) {
            const QString name = QStringLiteral("pic") + l + QStringLiteral(".png");
            Database::exec(QStringLiteral("UPDATE flashcard SET qnImage=? WHERE id=?"),
                           {name, m_f.ids.value(l)});
            QFile f(MediaStore::filePath(m_f.set, MediaStore::Image, name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("png");
        }
        const QString source = MediaStore::filePath(m_f.set, MediaStore::Image, QStringLiteral("pica.png"));
        const QString target =
            MediaStore::filePath(m_f.otherSet, MediaStore::Image, QStringLiteral("pica.png"));
        const QString before = dump();
        int moved = -1;
        // A cancel after the second card: both cards stay, no copy and no file in the other set.
        QCOMPARE(TickedCards::moveOrCopy(m_f.cards(QStringLiteral("ac")), m_f.otherSet, m_f.user, true,
                                         &moved, [](int done) { return done < 2; }),
                 TickedCards::Cancelled);
        QCOMPARE(dump(), before);
        QVERIFY(QFile::exists(source));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"),
                                  {m_f.otherSet})
                     .toInt(),
                 1);

        QCOMPARE(
            TickedCards::moveOrCopy(m_f.cards(QStringLiteral("ac")), m_f.otherSet, m_f.user, true, &moved),
            TickedCards::Done);
        QCOMPARE(moved, 2);
        QVERIFY(!QFile::exists(source));
        QVERIFY(QFile::exists(target));
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {m_f.set})
                .toInt(),
            4);
        // A copy goes to box 0, dated 1 January 1990, and leaves the card where it was.
        QCOMPARE(
            TickedCards::moveOrCopy(m_f.cards(QStringLiteral("d")), m_f.otherSet, m_f.user, false, &moved),
            TickedCards::Done);
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT boxnumber, lastaskdate FROM flashcard WHERE libraryid=? AND title='delta'"),
            {m_f.otherSet});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toDouble(), SerialDate::fromDate(QDate(1990, 1, 1)));
    }

    // Deleting many answers: when they are most of the table its indexes are built anew, which
    // must keep every other card's answers (unticked cards of the set, cards of another set) and
    // leave the indexes as they were, also after a cancel or a failure half-way.
    void deleteManyAnswers_data()
    {
        QTest::addColumn<int>("ticked");   // answers of each ticked card
        QTest::addColumn<int>("others");   // answers of b and of the other set's card
        QTest::addColumn<bool>("reading"); // a statement reading while the delete runs
        QTest::newRow("most of the table") << 10000 << 150 << false;
        QTest::newRow("most, a statement reading") << 10000 << 150 << true;
        QTest::newRow("less than half") << 10000 << 20000 << false;
    }
    void deleteManyAnswers()
    {
        QFETCH(int, ticked);
        QFETCH(int, others);
        QFETCH(bool, reading);
        const auto addAnswers = [](qint64 card, int setId, int n) {
            Database::exec(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                               "INSERT INTO flashcardhistory(flashcardid,boxnumber,askdate,answer,libraryid) "
                               "SELECT ?, 1 + i % 9, 44000 + i / 10.0, i % 3, ? FROM n"),
                {n, card, setId});
        };
        Database::transact([&] {
            for (const QString &l : {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")})
                addAnswers(m_f.ids.value(l), m_f.set, ticked);
            addAnswers(m_f.ids.value("b"), m_f.set, others);
            addAnswers(m_f.ids.value("x"), m_f.otherSet, others);
        });
        const auto indexes = [] {
            QStringList list;
            QSqlQuery q = Database::query(QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master "
                                                         "WHERE type='index' AND tbl_name='flashcardhistory' "
                                                         "ORDER BY name"));
            while (q.next())
                list << q.value(0).toString();
            return list;
        };
        // Answers per card as "letter:count", and a sum over the columns each index holds.
        const auto answers = [&] {
            QStringList list;
            QSqlQuery q = Database::query(QStringLiteral(
                "SELECT flashcardid, count(*), sum(askdate * boxnumber + answer + libraryid) FROM "
                "flashcardhistory GROUP BY flashcardid ORDER BY flashcardid"));
            while (q.next())
                list << QStringLiteral("%1:%2:%3")
                            .arg(m_f.letter(q.value(0).toLongLong()))
                            .arg(q.value(1).toInt())
                            .arg(q.value(2).toDouble(), 0, 'f', 1);
            return list.join(QLatin1Char(' '));
        };
        const QStringList indexesBefore = indexes();
        QCOMPARE(indexesBefore.size(), 3);
        const QString before = answers();
        const QString dumped = dump();
        const QList<qint64> ids = m_f.cards(QStringLiteral("acd"));

        QCOMPARE(TickedCards::deleteCards(ids, m_f.set, [](int) { return false; }), TickedCards::Cancelled);
        QCOMPARE(answers(), before);
        QCOMPARE(indexes(), indexesBefore);

        Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON flashcard WHEN OLD.id=%1 "
                                      "BEGIN SELECT abs(-9223372036854775807 - 1); END")
                           .arg(m_f.ids.value("d")));
        QVERIFY_THROWS_EXCEPTION(DbError, TickedCards::deleteCards(ids, m_f.set));
        Database::exec(QStringLiteral("DROP TRIGGER temp.refuse"));
        QCOMPARE(answers(), before);
        QCOMPARE(indexes(), indexesBefore);
        QCOMPARE(dump(), dumped);

        {
            // An index cannot be dropped under a reading statement: the answers go one by one.
            QSqlQuery reader = Database::query(QStringLiteral("SELECT id FROM label"));
            QVERIFY(reader.next());
            if (!reading)
                reader.finish();
            QCOMPARE(TickedCards::deleteCards(ids, m_f.set), TickedCards::Done);
        }
        QStringList kept = before.split(QLatin1Char(' '));
        kept.removeIf([](const QString &row) { return QStringLiteral("acd").contains(row.at(0)); });
        QCOMPARE(answers(), kept.join(QLatin1Char(' ')));
        QCOMPARE(indexes(), indexesBefore);
        // The indexes are whole again: a card's answers are found through its index.
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory INDEXED BY "
                                                 "idx_history_card WHERE flashcardid=?"),
                                  {m_f.ids.value("b")})
                     .toInt(),
                 others);
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcardhistory INDEXED BY "
                                                 "idx_history_library_date WHERE libraryid=? AND askdate>0"),
                                  {m_f.otherSet})
                     .toInt(),
                 others);
        QCOMPARE(Database::scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Cards that share a file: a move that fails at the rows puts back the file of the same name
    // that the other set had; one that succeeds leaves the moved file and nothing beside it.
    void moveSharedFile()
    {
        QVERIFY(MediaStore::makeSetFolders(m_f.set));
        QVERIFY(MediaStore::makeSetFolders(m_f.otherSet));
        Database::exec(QStringLiteral("UPDATE flashcard SET qnImage='shared.png' WHERE id IN (?,?)"),
                       {m_f.ids.value("a"), m_f.ids.value("c")});
        const QString source = MediaStore::filePath(m_f.set, MediaStore::Image, QStringLiteral("shared.png"));
        const QString target =
            MediaStore::filePath(m_f.otherSet, MediaStore::Image, QStringLiteral("shared.png"));
        for (const auto &[path, bytes] :
             {std::pair{source, QByteArray("moved")}, std::pair{target, QByteArray("theirs")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QString before = dump();
        const auto readBytes = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const auto folder = [&](int setId) {
            return QDir(MediaStore::folderPath(setId, MediaStore::Image)).entryList(QDir::Files, QDir::Name);
        };
        const QStringList otherBefore = folder(m_f.otherSet);
        const auto unchanged = [&] {
            QCOMPARE(dump(), before);
            QCOMPARE(readBytes(target), QByteArray("theirs"));
            QCOMPARE(folder(m_f.otherSet), otherBefore);
            QCOMPARE(readBytes(source), QByteArray("moved"));
        };
        int moved = -1;
        // Cancelled once both cards' files are in place.
        QCOMPARE(TickedCards::moveOrCopy(m_f.cards(QStringLiteral("ac")), m_f.otherSet, m_f.user, true,
                                         &moved, [](int done) { return done < 2; }),
                 TickedCards::Cancelled);
        unchanged();
        // A row that cannot be written.
        Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON labelflashcard "
                                      "BEGIN SELECT abs(-9223372036854775807 - 1); END"));
        QVERIFY_THROWS_EXCEPTION(DbError, TickedCards::moveOrCopy(m_f.cards(QStringLiteral("ac")),
                                                                  m_f.otherSet, m_f.user, true, &moved));
        Database::exec(QStringLiteral("DROP TRIGGER temp.refuse"));
        unchanged();

        QCOMPARE(
            TickedCards::moveOrCopy(m_f.cards(QStringLiteral("ac")), m_f.otherSet, m_f.user, true, &moved),
            TickedCards::Done);
        QCOMPARE(moved, 2);
        QCOMPARE(readBytes(target), QByteArray("moved"));
        QCOMPARE(folder(m_f.otherSet), otherBefore);
        QVERIFY(!QFile::exists(source));
    }

    void deleteKeepsFilesUntilStored()
    {
        QVERIFY(MediaStore::makeSetFolders(m_f.set));
        Database::exec(QStringLiteral("UPDATE flashcard SET QnAudio='s.mp3' WHERE id=?"),
                       {m_f.ids.value("a")});
        const QString file = MediaStore::filePath(m_f.set, MediaStore::Audio, QStringLiteral("s.mp3"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(
            TickedCards::deleteCards(m_f.cards(QStringLiteral("ac")), m_f.set, [](int d) { return d < 2; }),
            TickedCards::Cancelled);
        QVERIFY(QFile::exists(file));
        QCOMPARE(TickedCards::deleteCards(m_f.cards(QStringLiteral("ac")), m_f.set), TickedCards::Done);
        QVERIFY(!QFile::exists(file));
    }

    void deleteMedia_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("typeBefore");
        QTest::addColumn<int>("typeAfter");
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("image of text and image") << 0 << int(TickedMedia::Image) << 5 << 1 << true;
        QTest::newRow("image alone: text") << 0 << int(TickedMedia::Image) << 4 << 1 << true;
        QTest::newRow("image with picture test") << 0 << int(TickedMedia::Image) << 12 << 8 << true;
        QTest::newRow("video of side B") << 1 << int(TickedMedia::Video) << 2 << 1 << true;
        QTest::newRow("audio keeps the bits") << 0 << int(TickedMedia::Audio) << 5 << 5 << true;
        QTest::newRow("audio, stored 0") << 1 << int(TickedMedia::Audio) << 0 << 1 << true;
        QTest::newRow("file already missing") << 0 << int(TickedMedia::Image) << 5 << 1 << false;
    }
    void deleteMedia()
    {
        QFETCH(int, side);
        QFETCH(int, kind);
        QFETCH(int, typeBefore);
        QFETCH(int, typeAfter);
        QFETCH(bool, fileThere);
        const char *const columns[2][3] = {{"qnImage", "QnAudio", "QnVideo"},
                                           {"ansImage", "AnsAudio", "AnsVideo"}};
        const QString column = QLatin1String(columns[side][kind]);
        const QString type = side == 0 ? QStringLiteral("qntype") : QStringLiteral("anstype");
        const MediaStore::Folder folder = kind == TickedMedia::Image   ? MediaStore::Image
                                          : kind == TickedMedia::Audio ? MediaStore::Audio
                                                                       : MediaStore::Video;
        QVERIFY(MediaStore::makeSetFolders(m_f.set));
        // a and c carry the media; c's file cannot be removed; b lacks it.
        for (const QString &l : {QStringLiteral("a"), QStringLiteral("c")}) {
            const QString name = QStringLiteral("m") + l + QStringLiteral(".bin");
            Database::exec(QStringLiteral("UPDATE flashcard SET %1=?, %2=? WHERE id=?").arg(column, type),
                           {name, typeBefore, m_f.ids.value(l)});
            QFile f(MediaStore::filePath(m_f.set, folder, name));
            if (fileThere || l == QLatin1String("c")) {
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.close();
            }
        }
        const QString blocked = MediaStore::filePath(m_f.set, folder, QStringLiteral("mc.bin"));
        QVERIFY(QDir().mkpath(blocked + QStringLiteral(".removing/in the way")));

        TickedMedia::Result result;
        QCOMPARE(TickedMedia::deleteMedia(m_f.cards(QStringLiteral("abc")), m_f.set, side,
                                          TickedMedia::Kind(kind), &result),
                 TickedCards::Done);
        QCOMPARE(result.changed, 1);
        QCOMPARE(result.failed, 1);
        const auto row = [&](const QString &l) {
            QSqlQuery q =
                Database::query(QStringLiteral("SELECT %1, %2 FROM flashcard WHERE id=?").arg(column, type),
                                {m_f.ids.value(l)});
            q.next();
            return q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        };
        QCOMPARE(row(QStringLiteral("a")), QStringLiteral(":%1").arg(typeAfter));
        QVERIFY(!QFile::exists(MediaStore::filePath(m_f.set, folder, QStringLiteral("ma.bin"))));
        QCOMPARE(row(QStringLiteral("c")), QStringLiteral("mc.bin:%1").arg(typeBefore));
        QVERIFY(QFileInfo(blocked).isFile());

        // A file an unticked card still names (in other capitals) stays, and comes back whole.
        if (!fileThere)
            return;
        const QString shared = MediaStore::filePath(m_f.set, folder, QStringLiteral("shared.bin"));
        QFile f(shared);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
        f.close();
        Database::exec(QStringLiteral("UPDATE flashcard SET %1=? WHERE id=?").arg(column),
                       {QStringLiteral("shared.bin"), m_f.ids.value("d")});
        Database::exec(QStringLiteral("UPDATE flashcard SET %1=? WHERE id=?").arg(column),
                       {QStringLiteral("SHARED.bin"), m_f.ids.value("e")});
        QCOMPARE(TickedMedia::deleteMedia(m_f.cards(QStringLiteral("d")), m_f.set, side,
                                          TickedMedia::Kind(kind), &result),
                 TickedCards::Done);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        f.close();
        QCOMPARE(TickedMedia::deleteMedia(m_f.cards(QStringLiteral("e")), m_f.set, side,
                                          TickedMedia::Kind(kind), &result),
                 TickedCards::Done);
        QVERIFY(!QFile::exists(shared));
    }

    void deleteMediaCancelled()
    {
        QVERIFY(MediaStore::makeSetFolders(m_f.set));
        Database::exec(QStringLiteral("UPDATE flashcard SET qnImage='p.png', qntype=5 WHERE id=?"),
                       {m_f.ids.value("a")});
        const QString file = MediaStore::filePath(m_f.set, MediaStore::Image, QStringLiteral("p.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(TickedMedia::deleteMedia(m_f.cards(QStringLiteral("ab")), m_f.set, 0, TickedMedia::Image,
                                          nullptr, [](int d) { return d < 2; }),
                 TickedCards::Cancelled);
        QVERIFY(QFile::exists(file));
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT qnImage FROM flashcard WHERE id=?"), {m_f.ids.value("a")})
                .toString(),
            QStringLiteral("p.png"));
    }

    void insertSpeech()
    {
        FakeWaveSpeech speech;
        SetSpeechProgramPath(speech.path());
        // a: text, no audio; c: audio already; d: empty text.
        Database::exec(QStringLiteral("UPDATE flashcard SET QnAudio='had.mp3' WHERE id=?"),
                       {m_f.ids.value("c")});
        Database::exec(QStringLiteral("UPDATE flashcard SET qnrtext='' WHERE id=?"), {m_f.ids.value("d")});
        TickedMedia::Result result;
        QCOMPARE(TickedMedia::insertSpeech(m_f.cards(QStringLiteral("acd")), m_f.set, 0, &result),
                 TickedCards::Done);
        QCOMPARE(result.changed, 1);
        QCOMPARE(speech.starts(), 1);
        QVERIFY(speech.texts().contains(QStringLiteral("Bravo")));
        const QString guid =
            Database::scalar(QStringLiteral("SELECT guid FROM flashcard WHERE id=?"), {m_f.ids.value("a")})
                .toString();
        const QString name = QStringLiteral("qnaudio") + guid + QStringLiteral(".mp3");
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT QnAudio FROM flashcard WHERE id=?"), {m_f.ids.value("a")})
                .toString(),
            name);
        QFile mp3(MediaStore::filePath(m_f.set, MediaStore::Audio, name));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        const QByteArray head = mp3.read(4);
        QCOMPARE(quint8(head.at(0)), quint8(0xFF)); // an MPEG audio frame header
        QCOMPARE(quint8(head.at(1)) & 0xE0, 0xE0);
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT QnAudio FROM flashcard WHERE id=?"), {m_f.ids.value("c")})
                .toString(),
            QStringLiteral("had.mp3"));

        // A speech program that renders nothing attaches nothing.
        speech.setFailing(true);
        result = {};
        QCOMPARE(TickedMedia::insertSpeech(m_f.cards(QStringLiteral("e")), m_f.set, 0, &result),
                 TickedCards::Done);
        QCOMPARE(result.changed, 0);
        QCOMPARE(result.failed, 1);
        QVERIFY(
            Database::scalar(QStringLiteral("SELECT QnAudio FROM flashcard WHERE id=?"), {m_f.ids.value("e")})
                .toString()
                .isEmpty());
        QVERIFY(QDir(MediaStore::folderPath(m_f.set, MediaStore::Audio))
                    .entryList({QStringLiteral("*.speech")}, QDir::Files)
                    .isEmpty());
        SetSpeechProgramPath(QString());
    }

    void insertSpeechCancelledWhileRendering()
    {
        // A rendering of ten minutes, cancelled once it has begun: the cancel is seen while it
        // runs (one seen only after it would outlast the suite's limit for the test).
        FakeWaveSpeech speech;
        speech.setRenderTime(6000);
        SetSpeechProgramPath(speech.path());
        TickedMedia::Result result;
        QCOMPARE(TickedMedia::insertSpeech(m_f.cards(QStringLiteral("ae")), m_f.set, 0, &result,
                                           [&](int) { return !IsSpeechRunning() || speech.starts() < 1; }),
                 TickedCards::Cancelled);
        QCOMPARE(speech.starts(), 1);
        QVERIFY(!IsSpeechRunning());
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE QnAudio<>''")).toInt(),
                 0);
        QVERIFY(QDir(MediaStore::folderPath(m_f.set, MediaStore::Audio)).entryList(QDir::Files).isEmpty());
        SetSpeechProgramPath(QString());
    }

    void upAndDown_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("moves"); // U up, D down
        QTest::addColumn<QString>("rows");  // display order after the moves
        // By number: c(1) a(3) d(5) e(7) f(9) b(12).
        QTest::newRow("a run moves up as a block") << false << "de"
                                                   << "U"
                                                   << "cdeafb";
        QTest::newRow("twice, then stays at the top") << false << "de"
                                                      << "UUU"
                                                      << "decafb";
        QTest::newRow("run at the bottom stays") << false << "fb"
                                                 << "D"
                                                 << "cadefb";
        QTest::newRow("two apart") << false << "af"
                                   << "U"
                                   << "acdfeb";
        QTest::newRow("descending") << true << "d"
                                    << "D"
                                    << "bfeadc";
    }
    void upAndDown()
    {
        QFETCH(bool, descending);
        QFETCH(QString, ticked);
        QFETCH(QString, moves);
        QFETCH(QString, rows);
        FrmChart *w = openList();
        w->LstFlashCard_ColumnClick(ReportList::Number);
        if (descending)
            w->LstFlashCard_ColumnClick(ReportList::Number);
        QVERIFY(w->CmdUp->isVisibleTo(w) && w->CmdDown->isVisibleTo(w));
        tick(w, ticked);
        for (QChar m : moves) {
            if (m == QLatin1Char('U'))
                w->CmdUp_Click();
            else
                w->CmdDown_Click();
        }
        QString order;
        for (const ReportRow &r : w->list()->rows())
            order += m_f.letter(r.id);
        QCOMPARE(order, rows);
        QCOMPARE(w->list()->tickedCount(), ticked.size());
        // The stored numbers follow the list: 1 to 6 from the top, or from the bottom.
        for (int r = 0; r < 6; ++r)
            QCOMPARE(w->list()->row(r).number, descending ? 6 - r : r + 1);
        QCOMPARE(w->list()->marker(ReportList::Number),
                 descending ? QStringLiteral(">") : QStringLiteral("<"));
    }

    // Moving ticked rows in a list narrowed by a tag, and Reset # there: the listed cards share
    // out their own numbers, and no card the list leaves out moves.
    void filteredListKeepsOthers()
    {
        FrmChart *w = openList();
        w->SelectedLabels = QString::number(m_f.tagA);
        w->LoadFlashCard(QStringLiteral(" order by flashcardnumber "));
        w->LstFlashCard_ColumnClick(ReportList::Number);
        const auto shown = [&] {
            QString order;
            for (const ReportRow &r : w->list()->rows())
                order += m_f.letter(r.id) + QString::number(r.number);
            return order;
        };
        QCOMPARE(shown(), QStringLiteral("c1a3"));
        tick(w, QStringLiteral("a"));
        w->CmdUp_Click();
        QCOMPARE(shown(), QStringLiteral("a1c3"));

        w->LstFlashCard_ColumnClick(ReportList::Title); // Bravo, Charlie
        w->MnuResetNumber_Click();
        QCOMPARE(shown(), QStringLiteral("a1c3"));
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT id, flashcardnumber FROM flashcard WHERE libraryid=? ORDER BY flashcardnumber"),
            {m_f.set});
        QString all;
        while (q.next())
            all += m_f.letter(q.value(0).toLongLong()) + q.value(1).toString();
        QCOMPARE(all, QStringLiteral("a1c3d5e7f9b12"));
    }

    void menuFlows()
    {
        useShippedLanguage(QStringLiteral("en"));
        FrmChart *w = openList();
        // Nothing ticked: said, nothing asked.
        Prompt::clear();
        w->MnuDisable_Click();
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().constFirst().text.contains(QStringLiteral("nothing")));

        // Set box: answers out of range or no number change nothing; 2.5 goes to box 2.
        tick(w, QStringLiteral("ab"));
        for (const QString &answer :
             {QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("x"), QString()}) {
            Prompt::clear();
            Prompt::queueAnswers({answer});
            w->MnuSetBox_Click();
            QCOMPARE(Prompt::asked().size(), 1);
        }
        QCOMPARE(Database::scalar(QStringLiteral("SELECT boxnumber FROM flashcard WHERE id=?"),
                                  {m_f.ids.value("a")})
                     .toInt(),
                 10);
        Prompt::clear();
        Prompt::queueAnswers({QStringLiteral("2.5"), 6, 1});
        w->MnuSetBox_Click();
        QCOMPARE(Prompt::asked().size(), 3);
        QVERIFY(Prompt::asked().at(1).text.contains(QStringLiteral("box 2")));
        QSqlQuery q = Database::query(
            QStringLiteral("SELECT boxnumber, disabled, typeof(nextaskdate) FROM flashcard WHERE id=?"),
            {m_f.ids.value("b")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toString(), QStringLiteral("real")); // a number, never date text
        QCOMPARE(w->list()->cellText(rowOf(w, QStringLiteral("b")), ReportList::Box), QStringLiteral("2"));
        QCOMPARE(w->list()->tickedCount(), 2);

        // Test delays through the delay dialog.
        coreHooks().showTestDelays = [w](const QString &list, QWidget *parent) {
            return list == QLatin1String("Day{0.083,2,4,8,16,32}") && parent == w
                       ? QStringLiteral("0.083,2,4,8,16,32")
                       : QString();
        };
        Prompt::clear();
        Prompt::queueAnswers({6, 1});
        w->MnuTestDelay_Click();
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT testmod FROM flashcard WHERE id=?"), {m_f.ids.value("a")})
                .toString(),
            QStringLiteral("Day{0.083,2,4,8,16,32}"));
        QCOMPARE(w->list()->cellText(rowOf(w, QStringLiteral("a")), ReportList::Delays),
                 QStringLiteral("0.083,2,4,8,16,32"));

        // Move into the open set itself: said, nothing moved.
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &question) -> QVariant {
            if (question.kind == Prompt::Modal)
                return QVariantMap{{QStringLiteral("user"), m_f.user},
                                   {QStringLiteral("set"), m_f.set},
                                   {QStringLiteral("move"), true}};
            return 6;
        });
        w->MnuMove_Click();
        QVERIFY(Prompt::asked().constLast().text.contains(QStringLiteral("already")));
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {m_f.set})
                .toInt(),
            6);

        // Move to the other set: the moved rows leave the list, the ticks of the rest stay.
        Prompt::setAnswerer([&](const Prompt::Question &question) -> QVariant {
            if (question.kind == Prompt::Modal)
                return QVariantMap{{QStringLiteral("user"), m_f.user},
                                   {QStringLiteral("set"), m_f.otherSet},
                                   {QStringLiteral("move"), true}};
            return 6;
        });
        w->list()->setTicked(rowOf(w, QStringLiteral("b")), false);
        w->MnuMove_Click();
        QCOMPARE(w->list()->rowCount(), 5);
        QCOMPARE(w->list()->tickedCount(), 0);

        // The list and the exports get the ticked ids; "List" stays off without its window.
        tick(w, QStringLiteral("cd"));
        w->showOptions(QPoint(0, 0));
        QVERIFY(!w->MnuList->isEnabled());
        w->MnuOption->hide();
        QStringList opened;
        FrmChart::cardListOpener() = [&](const QString &key, const QString &, const QString &ids) {
            opened << key + QLatin1Char('|') + ids;
            return true;
        };
        w->showOptions(QPoint(0, 0));
        QVERIFY(w->MnuList->isEnabled());
        w->MnuOption->hide();
        w->MnuList_Click();
        QCOMPARE(
            opened,
            QStringList{QStringLiteral("*List|(%1,%2)").arg(m_f.ids.value("c")).arg(m_f.ids.value("d"))});
        Prompt::setAnswerer(
            [](const Prompt::Question &) { return QVariant(); }); // the audio export cancelled
        w->MnuMp3_Click();
        QVERIFY(w->ExportCardIds.isEmpty());

        // Delete: the rows go, the count says so.
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(6); });
        w->MnuDelete_Click();
        QCOMPARE(w->list()->rowCount(), 3);
        QCOMPARE(w->LblSelected->text(), QStringLiteral("0 ticked"));
    }

    // The Option button's menu opens at the button, flush with its leading edge, also when it is
    // pressed from the keyboard with the pointer far away.
    void optionMenuOpensAtItsButton()
    {
        FrmChart *w = openList();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCursor::setPos(w->mapToGlobal(QPoint(w->width() - 5, 5)));
        w->CmdAction->setFocus();
        QTest::keyClick(w->CmdAction, Qt::Key_Space);
        QTRY_VERIFY(w->MnuOption->isVisible());
        const QRect shown = w->MnuOption->geometry();
        w->MnuOption->hide();
        QCOMPARE(shown.left(), w->CmdAction->mapToGlobal(QPoint(0, 0)).x());
        QVERIFY(shown.bottom() >= w->CmdAction->mapToGlobal(QPoint(0, 0)).y());
    }

    void menuTagsNumbersMedia()
    {
        useShippedLanguage(QStringLiteral("en"));
        FrmChart *w = openList();
        const auto tagsOf = [&](const QString &l) {
            return Database::scalar(
                       QStringLiteral("SELECT group_concat(labelid) FROM (SELECT DISTINCT labelid FROM "
                                      "labelflashcard WHERE flashcardid=? ORDER BY labelid)"),
                       {m_f.ids.value(l)})
                .toString();
        };
        // Tags added and removed; the list reloads and keeps its ticks.
        tick(w, QStringLiteral("ac"));
        SetLabelChooser([&](const QString &, int, QWidget *) {
            return std::optional<QString>(QString::number(m_f.tagB));
        });
        w->MnuAddLabel_Click();
        QCOMPARE(tagsOf(QStringLiteral("c")), QStringLiteral("%1,%2").arg(m_f.tagA).arg(m_f.tagB));
        QCOMPARE(w->list()->cellText(rowOf(w, QStringLiteral("c")), ReportList::Label),
                 QStringLiteral("A|B"));
        QCOMPARE(w->list()->tickedCount(), 2);
        w->MnuRemoveLabel_Click();
        QCOMPARE(tagsOf(QStringLiteral("a")), QString::number(m_f.tagA));
        QCOMPARE(tagsOf(QStringLiteral("c")), QString::number(m_f.tagA));

        // Reset # numbers the rows as listed, here by title.
        w->LstFlashCard_ColumnClick(ReportList::Title);
        w->MnuResetNumber_Click();
        for (int r = 0; r < w->list()->rowCount(); ++r)
            QCOMPARE(w->list()->row(r).number, r + 1);
        QCOMPARE(w->list()->tickedCount(), 2);

        // Media: the question names the kind and side; a file that stays is reported.
        QVERIFY(MediaStore::makeSetFolders(m_f.set));
        Database::exec(QStringLiteral("UPDATE flashcard SET ansImage='i.png', anstype=5 WHERE id=?"),
                       {m_f.ids.value("a")});
        const QString file = MediaStore::filePath(m_f.set, MediaStore::Image, QStringLiteral("i.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Prompt::clear();
        w->DeleteMedia(1, TickedMedia::Image);
        QVERIFY(Prompt::asked().constFirst().text.contains(QStringLiteral("image")));
        QVERIFY(Prompt::asked().constFirst().text.contains(QStringLiteral("side B")));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT anstype FROM flashcard WHERE id=?"), {m_f.ids.value("a")})
                .toInt(),
            1);

        FakeWaveSpeech speech;
        speech.setFailing(true);
        SetSpeechProgramPath(speech.path());
        Prompt::clear();
        w->InsertSpeech(0);
        QCOMPARE(Prompt::asked().size(), 2);
        QVERIFY(Prompt::asked().constLast().text.contains(QStringLiteral("left as they were")));
        QVERIFY(w->LblPrompt->text().isEmpty());
        SetSpeechProgramPath(QString());
    }

    // The numbers the list's questions and messages carry are written as the interface language
    // writes them, as the chart's box names beside them are.
    void numbersInTheInterfaceDigits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("left");
        QTest::newRow("English") << "en"
                                 << "3"
                                 << "2";
        QTest::newRow("Persian") << "fa"
                                 << "۳"
                                 << "۲";
    }
    void numbersInTheInterfaceDigits()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        QFETCH(QString, left);
        useShippedLanguage(language);
        FrmChart *w = openList();
        tick(w, QStringLiteral("ab"));
        Prompt::clear();
        // The box's number is typed as the interface writes it.
        Prompt::queueAnswers({box, 7});
        w->MnuSetBox_Click();
        QCOMPARE(Prompt::asked().size(), 2);
        const QString question = Prompt::asked().at(1).text;
        QCOMPARE(question, GetLangText(QStringLiteral("%43%")) + box + GetLangText(QStringLiteral("%13%")));

        FakeWaveSpeech speech;
        speech.setFailing(true);
        SetSpeechProgramPath(speech.path());
        Prompt::clear();
        w->InsertSpeech(0);
        SetSpeechProgramPath(QString());
        QCOMPARE(Prompt::asked().size(), 2);
        QCOMPARE(Prompt::asked().constLast().text, GetLangText(QStringLiteral("reportmedialeft")) + left);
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
        FrmChart *w = openList();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        tick(w, QStringLiteral("ac"));
        w->LstFlashCard_ColumnClick(ReportList::Number);
        // The menu entries and buttons speak the interface language.
        QVERIFY(w->findChild<QAction *>(QStringLiteral("MnuDeleteImageB")));
        QCOMPARE(w->MnuDelete->text().contains(QStringLiteral("Delete")), language == QLatin1String("en"));
        QCOMPARE(w->CmdCheckAll->text().contains(QStringLiteral("Mark")), language == QLatin1String("en"));
        // Every button, a picture or a symbol alone included, has a name for assistive technology.
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (!b->isVisibleTo(w))
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(b->objectName()));
        }
        QCOMPARE(w->CmdUp->accessibleName(), w->CmdUp->toolTip());
        const QSize full = w->size();
        for (const QSize size : {full, w->minimumSize()}) {
            w->resize(size);
            QCoreApplication::processEvents();
            for (QWidget *c :
                 {static_cast<QWidget *>(w->CmdCheckSelected), static_cast<QWidget *>(w->CmdCheckAll),
                  static_cast<QWidget *>(w->CmdAction), static_cast<QWidget *>(w->CmdDown)})
                QVERIFY2(w->Picture4->rect().contains(c->geometry()), qPrintable(c->objectName()));
            shot(*w, QStringLiteral("reportlist-%1-%2").arg(language, size == full ? "full" : "small"));
        }
    }
};

QTEST_MAIN(TstReportList)
#include "tst_reportlist.moc"
