#include "cards/cardselection.h"
#include "core/appstate.h"
#include "core/database.h"
#include "library/ctlesson.h"
#include "library/frmgroup.h"
#include "library/frmlabel.h"
#include "platform/widgets/prompt.h"
#include "support/testdatafolder.h"
#include "support_groups.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace GroupTest;

namespace {
struct Fixture
{
    TestDataFolder folder;
    int set = 0;
    int otherSet = 0;
    int verbs = 0, nouns = 0, adj = 0, foreign = 0;
    Fixture()
    {
        otherSet = folder.addUserAndSet(QStringLiteral("other"), QStringLiteral("Other"));
        set = folder.addUserAndSet();
        loadGroupTexts();
        verbs = addTag(set, QStringLiteral("verbs"));
        nouns = addTag(set, QStringLiteral("nouns"));
        adj = addTag(set, QStringLiteral("adj"));
        foreign = addTag(otherSet, QStringLiteral("x"));
    }
    QString ids(std::initializer_list<int> list) const
    {
        QStringList t;
        for (int id : list)
            t << QString::number(id);
        return t.join(QLatin1Char(','));
    }
};

QStringList ticked(const FrmLabel &w)
{
    QStringList names;
    for (int i = 0; i < w.LstLabel->count(); ++i) {
        if (w.LstLabel->item(i)->checkState() == Qt::Checked)
            names << w.LstLabel->item(i)->text();
    }
    return names;
}

QStringList names(const FrmLabel &w)
{
    QStringList n;
    for (int i = 0; i < w.LstLabel->count(); ++i)
        n << w.LstLabel->item(i)->text();
    return n;
}

void select(FrmLabel &w, const QString &name)
{
    for (int i = 0; i < w.LstLabel->count(); ++i) {
        if (w.LstLabel->item(i)->text() == name)
            w.LstLabel->setCurrentRow(i);
    }
}
} // namespace

