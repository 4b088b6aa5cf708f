#include "core/appstate.h"
#include "core/frmdelay.h"
#include "core/frminputbox.h"
#include "core/frmlanguage.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "core/support_languagefolder.h"
#include "core/windowlook.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/paintedtext.h"
#include "support/testpaths.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Types text as key presses that carry it (keyClicks cannot send Persian text).
void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Runs action on the modal window that the next call opens, once it is up.
template <typename Window, typename Action> void whenModal(Action action, int delayMs = 0)
{
    QTimer::singleShot(delayMs, qApp, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *window = qobject_cast<Window *>(modal);
        if (!window) {
            if (modal)
                modal->close();
            QFAIL("the expected window is not the modal one");
        }
        action(window);
    });
}

QList<LanguageFile::Row> shippedRows(const QString &code)
{
    return LanguageFile::readSource(TestPaths::source() + QStringLiteral("/resources/lang/") + code +
                                    QStringLiteral(".txt"));
}

// The visible buttons of a message box, left to right.
QStringList buttonsLeftToRight(FrmMsgBox &box)
{
    QList<QPushButton *> shown;
    for (QPushButton *b : {box.CmdOK, box.CmdYes, box.CmdNo, box.CmdCancel})
        if (b->isVisible())
            shown.append(b);
    std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList names;
    for (QPushButton *b : shown)
        names.append(b->objectName());
    return names;
}
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        appState().reset();
        FrmMsgBox::MsgBoxResult = 0;
    }

    void messageBoxButtonsAndKeys_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("enterAnswer");
        QTest::addColumn<int>("escAnswer");
        const QStringList ok{QStringLiteral("CmdOK")};
        QTest::newRow("notice 0") << 0 << ok << 1 << 1;
        QTest::newRow("error icon 16") << 16 << ok << 1 << 1;
        QTest::newRow("information icon 64") << 64 << ok << 1 << 1;
        QTest::newRow("yes/no with question icon 36") << 36 << ok << 1 << 1;
        QTest::newRow("OK/Cancel 1") << 1 << QStringList{QStringLiteral("CmdOK"), QStringLiteral("CmdCancel")}
                                     << 1 << 2;
        QTest::newRow("Yes/No/Cancel 3")
            << 3
            << QStringList{QStringLiteral("CmdYes"), QStringLiteral("CmdNo"), QStringLiteral("CmdCancel")}
            << 6 << 2;
        QTest::newRow("Yes/No 4") << 4 << QStringList{QStringLiteral("CmdYes"), QStringLiteral("CmdNo")} << 6
                                  << 7;
    }

    void messageBoxButtonsAndKeys()
    {
        QFETCH(int, code);
        QFETCH(QStringList, buttons);
        QFETCH(int, enterAnswer);
        QFETCH(int, escAnswer);

        FrmMsgBox box;
        box.Setmsgbo1(QStringLiteral("Go on?"), code, QStringLiteral("Title"));
        box.show();
        QCOMPARE(buttonsLeftToRight(box), buttons);
        // The rightmost button stands at the right end of the row.
        QCOMPARE(box.findChild<QPushButton *>(buttons.last())->x(), twipsToPixels(3900));
        QCOMPARE(box.windowTitle(), QStringLiteral("Title"));
        QCOMPARE(box.LblMsg->text(), QStringLiteral("Go on?"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(FrmMsgBox::MsgBoxResult, enterAnswer);
        QVERIFY(!box.isVisible());

        FrmMsgBox second;
        second.Setmsgbo1(QStringLiteral("Go on?"), code, QString());
        second.show();
        QTest::keyClick(&second, Qt::Key_Escape);
        QCOMPARE(FrmMsgBox::MsgBoxResult, escAnswer);
        QVERIFY(!second.isVisible());
    }

    void messageBoxAnswersByButton_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << 1 << QStringLiteral("CmdOK") << 1;
        QTest::newRow("Cancel") << 1 << QStringLiteral("CmdCancel") << 2;
        QTest::newRow("Yes") << 3 << QStringLiteral("CmdYes") << 6;
        QTest::newRow("No of three") << 3 << QStringLiteral("CmdNo") << 7;
        QTest::newRow("Cancel of three") << 3 << QStringLiteral("CmdCancel") << 2;
        QTest::newRow("No") << 4 << QStringLiteral("CmdNo") << 7;
    }

    void messageBoxAnswersByButton()
    {
        QFETCH(int, code);
        QFETCH(QString, button);
        QFETCH(int, answer);
        whenModal<FrmMsgBox>([button](FrmMsgBox *box) {
            QTest::mouseClick(box->findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QCOMPARE(ShowMsgBox(QStringLiteral("Question"), code, QStringLiteral("T")), answer);
        QCOMPARE(FrmMsgBox::MsgBoxResult, answer);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A screen reader hears every message as a dialog in its modal state, and one that warns (its
    // error or warning icon) as an alert.
    void messageBoxReadAsDialogOrAlert_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("role");
        QTest::newRow("notice") << 0 << int(QAccessible::Dialog);
        QTest::newRow("question") << 4 << int(QAccessible::Dialog);
        QTest::newRow("information icon") << 64 << int(QAccessible::Dialog);
        QTest::newRow("error icon") << 16 << int(QAccessible::AlertMessage);
        QTest::newRow("warning icon") << 48 << int(QAccessible::AlertMessage);
    }
    void messageBoxReadAsDialogOrAlert()
    {
        QFETCH(int, code);
        QFETCH(int, role);
        InstallScreenReaderText();
        int heard = -1;
        bool modal = false;
        whenModal<FrmMsgBox>([&](FrmMsgBox *box) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
            heard = int(iface->role());
            modal = iface->state().modal;
            box->reject();
        });
        ShowMsgBox(QStringLiteral("Careful"), code, QString());
        QCOMPARE(heard, role);
        QVERIFY(modal);
    }

    void closeBoxNeverRepeatsAnEarlierAnswer()
    {
        whenModal<FrmMsgBox>([](FrmMsgBox *box) { QTest::mouseClick(box->CmdYes, Qt::LeftButton); });
        QCOMPARE(ShowMsgBox(QStringLiteral("first"), 4), 6);
        whenModal<FrmMsgBox>([](FrmMsgBox *box) { box->close(); });
        QCOMPARE(ShowMsgBox(QStringLiteral("second"), 4), 7);
        whenModal<FrmMsgBox>([](FrmMsgBox *box) { box->close(); });
        QCOMPARE(ShowMsgBox(QStringLiteral("third"), 3), 2);
    }

    void emptyTitleGivesProgramCaption()
    {
        LanguageFolder folder;
        folder.install(QStringLiteral("en"), shippedRows(QStringLiteral("en")));
        ApplyLanguage(nullptr, QStringLiteral("prompt"));
        FrmMsgBox box;
        box.Setmsgbo1(QStringLiteral("x"), 0, QString());
        QCOMPARE(box.windowTitle(), GetLangText(QStringLiteral("%242%")));
        QCOMPARE(box.windowTitle(), QStringLiteral("Morvik Quendal"));
        box.Setmsgbo1(QStringLiteral("x"), 0, QStringLiteral("Oops!"));
        QCOMPARE(box.windowTitle(), QStringLiteral("Oops!"));
    }

    void messageBoxInPersianLiesRightToLeft()
    {
        LanguageFolder folder;
        folder.install(QStringLiteral("fa"), shippedRows(QStringLiteral("fa")));
        ApplyLanguage(nullptr, QStringLiteral("prompt"));
        FrmMsgBox box;
        box.Setmsgbo1(GetLangText(QStringLiteral("%223%")) + QStringLiteral("\r\nFile: a.qdp"), 3, QString());
        box.show();
        // A carriage return would upset the right-to-left lines.
        QCOMPARE(box.LblMsg->text(), GetLangText(QStringLiteral("%223%")) + QStringLiteral("\nFile: a.qdp"));
        QCOMPARE(box.CmdYes->text(), QStringLiteral("بله"));
        QCOMPARE(box.CmdNo->text(), QStringLiteral("خیر"));
        QCOMPARE(box.CmdCancel->text(), QStringLiteral("انصراف"));
        QCOMPARE(box.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(box.LblMsg->layoutDirection(), Qt::RightToLeft);
        QVERIFY(QStyle::visualAlignment(box.LblMsg->layoutDirection(), box.LblMsg->alignment()) &
                Qt::AlignRight);
        // Mirrored: Yes at the right, Cancel at the left.
        QCOMPARE(buttonsLeftToRight(box), QStringList({QStringLiteral("CmdCancel"), QStringLiteral("CmdNo"),
                                                       QStringLiteral("CmdYes")}));
        QCOMPARE(box.CmdCancel->x(), box.width() - twipsToPixels(3900) - box.CmdCancel->width());
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(FrmMsgBox::MsgBoxResult, 6);
    }

    // A text beyond the design's area makes the box grow as far as the screen allows and scroll
    // beyond it; every line can be reached, and the buttons stay under the text at the right.
    void messageBoxFitsItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("taller");
        QTest::addColumn<int>("wider"); // 1 yes, 0 no, -1 as the screen's size asks
        QTest::addColumn<bool>("scrolls");
        QStringList notes{QStringLiteral("Adding from the spreadsheet is finished."),
                          QStringLiteral("Cards added: 40. Rows left out: 3. Media files not found: 9.")};
        for (int i = 1; i <= 12; ++i)
            notes << QStringLiteral("Row %1: /home/sara/pictures/cat%1.jpg was not found; the card was added "
                                    "without it.")
                         .arg(i);
        QStringList many;
        for (int i = 1; i <= 1000; ++i)
            many << QStringLiteral("Line %1").arg(i);
        const QString path = QStringLiteral("/home/sara/") +
                             QStringLiteral("very-long-folder-name/").repeated(4) + QStringLiteral("cat.jpg");
        QTest::newRow("short") << "Go on?" << false << false << 0 << false;
        QTest::newRow("twelve notes") << notes.join(QLatin1Char('\n')) << false << true << -1 << false;
        QTest::newRow("twelve notes, right to left")
            << notes.join(QLatin1Char('\n')) << true << true << -1 << false;
        QTest::newRow("a thousand lines") << many.join(QLatin1Char('\n')) << false << true << -1 << true;
        QTest::newRow("a path longer than the box") << "Not found: " + path << false << false << 1 << false;
        QTest::newRow("a path longer than the screen")
            << "Not found: " + path.repeated(8) << false << false << 1 << false;
    }

    void messageBoxFitsItsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, rtl);
        QFETCH(bool, taller);
        QFETCH(int, wider);
        QFETCH(bool, scrolls);
        FrmMsgBox box;
        box.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        box.Setmsgbo1(text, 1, QStringLiteral("T"));
        centreOnScreen(&box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QSize design(twipsToPixels(5340), twipsToPixels(2355));
        QCOMPARE(box.height() > design.height(), taller);
        if (wider >= 0)
            QCOMPARE(box.width() > design.width(), wider == 1);
        QVERIFY(box.height() >= design.height() && box.width() >= design.width());
        const QRect screen = box.screen()->availableGeometry();
        QVERIFY(box.width() <= screen.width() && box.height() <= screen.height());
        auto *area = box.findChild<QScrollArea *>();
        QVERIFY(area);
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        // Every line can be read: the text is as tall as it needs at its width, in full or by
        // scrolling, and no word is cut at the side.
        QVERIFY(box.LblMsg->height() >= box.LblMsg->heightForWidth(box.LblMsg->width()));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        const QRect shown(box.LblMsg->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
        QVERIFY(shown.bottom() >= box.LblMsg->height() - 1);
        QVERIFY(rtl || shown.right() >= box.LblMsg->width() - 1);
        // The buttons: under the text, inside the box, the right one at the text's right edge (mirrored
        // from right to left).
        for (QPushButton *b : {box.CmdOK, box.CmdCancel}) {
            QVERIFY(b->geometry().top() > area->geometry().bottom());
            QVERIFY(box.rect().contains(b->geometry()));
        }
        if (rtl)
            QCOMPARE(box.CmdCancel->geometry().left(), area->geometry().left());
        else
            QCOMPARE(box.CmdCancel->geometry().right(), area->geometry().right());
        QTest::keyClick(&box, Qt::Key_Escape);
        QCOMPARE(FrmMsgBox::MsgBoxResult, 2);
    }

    // A path in a message is shown as it is written, so that it can be copied out and used, and
    // never broken over two lines: not at its separators, nor at a blank in a folder's name,
    // wherever the words before it leave it, in English and in Persian.
    void pathStaysWholeOnOneLine_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("rtl");
        const QString data = QStringLiteral("/home/sara/morvik/quendal 2");
        const QString deep = QStringLiteral("/home/sara/") + QStringLiteral("my-cards/").repeated(3) +
                             QStringLiteral("quendal 2/data/pictures");
        QTest::newRow("data folder") << data << false;
        QTest::newRow("data folder, right to left") << data << true;
        QTest::newRow("deep folder") << deep << false;
        QTest::newRow("deep folder, right to left") << deep << true;
    }
    void pathStaysWholeOnOneLine()
    {
        QFETCH(QString, path);
        QFETCH(bool, rtl);
        const QString before = rtl ? QStringLiteral("دیسک پوشهٔ داده‌ها ")
                                   : QStringLiteral("The disk of the data folder ");
        const QString after = rtl ? QStringLiteral(" پر است. روی آن دیسک جا باز کنید.")
                                  : QStringLiteral(" is full. Make room on that disk.");
        // Words of one letter before the path move it along the line a little at a time.
        for (int words = 0; words <= 60; ++words) {
            const QString text = before + QStringLiteral("a ").repeated(words) + isolatePath(path) + after;
            FrmMsgBox box;
            box.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            box.Setmsgbo1(text, 0, QStringLiteral("T"));
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            const auto [first, last] = linesHolding(*box.LblMsg, path);
            QVERIFY2(first >= 0, qPrintable(QStringLiteral("%1 words: the path is not whole").arg(words)));
            QVERIFY2(first == last, qPrintable(QStringLiteral("%1 words: the path breaks").arg(words)));
        }
    }

    // A message too long for the box is read to its end from the keyboard: the answer keeps the
    // first focus, Tab reaches the text, the page keys scroll it, and Enter still answers.
    void longMessageScrollsByKeyboard()
    {
        QStringList many;
        for (int i = 1; i <= 1000; ++i)
            many << QStringLiteral("Line %1").arg(i);
        FrmMsgBox box;
        box.Setmsgbo1(many.join(QLatin1Char('\n')), 1, QStringLiteral("T"));
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        auto *area = box.findChild<QScrollArea *>();
        QVERIFY(area && area->verticalScrollBar()->maximum() > 0);
        QWidget *first = QApplication::focusWidget();
        QVERIFY(qobject_cast<QPushButton *>(first));
        for (int i = 0; i < 4 && QApplication::focusWidget() != area; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), area);
        QTest::keyClick(area, Qt::Key_PageDown);
        QVERIFY(area->verticalScrollBar()->value() > 0);
        QTest::keyClick(area, Qt::Key_Return);
        QCOMPARE(FrmMsgBox::MsgBoxResult, 1);
    }

    void inputBoxReplacesTheSelectedProposal()
    {
        FrmInputBox box;
        box.Text1->setText(QStringLiteral("proposal"));
        box.show();
        QTRY_COMPARE(box.Text1->selectedText(), QStringLiteral("proposal"));
        typeText(box.Text1, QStringLiteral("سلام"));
        QCOMPARE(box.Text1->text(), QStringLiteral("سلام"));
        QTest::mouseClick(box.CmdOK, Qt::LeftButton);
        QCOMPARE(FrmInputBox::InputBoxResult, QStringLiteral("سلام"));
        QVERIFY(!box.isVisible());
    }

    void showInputBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed, Enter") << QStringLiteral("enter") << QStringLiteral("کتاب");
        QTest::newRow("typed, OK") << QStringLiteral("ok") << QStringLiteral("کتاب");
        QTest::newRow("Cancel") << QStringLiteral("cancel") << QString();
        QTest::newRow("Esc") << QStringLiteral("esc") << QString();
        QTest::newRow("close box") << QStringLiteral("close") << QString();
    }

    void showInputBox()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        whenModal<FrmInputBox>(
            [how](FrmInputBox *box) {
                QCOMPARE(box->Label1->text(), QStringLiteral("Name of the new tag:"));
                QCOMPARE(box->windowTitle(), QStringLiteral("Tags"));
                typeText(box->Text1, QStringLiteral("کتاب"));
                if (how == QLatin1String("enter"))
                    QTest::keyClick(box->Text1, Qt::Key_Return);
                else if (how == QLatin1String("ok"))
                    QTest::mouseClick(box->CmdOK, Qt::LeftButton);
                else if (how == QLatin1String("cancel"))
                    QTest::mouseClick(box->CmdCancel, Qt::LeftButton);
                else if (how == QLatin1String("esc"))
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    box->close();
            },
            150); // after the proposal was selected
        QCOMPARE(ShowInputBox(QStringLiteral("Name of the new tag:"), QStringLiteral("Tags"),
                              QStringLiteral("New tag")),
                 expected);
    }

    void progressBarAndNumber()
    {
        FrmProgress progress;
        QCOMPARE(progress.Label2->text(), QStringLiteral("0%"));
        QCOMPARE(progress.PValue(), 0);

        progress.setPValue(50);
        QCOMPARE(progress.barWidthTwips(), 2092.5);
        QCOMPARE(progress.Shape2->width(), twipsToPixels(2092.5));
        QCOMPARE(progress.Label2->text(), QStringLiteral("50"));
        QCOMPARE(progress.PValue(), 50);

        progress.setPValue(150);
        QCOMPARE(progress.barWidthTwips(), 4185.0);
        QCOMPARE(progress.Label2->text(), QStringLiteral("50"));
        QCOMPARE(progress.PValue(), 150);

        progress.setPValue(0);
        QCOMPARE(progress.barWidthTwips(), 0.0);
        QCOMPARE(progress.Label2->text(), QStringLiteral("0"));
    }

    void progressCancel()
    {
        FrmProgress::ProgressCancelled = true;
        auto first = std::make_unique<FrmProgress>();
        QVERIFY(!FrmProgress::ProgressCancelled);
        first->show();
        QTest::mouseClick(first->CmdCancel, Qt::LeftButton);
        QVERIFY(FrmProgress::ProgressCancelled);
        QVERIFY(first->isVisible()); // the job closes it
        first.reset();
        FrmProgress second;
        QVERIFY(!FrmProgress::ProgressCancelled);
    }

    void delayPausesWhileEventsRun()
    {
        bool timerFired = false;
        QTimer::singleShot(20, qApp, [&timerFired] { timerFired = true; });
        QElapsedTimer clock;
        clock.start();
        FrmDelay delay;
        delay.exec();
        QVERIFY(clock.elapsed() >= 140);
        QVERIFY(timerFired);
    }

    void centredAtTheSizeItIsShown()
    {
        // A dialog over a window, sized by its layout only when shown (as the font setting and
        // the same-title question are): its middle, not its corner, stands in the screen's middle.
        QWidget owner;
        QDialog dialog(&owner);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QString(80, QLatin1Char('x')), &dialog));
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
        layout->setSizeConstraint(QLayout::SetFixedSize);
        centreOnScreen(&dialog);
        QCOMPARE(dialog.size(), layout->totalSizeHint());
        const QPoint middle = dialog.screen()->availableGeometry().center();
        QVERIFY2((dialog.geometry().center() - middle).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(dialog.x()).arg(dialog.y())));
        // A window given its size keeps it.
        QDialog sized(&owner);
        sized.resize(300, 200);
        centreOnScreen(&sized);
        QCOMPARE(sized.size(), QSize(300, 200));
    }

    void languageWindow_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("OK keeps the listed name")
            << QStringLiteral("GERMAN") << true << QStringLiteral("german");
        QTest::newRow("Cancel") << QStringLiteral("Persian") << false << QString();
        QTest::newRow("unlisted name chooses nothing") << QStringLiteral("klingon") << true << QString();
    }

    void languageWindow()
    {
        QFETCH(QString, current);
        QFETCH(bool, ok);
        QFETCH(QString, chosen);
        appState().ChosenLanguage = QStringLiteral("stale");
        whenModal<FrmLanguage>([ok](FrmLanguage *window) {
            QCOMPARE(window->CmbLang->count(), 25);
            QTest::mouseClick(ok ? window->CmdOK : window->CmdCancel, Qt::LeftButton);
        });
        QCOMPARE(FrmLanguage::choose(current), chosen);
        QCOMPARE(appState().ChosenLanguage, chosen);
    }

    // With QUENDAL_SCREENSHOTS set to a folder, saves the windows in English and Persian there.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QUENDAL_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("QUENDAL_SCREENSHOTS is not set");
        QDir().mkpath(folder);
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("fa")}) {
            LanguageFolder languages;
            appState().FormBackColor = colorFromWin(0xFFD7BF);
            languages.install(code, shippedRows(code));
            ApplyLanguage(nullptr, QStringLiteral("prompt"));

            FrmMsgBox box;
            box.Setmsgbo1(GetLangText(QStringLiteral("%223%")), 3, QString());
            box.show();
            QVERIFY(box.grab().save(folder + QStringLiteral("/msgbox_") + code + QStringLiteral(".png")));

            FrmMsgBox notice;
            notice.Setmsgbo1(GetLangText(QStringLiteral("%105%")), 0, QString());
            notice.show();
            QVERIFY(notice.grab().save(folder + QStringLiteral("/notice_") + code + QStringLiteral(".png")));

            FrmInputBox input;
            input.Label1->setText(labelText(GetLangText(QStringLiteral("%78%")) + QStringLiteral("\r\n") +
                                            GetLangText(QStringLiteral("%201%:")) +
                                            QStringLiteral(" verbs")));
            input.setWindowTitle(GetLangText(QStringLiteral("%52%")));
            input.Text1->setText(code == QLatin1String("fa") ? QStringLiteral("فعل‌ها")
                                                             : QStringLiteral("verbs"));
            input.show();
            QTest::qWait(100);
            QVERIFY(input.grab().save(folder + QStringLiteral("/inputbox_") + code + QStringLiteral(".png")));

            FrmProgress progress;
            progress.Label1->setText(GetLangText(QStringLiteral("%123%")));
            progress.show();
            progress.setPValue(40);
            QVERIFY(
                progress.grab().save(folder + QStringLiteral("/progress_") + code + QStringLiteral(".png")));

            FrmLanguage language;
            language.show();
            QVERIFY(
                language.grab().save(folder + QStringLiteral("/language_") + code + QStringLiteral(".png")));
        }
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
