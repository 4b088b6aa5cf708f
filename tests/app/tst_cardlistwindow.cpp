// The card list as the wired program opens it: from the study view, the group panel, the add-card
// window and the report window; a user steps through a group's cards, jumps to a card by number
// and by title, reviews them automatically and moves them to another set.
#include "app/wiring.h"
#include "authoring/authoringhooks.h"
#include "cards/cardselection.h"
#include "cards/mainplayer.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "core/settingsstore.h"
#include "library/grouphooks.h"
#include "platform/widgets/prompt.h"
#include "report/cardlistquery.h"
#include "report/frmchart.h"
#include "report/frmlist.h"
#include "study/studycommands.h"
#include "study/studyhooks.h"
#include "support/hangguard.h"
#include "support/selectionfixture.h"
#include "support/testdatafolder.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>

class TstCardListWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void groupCardsStepReviewAndMove()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        const int user = appState().UserId();
        const int target = AddLibrary(QStringLiteral("Target"), user, QStringLiteral("Day{1}"), QString());
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        wireProgram();
        QVERIFY(StudyCommands::isAvailable(QStringLiteral("List")));
        QVERIFY(groupHooks().showCardList && authoringHooks().showCardList && FrmChart::cardListOpener());

        const int group = SelectionFixture::addGroup(set, QStringLiteral("Fruit"), QVariant(), 1);
        QList<int> fruit;
        for (const char *title : {"Pear", "Plum", "Fig"}) {
            const int id = SelectionFixture::addCard(set, user, 1, SerialDate::now() + 1);
            Database::exec(QStringLiteral("UPDATE flashcard SET title=? WHERE id=?"),
                           {QLatin1String(title), id});
            SelectionFixture::link(group, id);
            fruit << id;
        }
        const int other = SelectionFixture::addCard(set, user, 1, SerialDate::now() + 1);
        Database::exec(QStringLiteral("UPDATE flashcard SET title='Nut' WHERE id=?"), {other});

        // The group panel's "Show List".
        groupHooks().showCardList(GetGroupFlashcards(group));
        QPointer<FrmList> w = FrmList::instance();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("*List"));
        QCOMPARE(w->CmbList->count(), 3);
        w->CmdNext_Click();
        QCOMPARE(w->FlashCard1->id(), fruit.at(1));

        // The study view's "show in card list" of a card, then a title.
        QVERIFY(studyHooks().showCardList(QLatin1Char('#') + QString::number(other),
                                          CardListQuery::DefaultOrder, QString()));
        QCOMPARE(w->FlashCard1->id(), other);
        authoringHooks().showCardList(QStringLiteral("Fig"), CardListQuery::DefaultOrder);
        QCOMPARE(w->FlashCard1->id(), fruit.at(2));
        QCOMPARE(w->numHistory(), 2);

        // The report's box chart hands over its cards as "*List".
        const QString ids = QLatin1Char('(') + QString::number(fruit.at(0)) + QLatin1Char(',') +
                            QString::number(fruit.at(2)) + QLatin1Char(')');
        QVERIFY(FrmChart::cardListOpener()(QStringLiteral("*List"), CardListQuery::DefaultOrder, ids));
        QCOMPARE(w->CmbList->count(), 2);

        // The review reads every card of the list in turn.
        groupHooks().showCardList(GetGroupFlashcards(group));
        FrmList::QuietCheck = [] { return true; };
        w->TmrAutoReview_Timer(); // side B of the first card, read once
        w->CmdAutoReview_Click();
        QList<int> reviewed{w->FlashCard1->id()};
        for (int i = 0; i < 10 && w->review().running(); ++i) {
            w->TmrAutoReview_Timer();
            if (reviewed.constLast() != w->FlashCard1->id())
                reviewed << w->FlashCard1->id();
        }
        FrmList::QuietCheck = nullptr;
        QCOMPARE(reviewed, fruit);

        // All cards of the list move to the other set.
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.extra.toString() == QLatin1String("FrmMove"))
                return QVariantMap{{"user", user}, {"set", target}, {"move", true}, {"all", true}};
            return 1;
        });
        w->CmdMove_Click();
        Prompt::setAnswerer(nullptr);
        QCOMPARE(
            Database::scalar(QStringLiteral("SELECT group_concat(title) FROM (SELECT title FROM flashcard "
                                            "WHERE libraryid=? ORDER BY title)"),
                             {target})
                .toString(),
            QStringLiteral("Fig,Pear,Plum"));
        QCOMPARE(Database::scalar(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {set})
                     .toInt(),
                 1);

        // Leaving the study view unloads the list.
        studyHooks().closeCardList();
        QTRY_VERIFY(!w);
    }
};

QTEST_MAIN(TstCardListWindow)
#include "tst_cardlistwindow.moc"
