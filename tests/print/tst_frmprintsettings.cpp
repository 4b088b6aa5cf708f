// The print window: its options and defaults in both languages, the cards it selects, and the
// whole road from Print to a PDF file, with the questions it asks answered in advance.
#include "support/hangguard.h"
#include "support/screenreaderlabels.h"
#include "support/shippedlanguage.h"
#include "support_print.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "core/writefailuretext.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "print/frmprintsettings.h"
#include "print/printqueue.h"
#include "print/printselection.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

const QString Refusal = QStringLiteral("Destination \"office\" is not accepting jobs.");
const QString Stopped = QStringLiteral("Paused for maintenance");

QStringList messages()
{
    QStringList texts;
    for (const Prompt::Question &q : Prompt::asked())
        if (q.kind == Prompt::MessageBox)
            texts << q.text;
    return texts;
}

// Answers the printer dialog with a file (or nothing: cancelled) and every message with OK.
void answerPrinter(const QString &pdfPath)
{
    Prompt::clear();
    Prompt::setAnswerer([pdfPath](const Prompt::Question &q) -> QVariant {
        if (q.kind == Prompt::Modal && q.extra == QStringLiteral("QPrintDialog"))
            return pdfPath.isEmpty() ? QVariant() : QVariant(pdfPath);
        return 1;
    });
}

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    const QString data = QString::fromLatin1(f.readAll());
    int n = 0;
    for (auto it = page.globalMatch(data); it.hasNext(); it.next())
        ++n;
    return n;
}

QString longRtf()
{
    return QStringLiteral("{\\rtf1\\ansi ") + QString(3100, QLatin1Char('x')) + QStringLiteral("\\par}");
}

// The gathered cards' side A texts, as "a b c".
QString gatheredTexts(const PrintOptions &options)
{
    QStringList texts;
    for (const PrintCard &c :
         PrintSelection::gather(options, appState().UserId(), appState().LibraryId(), 45000))
        texts << c.QnText;
    return texts.join(QLatin1Char(' '));
}
} // namespace

class TestFrmPrintSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_data->addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        Prompt::clear();
    }

    void cleanup()
    {
        PrintQueue::setAnswerer({});
        Prompt::setAnswerer({});
        Prompt::clear();
        m_data.reset();
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("sideA");
        QTest::newRow("en") << "en"
                            << "All cards"
                            << "Side A";
        QTest::newRow("fa") << "fa"
                            << "همهٔ کارت‌ها"
                            << "سمت الف";
    }

    void defaults()
    {
        QFETCH(QString, language);
        QFETCH(QString, list);
        QFETCH(QString, sideA);
        useShippedLanguage(language);
        FrmPrintSettings w;
        QCOMPARE(w.isRightToLeft(), language == QLatin1String("fa"));
        QCOMPARE(w.CmbList->count(), 3);
        QCOMPARE(w.CmbList->currentText(), list);
        QCOMPARE(w.CmbSort->count(), 6);
        QCOMPARE(w.CmbSort->currentIndex(), 0);
        QCOMPARE(items(w.CmbQuality), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(w.CmbQuality->currentText(), QStringLiteral("3"));
        QCOMPARE(items(w.CmbCardsPerPage), QStringList({"8", "15"}));
        QCOMPARE(w.CmbCardsPerPage->currentText(), QStringLiteral("15"));
        QCOMPARE(w.CmbAddEnters->count(), 11);
        QCOMPARE(w.CmbAddEnters->currentText(), QStringLiteral("0"));
        QCOMPARE(w.CmbColor->count(), 2);
        QCOMPARE(w.CmbColor->currentIndex(), 0);
        QCOMPARE(items(w.CmbScale[0]), QStringList({"100", "90", "110"}));
        QCOMPARE(w.CmbScale[1]->currentText(), QStringLiteral("100"));
        QCOMPARE(w.CmbStart->currentText(), QStringLiteral("1"));
        QCOMPARE(w.CmbEnd->currentText(), QStringLiteral("15"));
        QCOMPARE(w.CmbGroup->currentText(), QStringLiteral("0"));
        QVERIFY(w.ChkPrintSide[0]->isChecked() && w.ChkPrintSide[1]->isChecked() && w.ChkPic->isChecked());
        QVERIFY(!w.ChkRemoveEnters->isChecked() && !w.ChkDetail->isChecked());
        QCOMPARE(w.ChkPrintSide[1]->text(), sideA);

        const PrintOptions o = w.readOptions();
        QCOMPARE(o.quality, 3);
        QCOMPARE(o.cardsPerPage, 15);
        QCOMPARE(o.start, 1);
        QCOMPARE(o.end, 15);
        QVERIFY(!o.black);

        // Each box is named by its label for assistive technology.
        for (QWidget *box : std::initializer_list<QWidget *>{
                 w.CmbList, w.CmbSort, w.CmbStart, w.CmbEnd, w.CmbGroup, w.CmbColor, w.CmbQuality,
                 w.CmbCardsPerPage, w.CmbAddEnters, w.CmbScale[0], w.CmbScale[1]})
            QVERIFY2(namingLabels(box).size() == 1, qPrintable(box->objectName()));

        // Every control lies whole inside the window, and no two overlap.
        QList<QWidget *> controls;
        for (QWidget *c : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            controls << c;
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QVERIFY2(w.rect().contains(controls.at(i)->geometry()), qPrintable(controls.at(i)->objectName()));
            for (qsizetype k = i + 1; k < controls.size(); ++k)
                QVERIFY2(!controls.at(i)->geometry().intersects(controls.at(k)->geometry()),
                         qPrintable(controls.at(i)->objectName() + QLatin1Char('/') +
                                    controls.at(k)->objectName()));
        }

        // QUENDAL_SHOTS names a folder for a picture of the window, to look at it.
        if (const QString shots = qEnvironmentVariable("QUENDAL_SHOTS"); !shots.isEmpty()) {
            w.show();
            QTest::qWait(200);
            QDir().mkpath(shots);
            w.grab().save(shots + QStringLiteral("/print-") + language + QStringLiteral(".png"));
        }
    }

    // "To" proposes the last card of a list shorter than the usual 15 (not 15 for a set of two),
    // follows the list chosen, and keeps a number the user typed.
    void toFollowsTheList()
    {
        const int first = addCard({});
        addCard({});
        const int third = addCard({});
        {
            FrmPrintSettings w;
            QCOMPARE(w.CmbEnd->currentText(), QStringLiteral("3"));
            w.CmbList->setCurrentIndex(PrintOptions::AskedToday); // none asked today
            QCOMPARE(w.CmbEnd->currentText(), QStringLiteral("15"));
            w.CmbList->setCurrentIndex(PrintOptions::AllCards);
            QCOMPARE(w.CmbEnd->currentText(), QStringLiteral("3"));
            w.CmbEnd->setEditText(QStringLiteral("7"));
            w.CmbList->setCurrentIndex(PrintOptions::AskedToday);
            QCOMPARE(w.CmbEnd->currentText(), QStringLiteral("7"));
        }
        FrmPrintSettings ticked(QStringLiteral("(%1,%2)").arg(first).arg(third));
        QCOMPARE(ticked.CmbList->currentIndex(), int(PrintOptions::CardList));
        QCOMPARE(ticked.CmbEnd->currentText(), QStringLiteral("2"));
    }

    // A card list handed over is offered as "List" and chosen; it is the window's own and goes
    // with it.
    void cardList()
    {
        const int a = addCard({rtfText(QStringLiteral("a"))});
        addCard({rtfText(QStringLiteral("b"))});
        const int c = addCard({rtfText(QStringLiteral("c"))});
        FrmPrintSettings w(QStringLiteral("(%1,%2)").arg(c).arg(a));
        QCOMPARE(w.CmbList->count(), 4);
        QCOMPARE(w.CmbList->currentText(), QStringLiteral("List"));
        const PrintOptions o = w.readOptions();
        QCOMPARE(o.list, int(PrintOptions::CardList));
        const QList<PrintCard> cards =
            PrintSelection::gather(o, appState().UserId(), appState().LibraryId(), SerialDate::today());
        QCOMPARE(cards.size(), 2);
        QVERIFY(cards.at(0).QnText.contains(QLatin1String(" a\\par")));
        QVERIFY(cards.at(1).QnText.contains(QLatin1String(" c\\par")));
    }

    // The four lists and six orders, over cards with boxes, dates and a disabled one.
    void selection_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("cards");
        QTest::newRow("all, by id") << 0 << 0 << "p q r s";
        QTest::newRow("all, box descending") << 0 << 1 << "s q r p";
        QTest::newRow("all, box ascending") << 0 << 2 << "p q r s";
        QTest::newRow("all, last asked") << 0 << 3 << "r p s q";
        QTest::newRow("all, title") << 0 << 4 << "s r q p";
        QTest::newRow("all, number") << 0 << 5 << "q p s r";
        QTest::newRow("asked today, box 1") << 1 << 0 << "p";
        QTest::newRow("asked today") << 2 << 0 << "p r";
        QTest::newRow("list") << 3 << 0 << "q t";
    }

    void selection()
    {
        QFETCH(int, list);
        QFETCH(int, sort);
        QFETCH(QString, cards);
        // letter, box, last asked (45000 is "today"), title, number, disabled
        struct Row
        {
            const char *text;
            int box;
            double asked;
            const char *title;
            int number;
            bool disabled;
        };
        const Row rows[] = {{"p", 1, 45000.3, "zeta", 2, false},
                            {"q", 2, 44990, "gamma", 1, false},
                            {"r", 2, 45000.9, "delta", 9, false},
                            {"s", 4, 44999, "alpha", 5, false},
                            {"t", 5, 45000.5, "beta", 3, true}};
        QMap<QString, int> ids;
        for (const Row &r : rows) {
            const int id = addCard({QString::fromLatin1(r.text)});
            ids[QString::fromLatin1(r.text)] = id;
            Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=?, lastaskdate=?, title=?, "
                                          "flashcardnumber=?, disabled=? WHERE id=?"),
                           {r.box, r.asked, QString::fromLatin1(r.title), r.number, r.disabled, id});
        }
        PrintOptions o;
        o.list = list;
        o.sort = sort;
        o.cardIds = QStringLiteral("(%1, %2, 0, x)").arg(ids["t"]).arg(ids["q"]);
        QCOMPARE(gatheredTexts(o), cards);
    }

    // Side texts from their files, leading line breaks removed on request, pictures only when
    // asked for.
    void gathering()
    {
        const int set = appState().LibraryId();
        CardSpec spec;
        spec.qnRtf = QStringLiteral("{\\rtf1\\ansi\\pard\\par\\par Two lines down\\par}");
        spec.ansRtf = longRtf();
        spec.qnPicture = writePicture(set, QStringLiteral("p.png"), Qt::red);
        spec.qnType = 5;
        spec.percentA = -30;
        addCard(spec);

        PrintOptions o;
        QList<PrintCard> cards = PrintSelection::gather(o, appState().UserId(), set, 45000);
        QCOMPARE(cards.size(), 1);
        QVERIFY(cards.at(0).AnsText.startsWith(QLatin1String("{\\rtf1")));
        QVERIFY(cards.at(0).AnsText.size() > 3000);
        QCOMPARE(cards.at(0).QnPicture, QStringLiteral("p.png"));
        QCOMPARE(cards.at(0).QnShare, -70);
        QCOMPARE(cards.at(0).AnsPicture, QString());
        QCOMPARE(cards.at(0).QnText, spec.qnRtf);

        o.removeEnters = true;
        o.pictures = false;
        cards = PrintSelection::gather(o, appState().UserId(), set, 45000);
        QCOMPARE(cards.at(0).QnPicture, QString());
        QCOMPARE(cards.at(0).QnShare, 0);
        RichTextBox box;
        box.setTextRTF(cards.at(0).QnText);
        QCOMPARE(box.Text(), QStringLiteral("Two lines down"));
        QCOMPARE(PrintSelection::removeLeadingEnters(spec.ansRtf, box), spec.ansRtf);
    }

    // A wrong range says "Error!", an empty choice that nothing was printed; the window stays open
    // with its options and nothing is asked of the printer.
    void nothingToPrint_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("from 0") << 3 << "0"
                                << "15"
                                << "Error!";
        QTest::newRow("from above to") << 3 << "3"
                                       << "2"
                                       << "Error!";
        QTest::newRow("from beyond the cards") << 3 << "5"
                                               << "15"
                                               << "Error!";
        QTest::newRow("no number") << 3 << "one"
                                   << "15"
                                   << "Error!";
        QTest::newRow("no cards") << 0 << "1"
                                  << "15"
                                  << "No card is in this choice, so nothing was printed.";
    }

    void nothingToPrint()
    {
        QFETCH(int, cards);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        for (int k = 0; k < cards; ++k)
            addCard({});
        answerPrinter(QString());
        FrmPrintSettings *w = FrmPrintSettings::open(nullptr);
        QPointer<FrmPrintSettings> alive(w);
        w->CmbStart->setEditText(from);
        w->CmbEnd->setEditText(to);
        w->CmdPrint_Click();
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(alive->CmbStart->currentText(), from);
        delete alive.data();
    }

    // Print, the printer dialog answered with a file: a PDF of every sheet's two pages, the
    // window closed. A cancelled printer dialog prints nothing and closes the window too.
    void printToFile()
    {
        for (int k = 1; k <= 9; ++k)
            addColouredCard(k);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cards.pdf"));

        answerPrinter(QString());
        QPointer<FrmPrintSettings> w = FrmPrintSettings::open(nullptr);
        w->CmdPrint_Click();
        QVERIFY(!QFile::exists(path));
        QVERIFY(!w->isVisible());
        QTRY_VERIFY(!w);

        answerPrinter(path);
        w = FrmPrintSettings::open(nullptr);
        w->CmbCardsPerPage->setCurrentIndex(0); // eight a page: two sheets
        w->CmbQuality->setCurrentIndex(0);
        w->CmdPrint_Click();
        QVERIFY(messages().isEmpty()); // no pause for a file
        QCOMPARE(pdfPages(path), 4);
        QTRY_VERIFY(!w);
        if (havePdfRasteriser()) {
            const QList<QImage> pages = rasterisePdf(path, 30);
            QCOMPARE(pages.size(), 4);
        }
    }

    // A PDF file that cannot be written fails the print, and the message names the file and why.
    void pdfThatCannotBeWritten()
    {
        addColouredCard(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cards.pdf"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/in the way")));
        answerPrinter(path);
        QPointer<FrmPrintSettings> w = FrmPrintSettings::open(nullptr);
        w->CmdPrint_Click();
        QCOMPARE(messages(), QStringList{GetLangText(QStringLiteral("printfailed")) + QLatin1Char('\n') +
                                         WriteFailureText(path, EISDIR)});
        QVERIFY(w->isVisible());
        delete w;
    }

    // The progress window shows once the printer is chosen, not hidden under the print dialog.
    void progressAfterThePrinter()
    {
        addColouredCard(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cards.pdf"));
        QPointer<FrmPrintSettings> w = FrmPrintSettings::open(nullptr);
        bool progressShown = true;
        Prompt::clear();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind != Prompt::Modal)
                return 1;
            const QList<FrmProgress *> shown = w->findChildren<FrmProgress *>();
            progressShown =
                std::any_of(shown.cbegin(), shown.cend(), [](FrmProgress *p) { return p->isVisible(); });
            return path;
        });
        w->CmdPrint_Click();
        QVERIFY(!progressShown);
        QVERIFY(pdfPages(path) > 0);
        QTRY_VERIFY(!w);
    }

    // A printer's jobs as the print system answers them (before a job, then after it): a refused
    // job says so, with the system's words, and asks for no turning of sheets; a job that waits
    // in a stopped queue is said to have not printed yet, and the user chooses whether side A
    // follows it.
    void printerAnswers_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("turnAnswer"); // to the box that offers side A after a waiting side B
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("closed");
        const QString refused = QStringLiteral("printfailed\n") + Refusal;
        QTest::newRow("taken") << QStringList{"taken", "taken", "taken", "taken"} << 1 << QStringList{"%154%"}
                               << true;
        QTest::newRow("side B refused")
            << QStringList{"taken", "refused"} << 1 << QStringList{refused} << false;
        QTest::newRow("refused before a page")
            << QStringList{"refused"} << 1 << QStringList{refused} << false;
        QTest::newRow("side A refused") << QStringList{"taken", "taken", "taken", "refused"} << 1
                                        << QStringList{"%154%", refused} << false;
        QTest::newRow("both wait") << QStringList{"taken", "waiting", "taken", "waiting"} << 1
                                   << QStringList{"printwaitsideb\n" + Stopped, "printwaiting\n" + Stopped}
                                   << true;
        QTest::newRow("side B waits, side A left out")
            << QStringList{"taken", "waiting"} << 2 << QStringList{"printwaitsideb\n" + Stopped} << true;
        QTest::newRow("side B waits, side A taken") << QStringList{"taken", "waiting", "taken", "taken"} << 1
                                                    << QStringList{"printwaitsideb\n" + Stopped} << true;
    }

    void printerAnswers()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, turnAnswer);
        QFETCH(QStringList, expected);
        QFETCH(bool, closed);
        for (int k = 1; k <= 9; ++k)
            addColouredCard(k);
        QTemporaryDir dir;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal)
                return QVariantMap{{QStringLiteral("printer"), dir.filePath(QStringLiteral("printer.pdf"))}};
            return q.buttons == 1 ? turnAnswer : 1;
        });
        QStringList asked;
        PrintQueue::setAnswerer([&](const QString &, bool before) -> PrintQueue::Answer {
            asked << (before ? QStringLiteral("before") : QStringLiteral("after"));
            const QString a = answers.value(asked.size() - 1);
            if (a == QStringLiteral("refused"))
                return {PrintQueue::Refused, Refusal};
            if (a == QStringLiteral("waiting"))
                return {PrintQueue::Waiting, Stopped};
            return {};
        });

        QPointer<FrmPrintSettings> w = FrmPrintSettings::open(nullptr);
        w->CmbCardsPerPage->setCurrentIndex(0);
        w->CmbQuality->setCurrentIndex(0);
        w->CmdPrint_Click();
        QCOMPARE(asked.size(), answers.size());
        QStringList shown;
        for (QString key : expected) {
            const QString note = key.section(QLatin1Char('\n'), 1);
            key = key.section(QLatin1Char('\n'), 0, 0);
            shown << GetLangText(key) + (note.isEmpty() ? QString() : QLatin1Char('\n') + note);
        }
        QCOMPARE(messages(), shown);
        if (closed) {
            QTRY_VERIFY(!w);
        } else {
            QVERIFY(w && w->isVisible() && !w->running());
            QVERIFY(w->CmdPrint->isEnabled());
            delete w.data();
        }
    }

    // The window comes once: opened again it comes to the front; a new card list starts it anew.
    void oneWindow()
    {
        FrmPrintSettings *first = FrmPrintSettings::open(nullptr);
        first->CmbEnd->setEditText(QStringLiteral("40"));
        QCOMPARE(FrmPrintSettings::open(nullptr), first);
        QCOMPARE(first->CmbEnd->currentText(), QStringLiteral("40"));
        QPointer<FrmPrintSettings> old(first);
        FrmPrintSettings *second = FrmPrintSettings::open(nullptr, QStringLiteral("(1,2)"));
        QVERIFY(!old);
        QCOMPARE(second->ExportCardIds, QStringLiteral("(1,2)"));
        QCOMPARE(second->CmbEnd->currentText(), QStringLiteral("15"));
        delete second;
        QCOMPARE(FrmPrintSettings::instance(), nullptr);
    }

private:
    std::unique_ptr<TestDataFolder> m_data;
};

QTEST_MAIN(TestFrmPrintSettings)
#include "tst_frmprintsettings.moc"
