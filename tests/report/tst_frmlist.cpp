// The card list window: showing a key's cards in the two card views, stepping, the back history,
// the edit guard, the keys and full screen of the views, the splitters, the hand-off to the move
// window and the automatic review.
#include "report/cardlistquery.h"
#include "report/frmlist.h"
#include "support_cardlist.h"

#include "cards/mainplayer.h"
#include "cardview/cardvideoplayer.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/paintedtext.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

class TstFrmList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        CardVideoPlayer::setObserver([](CardVideoPlayer *, CardVideoPlayer::Action, const QString &) {});
        m_fixture = CardListFixture();
        m_fixture.make(*m_data);
        m_answers.clear();
        Prompt::clear();
        Prompt::setAnswerer([this](const Prompt::Question &) {
            return m_answers.isEmpty() ? QVariant(1) : QVariant(m_answers.takeFirst());
        });
        m_quiet = true;
        FrmList::QuietCheck = [this] { return m_quiet; };
    }
    void cleanup()
    {
        delete FrmList::instance();
        coreHooks().moveCards = nullptr;
        FrmList::QuietCheck = nullptr;
        Prompt::setAnswerer(nullptr);
        m_data.reset();
    }

    void showsAndSteps()
    {
        FrmList *w = open(QStringLiteral("Tree"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Tree"));
        QCOMPARE(entries(w), QStringLiteral("Tree|Tree (2)|Tree (3)"));
        QCOMPARE(shownCard(w), QStringLiteral("c4"));
        QCOMPARE(m_fixture.ids.key(w->FlashCard2->id()), QStringLiteral("c4"));
        QCOMPARE(w->FlashCard2->qnAns(), 1);
        QCOMPARE(w->Label1->text(), position(1, 3));
        QVERIFY(!w->CmdPrevious->isEnabled());
        QVERIFY(w->CmdNext->isEnabled());

        w->CmdNext_Click();
        w->CmdNext_Click();
        QCOMPARE(shownCard(w), QStringLiteral("c6"));
        QCOMPARE(w->Label1->text(), position(3, 3));
        QVERIFY(!w->CmdNext->isEnabled());
        w->CmdNext_Click(); // past the end: nothing
        QCOMPARE(shownCard(w), QStringLiteral("c6"));
        w->CmdPrevious_Click();
        QCOMPARE(shownCard(w), QStringLiteral("c5"));
        QVERIFY(Prompt::asked().isEmpty());
    }

    void cardWithoutSideB()
    {
        appState().FlashCardPosition = 0;
        FrmList *w = open(QStringLiteral("f(x)"));
        w->TmrResize_Timer();
        QVERIFY(!w->FlashCard2->isHidden());
        QVERIFY(!w->PicVertical->isHidden());
        w->CmdNext_Click(); // c9 has no side B: side A takes the whole width
        w->TmrResize_Timer();
        QVERIFY(w->FlashCard2->isHidden());
        QVERIFY(w->PicVertical->isHidden());
        QCOMPARE(w->twipsRect(w->FlashCard1).width(), w->width() * 15 - 240);
    }

    void backHistory()
    {
        FrmList *w = open(QStringLiteral("*All"));
        open(QStringLiteral("#{c5}"));
        open(QStringLiteral("Apple"));
        QCOMPARE(w->numHistory(), 3);
        // A sort shows the same key without recording it.
        w->sortBy(QStringLiteral(" order by flashcardnumber "));
        QCOMPARE(w->numHistory(), 3);
        QCOMPARE(entries(w), QStringLiteral("Apple|apple (2)|Apple [Other]"));
        w->CmdBack_Click();
        QCOMPARE(w->windowTitle(), m_fixture.expand(QStringLiteral("#{c5}")));
        QCOMPARE(w->numHistory(), 2);
        // A "*List" list is never recorded: Back from it shows the list before the one it replaced.
        open(QStringLiteral("*List"), QStringLiteral("({c7},{c8})"));
        QCOMPARE(w->windowTitle(), QStringLiteral("*List"));
        QCOMPARE(w->numHistory(), 2);
        w->CmdBack_Click();
        QCOMPARE(w->windowTitle(), QStringLiteral("*All"));
        QCOMPARE(w->numHistory(), 1);
        QPointer<FrmList> gone(w);
        w->CmdBack_Click();
        QTRY_VERIFY(!gone);
        // A new window starts a new history.
        QCOMPARE(open(QStringLiteral("Tree"))->numHistory(), 1);
    }

    void keyThatFindsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("card of another user") << "#{c11}";
        QTest::newRow("title of another user's card") << "Secret";
        QTest::newRow("card that is gone") << "#999999";
    }
    void keyThatFindsNothing()
    {
        QFETCH(QString, key);
        FrmList *w = open(QStringLiteral("Tree"));
        w->CmdNext_Click();
        open(key);
        QCOMPARE(askedTexts(), QStringList{GetLangText(QStringLiteral("%213%"))});
        // The list shown stays, with its card and its place in the history.
        QCOMPARE(w->windowTitle(), QStringLiteral("Tree"));
        QCOMPARE(entries(w), QStringLiteral("Tree|Tree (2)|Tree (3)"));
        QCOMPARE(shownCard(w), QStringLiteral("c5"));
        QCOMPARE(w->numHistory(), 1);
        QVERIFY(!w->TimUnload.isActive());
        // A window that showed nothing closes.
        delete w;
        Prompt::clear();
        FrmList::open(m_fixture.expand(key), CardListQuery::DefaultOrder);
        QPointer<FrmList> fresh = FrmList::instance();
        QCOMPARE(askedTexts().size(), 1);
        QTRY_VERIFY(!fresh);
    }

    void emptyStarKeyCloses()
    {
        Database::exec(QStringLiteral("UPDATE flashcard SET lastaskdate=NULL"));
        FrmList::open(QStringLiteral("*Today"), CardListQuery::DefaultOrder);
        QPointer<FrmList> w = FrmList::instance();
        QCOMPARE(askedTexts(), QStringList{GetLangText(QStringLiteral("%129%"))});
        QTRY_VERIFY(!w);
        // An empty "*List" closes without a word.
        Prompt::clear();
        FrmList::open(QStringLiteral("*List"), CardListQuery::DefaultOrder, QString());
        w = FrmList::instance();
        QTRY_VERIFY(!w);
        QVERIFY(askedTexts().isEmpty());
    }

    void editGuard()
    {
        FrmList *w = open(QStringLiteral("*All"));
        open(QStringLiteral("Tree"));
        w->FlashCard1->setLocked(false);
        QVERIFY(!w->FlashCard1->Locked());
        const QString question = GetLangText(QStringLiteral("%222%"));

        // No: nothing moves, not even the history.
        m_answers = {7, 7, 7};
        w->CmdBack_Click();
        open(QStringLiteral("Apple"));
        w->CmbList->setCurrentIndex(2);
        w->CmbList_Click();
        QCOMPARE(askedTexts(), (QStringList{question, question, question}));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tree"));
        QCOMPARE(w->numHistory(), 2);
        QCOMPARE(shownCard(w), QStringLiteral("c4"));

        // Yes: Back goes on.
        m_answers = {6};
        w->CmdBack_Click();
        QCOMPARE(w->windowTitle(), QStringLiteral("*All"));
        QCOMPARE(w->numHistory(), 1);
        QVERIFY(w->FlashCard1->Locked());
    }

    void keysFromTheViews()
    {
        FrmList *w = open(QStringLiteral("*All"));
        open(QStringLiteral("Tree"));
        qint16 shift = 0;
        qint16 key = 8; // Backspace: Back
        QVERIFY(w->ClickAnswer2(key, shift));
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("*All"));
        key = 27; // Esc: the window closes
        QPointer<FrmList> gone(w);
        w->ClickAnswer2(key, shift);
        QTRY_VERIFY(!gone);

        // Esc with the focus outside the card views closes it as well.
        w = open(QStringLiteral("Tree"));
        gone = w;
        QTest::keyClick(w->CmbList, Qt::Key_Escape);
        QTRY_VERIFY(!gone);
    }

    void fullScreen()
    {
        appState().FlashCardPosition = 0;
        FrmList *w = open(QStringLiteral("Tree"));
        w->TmrResize_Timer();
        const QRect a = w->twipsRect(w->FlashCard1);
        const QRect b = w->twipsRect(w->FlashCard2);
        QCOMPARE(w->fullScreenRequested(*w->FlashCard2, true), std::optional<bool>(true));
        const QRect full = w->twipsRect(w->FlashCard2);
        QCOMPARE(full.topLeft(), a.topLeft());
        QCOMPARE(full.width(), b.left() + b.width() - a.left());
        QVERIFY(w->twipsRect(w->FlashCard1).top() < 0);
        // Side A cannot take the area now that side B has it.
        w->fullScreenRequested(*w->FlashCard1, true);
        QVERIFY(w->twipsRect(w->FlashCard1).top() < 0);
        w->fullScreenRequested(*w->FlashCard2, false);
        QVERIFY(w->TmrResize.isActive());
        w->TmrResize_Timer();
        QCOMPARE(w->twipsRect(w->FlashCard1), a);
        QCOMPARE(w->twipsRect(w->FlashCard2), b);
    }

    void splitters_data()
    {
        QTest::addColumn<int>("stacked");
        QTest::addColumn<int>("pointer");
        QTest::addColumn<int>("percent");
        QTest::newRow("side by side, far right") << 0 << 5000 << 70;
        QTest::newRow("side by side, far left") << 0 << -5000 << 20;
        QTest::newRow("stacked, far down") << 1 << 5000 << 70;
        QTest::newRow("stacked, far up") << 1 << -5000 << 20;
    }
    void splitters()
    {
        QFETCH(int, stacked);
        QFETCH(int, pointer);
        QFETCH(int, percent);
        appState().FlashCardPosition = stacked;
        FrmList *w = open(QStringLiteral("Tree"));
        w->TmrResize_Timer();
        const QVariant stored = Database::scalar(
            QStringLiteral(
                "SELECT FlashCardPositionPercentH || ',' || FlashCardPositionPercentV FROM libraries "
                "WHERE id=?"),
            {m_fixture.set});
        if (stacked) {
            QVERIFY(!w->PicHorizontal->isHidden());
            w->PicHorizontal_MouseMove(Qt::LeftButton, pointer);
            QCOMPARE(appState().FlashCardPositionPercentH, percent);
        } else {
            QVERIFY(!w->PicVertical->isHidden());
            w->PicVertical_MouseMove(Qt::LeftButton, pointer);
            QCOMPARE(appState().FlashCardPositionPercentV, percent);
        }
        w->TmrResize_Timer();
        const QRect a = w->twipsRect(w->FlashCard1);
        const QRect b = w->twipsRect(w->FlashCard2);
        const double share = stacked ? double(a.height()) / (a.height() + b.height() + 120)
                                     : double(a.width()) / (a.width() + b.width());
        // The share, unless a view would get less than its minimum (see viewsKeepTheirRoom).
        const auto least = [&](FlashCard *v, const QRect &r) {
            return stacked ? r.height() <= pixelsToTwips(v->minimumHeight())
                           : r.width() <= pixelsToTwips(v->minimumWidth());
        };
        QVERIFY2(std::abs(share * 100 - percent) < 2 || least(w->FlashCard1, a) || least(w->FlashCard2, b),
                 qPrintable(QString::number(share)));
        // The window never stores the share.
        QCOMPARE(Database::scalar(QStringLiteral("SELECT FlashCardPositionPercentH || ',' || "
                                                 "FlashCardPositionPercentV FROM libraries WHERE id=?"),
                                  {m_fixture.set}),
                 stored);
    }

    // At the splitter's limits, in the smallest window, each view keeps the room of its header
    // and a line of text: the two never lie over each other.
    void viewsKeepTheirRoom_data()
    {
        QTest::addColumn<int>("stacked");
        QTest::addColumn<int>("percent");
        QTest::newRow("stacked, 20 %") << 1 << 20;
        QTest::newRow("stacked, 70 %") << 1 << 70;
        QTest::newRow("side by side, 20 %") << 0 << 20;
        QTest::newRow("side by side, 70 %") << 0 << 70;
    }
    void viewsKeepTheirRoom()
    {
        QFETCH(int, stacked);
        QFETCH(int, percent);
        appState().FlashCardPosition = stacked;
        appState().FlashCardPositionPercentH = percent;
        appState().FlashCardPositionPercentV = percent;
        FrmList *w = open(QStringLiteral("Tree"));
        w->resize(w->minimumSize());
        w->TmrResize_Timer();
        FlashCard *a = w->FlashCard1;
        FlashCard *b = w->FlashCard2;
        QVERIFY(!b->isHidden());
        QVERIFY2(!a->geometry().intersects(b->geometry()),
                 qPrintable(QStringLiteral("%1 %2").arg(a->geometry().bottom()).arg(b->geometry().top())));
        for (FlashCard *v : {a, b}) {
            // Placed as laid out, not stretched over its neighbour by its own minimum.
            const QRect placed = w->twipsRect(v);
            QVERIFY(std::abs(v->height() * 15 - placed.height()) <= 15);
            QVERIFY(std::abs(v->width() * 15 - placed.width()) <= 15);
            QVERIFY(w->rect().contains(v->geometry()));
            // Its text box, below its header, holds a line.
            v->layoutNow();
            if (!v->RTBHwnd()->isHidden())
                QVERIFY(v->RTBHwnd()->height() >= v->RTBHwnd()->fontMetrics().lineSpacing());
        }
    }

    void moveHandOff_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // scope | second entry's card | card id list
        QTest::newRow("all") << "*All"
                             << "*All|c2|";
        QTest::newRow("list") << "*List"
                              << "*List|c6|({c5},{c6})";
        QTest::newRow("title: the card alone") << "Tree"
                                               << "|c5|";
    }
    void moveHandOff()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QStringList calls;
        coreHooks().moveCards = [&](QWidget *, const QString &scope, int cardId, const QString &ids) {
            calls << scope + QLatin1Char('|') + m_fixture.ids.key(cardId) + QLatin1Char('|') + ids;
        };
        FrmList *w = open(key, QStringLiteral("({c5},{c6})"));
        QVERIFY(w->CmdMove->isEnabled());
        w->CmdNext_Click();
        w->CmdMove_Click();
        QCOMPARE(calls, QStringList{m_fixture.expand(expected)});
    }

    void moveWithoutWindow()
    {
        coreHooks().moveCards = nullptr;
        FrmList *w = open(QStringLiteral("Tree"));
        QVERIFY(!w->CmdMove->isEnabled());
        QVERIFY(w->CmdMove->toolTip() != QStringLiteral("Move/Copy FlashCard(s)"));
    }

    void deleteRelists()
    {
        FrmList *w = open(QStringLiteral("*All"));
        open(QStringLiteral("#{c5}"));
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {m_fixture.ids.value("c5")});
        // The card shown by its id is gone: the list before comes back.
        QVERIFY(w->DeleteFlashCardPrompt());
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("*All"));
        QCOMPARE(w->numHistory(), 1);
        QVERIFY(askedTexts().isEmpty());
        // A key that still finds cards is shown again, in the same place of the history.
        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {m_fixture.ids.value("c1")});
        QVERIFY(w->DeleteFlashCardPrompt());
        QTRY_COMPARE(w->CmbList->count(), 7);
        QCOMPARE(w->numHistory(), 1);
    }

    void showWordListsTheTitle()
    {
        FrmList *w = open(QStringLiteral("Tree"));
        QVERIFY(w->CanShowWord());
        w->ShowWord(QStringLiteral("It's"));
        QVERIFY(w->TimShowWord.isActive());
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("It's"));
        QCOMPARE(w->numHistory(), 2);
    }

    void autoReview()
    {
        FrmList *w = open(QStringLiteral("Tree"));
        // Choosing an entry with the review off starts the timer for one reading of side B.
        QVERIFY(w->TmrAutoReview.isActive());
        w->TmrAutoReview_Timer();
        QVERIFY(!w->TmrAutoReview.isActive());

        w->CmdAutoReview_Click();
        QVERIFY(w->review().running());
        QVERIFY(w->TmrAutoReview.isActive());
        QVERIFY(w->CmdAutoReview->property("reviewing").toBool());
        // While the speech or the player sounds, nothing moves.
        m_quiet = false;
        for (int i = 0; i < 4; ++i)
            w->TmrAutoReview_Timer();
        QCOMPARE(shownCard(w), QStringLiteral("c4"));
        m_quiet = true;
        QStringList shown;
        for (int i = 0; i < 10 && w->review().running(); ++i) {
            w->TmrAutoReview_Timer();
            if (shown.value(shown.size() - 1) != shownCard(w))
                shown << shownCard(w);
        }
        QCOMPARE(shown, (QStringList{"c4", "c5", "c6"}));
        QVERIFY(!w->review().running());
        QVERIFY(!w->TmrAutoReview.isActive());
        QVERIFY(!w->CmdAutoReview->property("reviewing").toBool());

        // A new list stops a running review and starts the next one from its first entry.
        w->CmdAutoReview_Click();
        open(QStringLiteral("Apple"));
        QVERIFY(!w->review().running());
        QCOMPARE(w->review().index(), 0);
    }

    // Screen readers are given the titles of a Persian list alone, with no marks that keep each
    // in its own direction; the box still draws the chosen title whole, in one run.
    void titlesSpokenWithoutMarks()
    {
        useShippedLanguage(QStringLiteral("fa"));
        FrmList *w = open(QStringLiteral("Apple"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->CmbList->layoutDirection(), Qt::RightToLeft);
        w->CmbList->setCurrentIndex(1);
        QVERIFY(runHolding(paintedRuns(*w->CmbList), QStringLiteral("apple (2)")));
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(w->CmbList);
        QVERIFY(box);
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("apple (2)"));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->CmbList->view());
        QVERIFY(list && list->childCount() > 0);
        QStringList items;
        for (int i = 0; i < list->childCount(); ++i)
            items << list->child(i)->text(QAccessible::Name);
        QCOMPARE(items, (QStringList{"Apple", "apple (2)", "Apple [Other]"}));
        useShippedLanguage(QStringLiteral("en"));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("stacked");
        QTest::newRow("English") << "en" << 0;
        QTest::newRow("English, stacked") << "en" << 1;
        QTest::newRow("Persian") << "fa" << 0;
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(int, stacked);
        useShippedLanguage(language);
        appState().FlashCardPosition = stacked;
        FrmList *w = open(QStringLiteral("Apple"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->layoutDirection(), language == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(w->CmdNext->text().isEmpty(), false);
        // "Back" points to where reading starts: right in Persian.
        const QStyle::StandardPixmap back =
            language == QLatin1String("fa") ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft;
        QCOMPARE(w->CmdBack->icon().pixmap(20).toImage(),
                 w->style()->standardIcon(back).pixmap(20).toImage());
        const QSize full = w->size();
        for (const QSize size : {full, w->minimumSize()}) {
            w->resize(size);
            w->TmrResize_Timer();
            for (QWidget *c :
                 {static_cast<QWidget *>(w->CmbList), static_cast<QWidget *>(w->CmdAutoReview),
                  static_cast<QWidget *>(w->FlashCard1), static_cast<QWidget *>(w->FlashCard2), w->PicStatus})
                QVERIFY2(w->rect().contains(c->geometry()), qPrintable(c->objectName()));
            QVERIFY(!w->CmdPrevious->geometry().intersects(w->CmdNext->geometry()));
            QVERIFY(!w->Label1->geometry().intersects(w->CmdPrevious->geometry()));
            QVERIFY(!w->FlashCard1->geometry().intersects(w->FlashCard2->geometry()));
            shot(*w, QStringLiteral("cardlist-%1-%2-%3")
                         .arg(language, stacked ? QStringLiteral("stacked") : QStringLiteral("sidebyside"),
                              size == full ? QStringLiteral("full") : QStringLiteral("small")));
        }
    }

private:
    FrmList *open(const QString &key, const QString &ids = QString())
    {
        FrmList::open(m_fixture.expand(key), CardListQuery::DefaultOrder, m_fixture.expand(ids));
        return FrmList::instance();
    }
    static QString entries(FrmList *w)
    {
        QStringList texts;
        for (int i = 0; i < w->CmbList->count(); ++i)
            texts << w->CmbList->itemText(i);
        return texts.join(QLatin1Char('|'));
    }
    QString shownCard(FrmList *w) const { return m_fixture.ids.key(w->FlashCard1->id()); }
    static QString position(int n, int of)
    {
        return GetLangText(QStringLiteral("%109%")) + QString::number(n) +
               GetLangText(QStringLiteral("%5%")) + QString::number(of);
    }
    static QStringList askedTexts()
    {
        QStringList texts;
        for (const Prompt::Question &q : Prompt::asked())
            texts << q.text;
        return texts;
    }

    std::unique_ptr<TestDataFolder> m_data;
    CardListFixture m_fixture;
    QList<int> m_answers;
    bool m_quiet = true;
};

QTEST_MAIN(TstFrmList)
#include "tst_frmlist.moc"
