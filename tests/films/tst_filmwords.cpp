#include "films/frmmovie.h"
#include "films/frmtranslate.h"

#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/settingsstore.h"
#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "support/fakehttpserver.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_films.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

// The word menu of the film player: words picked on the text panel, and what the menu makes of
// them.
class TstFilmWords : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<FrmMovie> m_movie;
    QList<AddCardOpening> m_opened;

    FrmMovie *player()
    {
        m_movie = std::make_unique<FrmMovie>();
        m_movie->resize(600, 450);
        m_movie->show();
        return m_movie.get();
    }

    // The text panel showing a text, as a text match shows it.
    FrmMovie *panelWith(const QString &text)
    {
        FrmMovie *m = player();
        m->textPanel()->show();
        m->RTB->setText(text);
        return m;
    }

    void release(FrmMovie *m, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *viewport = m->RTB->viewport();
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(2, 2), viewport->mapToGlobal(QPointF(2, 2)), button,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        useShippedLanguage(QStringLiteral("en")); // the word menu's captions
        coreHooks().showAddCard = [this](const AddCardOpening &o) { m_opened << o; };
    }

    void cleanupTestCase() { coreHooks().showAddCard = nullptr; }

    void cleanup()
    {
        m_movie.reset();
        m_opened.clear();
    }

    void panelPick_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("word");
        QTest::newRow("inside a word") << "I don't know." << 3 << "don";
        QTest::newRow("before the full stop") << "I don't know." << 12 << "know";
        QTest::newRow("before a word") << "I don't know." << 8 << "know";
        QTest::newRow("one letter") << "I don't know." << 1 << "";
        QTest::newRow("number") << "in 2010 then" << 5 << "";
        QTest::newRow("Persian") << "این خانه است" << 6 << "خانه";
        QTest::newRow("second line") << "first\r\nsecond line" << 9 << "second";
    }

    void panelPick()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, word);
        FrmMovie *m = panelWith(text);
        m->pWord = QStringLiteral("earlier");
        m->RTB->setSelStart(caret);
        release(m, Qt::RightButton); // every button picks
        QCOMPARE(m->pWord, word.isEmpty() ? QStringLiteral("earlier") : word);
        QCOMPARE(m->ShowMnu->isVisible(), !word.isEmpty());
        if (!word.isEmpty()) {
            QCOMPARE(m->pSubtitle, text);
            QCOMPARE(m->CopyMnu->text(), word + QStringLiteral(" (&Copy)"));
        }
        m->ShowMnu->hide();
    }

    void panelSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("caption");
        QTest::newRow("short") << "ice cream"
                               << "ice cream (&Copy)";
        QTest::newRow("long") << "a selection of many words"
                              << "a selectio (&Copy)";
    }

    void panelSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, caption);
        FrmMovie *m = panelWith(QStringLiteral("we like ") + selection + QStringLiteral(" a lot"));
        m->RTB->setSelStart(8);
        m->RTB->setSelLength(int(selection.size()));
        release(m);
        QCOMPARE(m->pWord, selection);
        QCOMPARE(m->CopyMnu->text(), caption);
        QVERIFY(m->AddMnu->isEnabled());
        m->ShowMnu->hide();
    }

    void copyGoesToTheClipboard()
    {
        FrmMovie *m = player();
        m->pWord = QStringLiteral("house");
        m->CopyMnu_Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("house"));
    }

    void textOnlyCard()
    {
        FrmMovie *m = player();
        m->setWindowTitle(QStringLiteral("talk.avi"));
        m->pWord = QStringLiteral("run");
        m->pSubtitle = QStringLiteral("I run home");
        m->MnuAddTextOnly_Click();
        QCOMPARE(m_opened.size(), 1);
        const AddCardOpening &o = m_opened.first();
        QCOMPARE(o.sideA, QStringLiteral("run"));
        QCOMPARE(o.sideB, QStringLiteral("\r\n[I run home]\r\n{talk.avi}"));
        QVERIFY(o.sideBPicture.isEmpty());
        QVERIFY(o.unlockB);
        // A text match's caption is the file's whole path: only its name goes on the card.
        m->setWindowTitle(QStringLiteral("/films/stories/tale.txt"));
        QCOMPARE(m->sideBText(), QStringLiteral("\r\n[I run home]\r\n{tale.txt}"));
    }

    void capturedCard()
    {
        const QString stale = appState().DataFolder + QStringLiteral("tempcap.jpg");
        writeFile(stale, "an earlier frame");
        FrmMovie *m = player();
        QVERIFY(QTest::qWaitForWindowExposed(m));
        m->setWindowTitle(QStringLiteral("talk.avi"));
        m->pWord = QStringLiteral("run");
        m->pSubtitle = QStringLiteral("I run home");
        m->AddMnu_Click();
        QCOMPARE(m_opened.size(), 0); // the menu leaves the screen first
        QTRY_COMPARE(m_opened.size(), 1);
        const AddCardOpening &o = m_opened.first();
        QCOMPARE(o.sideA, QStringLiteral("run"));
        QCOMPARE(o.sideB, QStringLiteral("\r\n[I run home]\r\n{talk.avi}"));
        // A fresh picture of the whole window, never the earlier file.
        QCOMPARE(o.sideBPicture, stale);
        const QImage picture = LoadImageFile(o.sideBPicture);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), m->frameGeometry().size());
    }

    void translateALine()
    {
        FakeHttpServer server([](const QString &) {
            return FakeHttpServer::Response{200, "x TRANSLATED_TEXT='done';", false};
        });
        SetDataValue(QLatin1String(FrmTranslate::ServiceKey), server.base());
        FrmMovie *m = player();
        m->pWord = QStringLiteral("two\r\nlines");
        m->MnuTranslate_Click();
        FrmTranslate *t = FrmTranslate::openWindow();
        QVERIFY(t);
        QCOMPARE(t->RTB1->Text(), QStringLiteral("two lines"));
        QTRY_COMPARE(t->RTB2->Text(), QStringLiteral("done"));
        QVERIFY(server.requests.first().contains(QStringLiteral("&tl=")));
        delete t;
    }
};

QTEST_MAIN(TstFilmWords)
#include "tst_filmwords.moc"
