// Every number the program shows or a screen reader hears is written in the interface language's
// digits: the set view's counts, the study view's counters and status, a card side's name, the box
// button, the report chart's count axis and the new-cards question's number box; in English as
// in Persian.
#include "cardview/flashcard.h"
#include "platform/richtext/richtextbox.h"
#include "core/appstate.h"
#include "library/library.h"
#include "platform/widgets/screenreader.h"
#include "report/frmchart.h"
#include "study/frmaddnew.h"
#include "study/quendal.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support_programwindows.h"

#include <QAccessible>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QString spokenName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// What is wrong with the digits of a text, or nothing: it holds a number, and every digit is the
// language's own.
QString digitFault(const QString &text, bool persian)
{
    bool number = false;
    for (const QChar c : text) {
        if (!c.isDigit())
            continue;
        number = true;
        if ((c.unicode() < 0x80) == persian)
            return QStringLiteral("digits of another language in \"%1\"").arg(text);
    }
    return number ? QString() : QStringLiteral("no number in \"%1\"").arg(text);
}

// The text a control shows and the name a screen reader hears for it.
QStringList shownAndSpoken(QWidget *w)
{
    QStringList texts{w->property("text").toString(), spokenName(w)};
    return texts;
}

// The study view with its first card on show.
std::unique_ptr<Quendal> studyView()
{
    auto view = std::make_unique<Quendal>();
    appState().hostedView = view.get();
    view->resize(900, 640);
    view->show();
    QApplication::setActiveWindow(view.get());
    if (QTest::qWaitFor([&] { return view->TmrNext.isActive() || view->CardShown(); }, HangGuardMs) &&
        view->TmrNext.isActive())
        view->TmrNext_Timer();
    QTest::qWaitFor([&] { return view->CardShown(); }, HangGuardMs);
    return view;
}

} // namespace

class TstInterfaceDigits : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindowsFixture> m_fixture;

private Q_SLOTS:
    void initTestCase() { InstallScreenReaderText(); }

    void init()
    {
        m_fixture = openProgramWindowsFixture();
        QVERIFY(m_fixture);
    }

    void cleanup()
    {
        useShippedLanguage(QStringLiteral("en"));
        m_fixture.reset();
    }

    void numbersInTheLanguagesDigits_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("language");
        for (const char *place : {"set counts", "study counters", "study status", "card side", "box button",
                                  "new card view's box button", "chart count axis", "new cards box"}) {
            for (const char *language : {"en", "fa"})
                QTest::addRow("%s, %s", place, language) << place << language;
        }
    }

    void numbersInTheLanguagesDigits()
    {
        QFETCH(QString, place);
        QFETCH(QString, language);
        useShippedLanguage(language);
        const bool persian = language == QLatin1String("fa");
        QStringList texts;
        std::unique_ptr<QWidget> window;
        if (place == QLatin1String("set counts")) {
            auto *view = new Library;
            window.reset(view);
            view->show();
            QTRY_VERIFY(view->ListUsers->count() > 0);
            view->ListUsers->setCurrentRow(0);
            QTRY_VERIFY(!view->LblAllSubs->text().isEmpty());
            for (QLabel *count :
                 {view->LblAllSubs, view->LblTodaySubs, view->LblLearnedSubs, view->LblNotPassed})
                texts << shownAndSpoken(count);
        } else if (place == QLatin1String("study counters") || place == QLatin1String("study status") ||
                   place == QLatin1String("card side") || place == QLatin1String("box button")) {
            std::unique_ptr<Quendal> view = studyView();
            QVERIFY(view->CardShown());
            if (place == QLatin1String("study counters")) {
                texts << shownAndSpoken(view->LblKnow) << shownAndSpoken(view->LblDontKnow);
            } else if (place == QLatin1String("study status")) {
                texts << shownAndSpoken(view->Label1);
            } else if (place == QLatin1String("card side")) {
                texts << view->FlashCard1->label() << spokenName(view->FlashCard1->RTBHwnd());
            } else {
                texts << shownAndSpoken(view->FlashCard1->CmdBoxNumber);
            }
            window = std::move(view);
        } else if (place == QLatin1String("new card view's box button")) {
            auto *card = new FlashCard;
            window.reset(card);
            texts << shownAndSpoken(card->CmdBoxNumber);
        } else if (place == QLatin1String("chart count axis")) {
            auto *chart = new FrmChart;
            window.reset(chart);
            chart->show();
            QVERIFY(QTest::qWaitForWindowExposed(chart));
            chart->CmbChart->setCurrentIndex(0);
            chart->CmbChart_Click();
            chart->resize(chart->size() + QSize(1, 1)); // laid out again with its axis labels
            // The labels along the count axis: texts of the chart's scene that are numbers alone.
            const auto axisLabels = [chart] {
                QStringList numbers;
                for (QGraphicsItem *item : chart->MSChart1->scene()->items()) {
                    auto *label = dynamic_cast<QGraphicsTextItem *>(item);
                    const QString text = label ? label->toPlainText() : QString();
                    if (!text.isEmpty() &&
                        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
                        numbers << text;
                }
                return numbers;
            };
            QTRY_VERIFY_WITH_TIMEOUT(axisLabels().size() >= 2, 10000);
            texts << axisLabels();
        } else {
            auto *question = new FrmAddNew;
            window.reset(question);
            question->show();
            texts << question->TxtNum->text();
        }
        QVERIFY(!texts.isEmpty());
        for (const QString &text : std::as_const(texts)) {
            const QString fault = digitFault(text, persian);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // The new-cards question's box shows what is typed in the interface language's digits, and
    // reads a Persian keyboard's digits and Latin ones alike.
    void newCardsBoxTakesEitherDigits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << "en"
                                 << "123";
        QTest::newRow("Persian") << "fa"
                                 << "۱۲۳";
    }

    void newCardsBoxTakesEitherDigits()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        useShippedLanguage(language);
        FrmAddNew question;
        question.show();
        question.TxtNum->setFocus();
        question.TxtNum->selectAll();
        // A Persian keyboard's digit, a Latin one, and one that is no digit.
        for (const QString &typed :
             {QStringLiteral("۱"), QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("٣")}) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(question.TxtNum, &key);
        }
        QCOMPARE(question.TxtNum->text(), shown);
        question.CmdOK->click();
        QCOMPARE(question.answer().count, 123);
    }
};

QTEST_MAIN(TstInterfaceDigits)
#include "tst_interfacedigits.moc"