class TstTags : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        noQuestions();
        SetLabelChooser(
            [](const QString &list, int card, QWidget *) { return FrmLabel::choose(list, card); });
    }

    void filterMode_data()
    {
        // Tags by name: adj, nouns, verbs; "x" is another set's.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("shownTicked");
        QTest::addColumn<QVariant>("answer"); // the tags left ticked, or Cancel
        QTest::addColumn<QStringList>("result");
        QTest::newRow("nothing given, nothing ticked") << QStringList() << QStringList() << QVariant(QStringList())
                                                       << QStringList();
        QTest::newRow("the given tags ticked, answered in list order")
            << QStringList{"verbs", "adj"} << QStringList{"adj", "verbs"} << QVariant(QStringList{"verbs", "adj"})
            << QStringList{"adj", "verbs"};
        QTest::newRow("one more ticked") << QStringList{"verbs"} << QStringList{"verbs"}
                                         << QVariant(QStringList{"verbs", "nouns"}) << QStringList{"nouns", "verbs"};
        QTest::newRow("cancel answers the given list") << QStringList{"verbs", "nouns"}
                                                       << QStringList{"nouns", "verbs"} << QVariant()
                                                       << QStringList{"verbs", "nouns"};
        QTest::newRow("another set's tag is neither shown nor answered")
            << QStringList{"x", "nouns"} << QStringList{"nouns"} << QVariant(QStringList{"x", "nouns"})
            << QStringList{"nouns"};
    }

    void filterMode()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shownTicked);
        QFETCH(QVariant, answer);
        QFETCH(QStringList, result);
        Fixture f;
        const QHash<QString, int> id{{"verbs", f.verbs}, {"nouns", f.nouns}, {"adj", f.adj}, {"x", f.foreign}};
        auto list = [&](const QStringList &tags) {
            QStringList t;
            for (const QString &tag : tags)
                t << QString::number(id[tag]);
            return t.join(QLatin1Char(','));
        };
        FrmLabel::flashcardid = 0;
        FrmLabel::labels = list(given);
        {
            FrmLabel w;
            QCOMPARE(names(w), (QStringList{"adj", "nouns", "verbs"}));
            QCOMPARE(ticked(w), shownTicked);
            QCOMPARE(w.Label1->text(), QStringLiteral("text%280%"));
            QVERIFY(w.CmdCancel->isVisibleTo(&w));
        }
        Prompt::queueAnswers({answer.isValid() ? QVariant(list(answer.toStringList())) : QVariant()});
        QCOMPARE(ChooseLabels(list(given), 0), list(result));
        QCOMPARE(FrmLabel::ChosenLabelIds, list(result));
        QCOMPARE(askedTexts(), QStringList{"FrmLabel"});
    }

    void onlyWholeIdsTick()
    {
        Fixture f;
        FrmLabel::flashcardid = 0;
        FrmLabel::labels = QStringLiteral("%1) OR 1=1,abc,%2").arg(f.verbs).arg(f.adj);
        FrmLabel w;
        QCOMPARE(ticked(w), QStringList{"adj"});
    }

    void cardMode()
    {
        Fixture f;
        const int card = addCard(f.set, 1);
        tag(f.set, card, f.nouns);
        tag(f.set, card, f.verbs);
        tag(f.set, card, f.verbs); // the same tag twice
        FrmLabel::flashcardid = card;
        FrmLabel w;
        QCOMPARE(ticked(w), (QStringList{"nouns", "verbs"}));
        QVERIFY(!w.CmdCancel->isVisibleTo(&w));
        QCOMPARE(w.CmdOK->geometry(), w.CmdCancel->geometry());
        // Every tick is written at once.
        select(w, QStringLiteral("adj"));
        w.LstLabel->currentItem()->setCheckState(Qt::Checked);
        QCOMPARE(count("labelflashcard", "flashcardid=? AND labelid=? AND libraryid=?", {card, f.adj, f.set}), 1);
        select(w, QStringLiteral("verbs"));
        w.LstLabel->currentItem()->setCheckState(Qt::Unchecked);
        QCOMPARE(count("labelflashcard", "flashcardid=? AND labelid=?", {card, f.verbs}), 0);
        QCOMPARE(count("labelflashcard", "flashcardid=?", {card}), 2);
        w.CmdOK_Click();
        QCOMPARE(count("labelflashcard", "flashcardid=?", {card}), 2);
        // Through the tag chooser a card's window answers its ticks.
        Prompt::queueAnswers({f.ids({f.verbs})});
        QCOMPARE(ChooseLabels(QString(), card), f.ids({f.verbs}));
        QCOMPARE(count("labelflashcard", "flashcardid=?", {card}), 1);
    }

    void addTags()
    {
        Fixture f;
        FrmLabel::flashcardid = 0;
        FrmLabel::labels = f.ids({f.verbs});
        FrmLabel w;
        w.LstLabel->item(1)->setCheckState(Qt::Checked); // nouns, lost by the reload
        // A name the set has (in other letters too) is refused and asked again; another set's is not.
        Prompt::queueAnswers({QStringLiteral("Verbs"), 1, QStringLiteral("x"), QStringLiteral("it's long, very long")});
        w.CmdAdd_Click();
        w.CmdAdd_Click();
        QCOMPARE(askedTexts(), (QStringList{"text%92%", "text%197%", "text%92%", "text%92%"}));
        QCOMPARE(Prompt::asked().first().extra.toString(), QStringLiteral("New tag"));
        QCOMPARE(names(w), (QStringList{"adj", "it's long, very long", "nouns", "verbs", "x"}));
        QCOMPARE(ticked(w), QStringList{"verbs"});
        // Cancel adds nothing.
        Prompt::queueAnswers({QString()});
        w.CmdAdd_Click();
        QCOMPARE(count("label", "libraryid=?", {f.set}), 5);
    }

    void renameCutsToTenCharacters()
    {
        Fixture f;
        FrmLabel::flashcardid = 0;
        FrmLabel w;
        select(w, QStringLiteral("nouns"));
        w.LstLabel_AfterLabelEdit(w.LstLabel->currentItem(), QStringLiteral("substantive"));
        QCOMPARE(w.LstLabel->currentItem()->text(), QStringLiteral("substantiv"));
        QCOMPARE(Database::scalar(QStringLiteral("SELECT labelname FROM label WHERE id=?"), {f.nouns}).toString(),
                 QStringLiteral("substantiv"));
    }

    void deleteOnlyUnusedTags()
    {
        Fixture f;
        tag(f.otherSet, addCard(f.otherSet, 1), f.nouns); // in use, even from another set
        FrmLabel::flashcardid = 0;
        FrmLabel w;
        select(w, QStringLiteral("nouns"));
        QVERIFY(!w.CmdDelete->isEnabled());
        w.CmdDelete_Click();
        QCOMPARE(count("label", "id=?", {f.nouns}), 1);
        select(w, QStringLiteral("adj"));
        QVERIFY(w.CmdDelete->isEnabled());
        w.CmdDelete_Click();
        QCOMPARE(count("label", "id=?", {f.adj}), 0);
        QVERIFY(!w.CmdDelete->isEnabled());
        QCOMPARE(names(w), (QStringList{"nouns", "verbs"}));
    }

    void filtersNarrowTheDueCards()
    {
        Fixture f;
        const int a = addCard(f.set, 1);
        const int b = addCard(f.set, 2);
        const int c = addCard(f.set, 3);
        const int notDue = addCard(f.set, 1);
        Database::exec(QStringLiteral("UPDATE flashcard SET nextaskdate=60000 WHERE id=?"), {notDue});
        tag(f.set, a, f.verbs);
        tag(f.set, notDue, f.verbs);
        tag(f.set, b, f.nouns);
        Q_UNUSED(c);
        QCOMPARE(CountDueCards(f.set), 3);
        // The study ribbon's tag filter: the chosen tags become the active ones.
        Prompt::queueAnswers({f.ids({f.verbs})});
        appState().SetActiveLabel(ChooseLabels(appState().ActiveLabel(), 0));
        QCOMPARE(appState().ActiveLabel(), f.ids({f.verbs}));
        QCOMPARE(CountDueCards(f.set), 1);
        Prompt::queueAnswers({f.ids({f.verbs, f.nouns})});
        appState().SetActiveLabel(ChooseLabels(appState().ActiveLabel(), 0));
        QCOMPARE(CountDueCards(f.set), 2);
        // The group filter from the groups window narrows them further.
        const int g = addGroup(f.set, QStringLiteral("G"));
        const int sub = addGroup(f.set, QStringLiteral("Sub"), g);
        link(sub, b);
        Prompt::queueAnswers({g});
        appState().SetActiveGroup(FrmGroup::ask(nullptr, appState().ActiveGroup()));
        QCOMPARE(appState().ActiveGroup(), g);
        QCOMPARE(CountDueCards(f.set), 1);
        // Cancel keeps the filter.
        Prompt::queueAnswers({QVariant()});
        appState().SetActiveLabel(ChooseLabels(appState().ActiveLabel(), 0));
        QCOMPARE(appState().ActiveLabel(), f.ids({f.nouns, f.verbs})); // in list order
    }
};

QTEST_MAIN(TstTags)
#include "tst_tags.moc"
