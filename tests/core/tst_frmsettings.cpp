#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/delaywords.h"
#include "core/frmsettings.h"
#include "core/frmspeechvoice.h"
#include "core/languagetext.h"
#include "core/restart.h"
#include "core/settingsstore.h"
#include "platform/processes/shellapp.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QtTest>

class TstFrmSettings : public QObject
{
    Q_OBJECT

    static QString userValue(const char *name)
    {
        return Database::scalar(
                   QStringLiteral("SELECT parametervalue FROM settings WHERE userid=? AND parametername=?"),
                   {appState().UserId(), QString::fromLatin1(name)})
            .toString();
    }
    static QString setValue(const char *name)
    {
        return Database::scalar(
                   QStringLiteral(
                       "SELECT parametervalue FROM librarysettings WHERE libraryid=? AND parametername=?"),
                   {appState().LibraryId(), QString::fromLatin1(name)})
            .toString();
    }
    static void choose(QComboBox *combo, const QString &text)
    {
        const int i = combo->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }

private Q_SLOTS:
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        coreHooks() = CoreHooks();
    }
    void cleanup()
    {
        Restart::setLauncher({});
        Restart::setEnder({});
    }

    // The dialog shows every stored setting; each control writes its own at once, the sizes are
    // written by OK (a text that is no positive number leaves its size), and opening writes the
    // set's test order once with its current value.
    void roundTrip()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        AppState &s = appState();
        s.SetEditImageProgram(QStringLiteral("/opt/paint tools/mtpaint"));
        s.SetTranslateFrom(QStringLiteral("English"));
        s.SetTranslateTo(QStringLiteral("Persian"));
        s.SetWiktionaryLanguage(QStringLiteral("german"));
        s.SetMaxAudioFileSize(2500000);
        s.SetMaxVideoFileSize(10000000);
        s.SetMaxImageFileSize(1000000);
        s.SetStarWords(true);
        s.SetHighlightColor(0x00FFFF);
        s.TestOrder = 2;
        s.DefaultDelayList = QStringLiteral("Day{1,2}");
        s.setLanguageMember(QStringLiteral("en"));
        QVERIFY(setValue("testorder").isEmpty());

        {
            FrmSettings w;
            QCOMPARE(w.TxtPaint->text(), QStringLiteral("mtpaint"));
            QCOMPARE(w.TxtAudio->text(), QStringLiteral("2"));
            QCOMPARE(w.TxtVideo->text(), QStringLiteral("10"));
            QCOMPARE(w.TxtImage->text(), QStringLiteral("1"));
            QCOMPARE(w.CmbFrom->currentText(), QStringLiteral("English"));
            QCOMPARE(w.CmbTo->currentText(), QStringLiteral("Persian"));
            QCOMPARE(w.CmbWik->currentText(), QStringLiteral("german"));
            QCOMPARE(w.CmbFrom->count(), 25);
            QCOMPARE(w.CmbLang->currentText(), QStringLiteral("en"));
            QCOMPARE(w.TxtDelays->text(), DelaysInWords(QStringLiteral("Day{1,2}")));
            QVERIFY(w.ChkOtherFlashCard->isChecked());
            QCOMPARE(w.CmbTestOrder->count(), 4);
            QCOMPARE(w.CmbTestOrder->currentIndex(), 2);
            QCOMPARE(w.Lb1Highlight->palette().color(QPalette::Window), QColor(255, 255, 0));
            QVERIFY(!w.CmdDelays->isEnabled());
            QCOMPARE(setValue("testorder"), QStringLiteral("2"));

            choose(w.CmbFrom, QStringLiteral("french"));
            choose(w.CmbTo, QStringLiteral("danish"));
            choose(w.CmbWik, QStringLiteral("Arabic"));
            w.CmbTestOrder->setCurrentIndex(3);
            Q_EMIT w.CmbTestOrder->activated(3);
            w.ChkOtherFlashCard->click();
            w.TxtAudio->setText(QStringLiteral("1.5"));
            w.TxtVideo->setText(QStringLiteral("abc"));
            w.TxtImage->setText(QStringLiteral("0"));
            QCOMPARE(userValue("translatefrom"), QStringLiteral("french"));
            QCOMPARE(userValue("maxaudiofilesize"), QStringLiteral("2500000"));
            w.CmdOK->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(userValue("translatefrom"), QStringLiteral("french"));
        QCOMPARE(userValue("translateto"), QStringLiteral("danish"));
        QCOMPARE(userValue("wiktionarylanguage"), QStringLiteral("Arabic"));
        QCOMPARE(userValue("starwords"), QStringLiteral("False"));
        QCOMPARE(setValue("testorder"), QStringLiteral("3"));
        QCOMPARE(userValue("maxaudiofilesize"), QStringLiteral("1500000"));
        QCOMPARE(userValue("maxvideofilesize"), QStringLiteral("10000000"));
        QCOMPARE(userValue("maximagefilesize"), QStringLiteral("1000000"));

        // A second opening shows what the first one stored.
        FrmSettings again;
        QCOMPARE(again.CmbFrom->currentText(), QStringLiteral("french"));
        QCOMPARE(again.CmbTestOrder->currentIndex(), 3);
        QCOMPARE(again.TxtAudio->text(), QStringLiteral("1"));
        QVERIFY(!again.ChkOtherFlashCard->isChecked());
    }

    // A delay list is shown in words of the interface language, never as it is stored.
    void delaysInWords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("words");
        QTest::newRow("default, English") << "en"
                                          << "Day{0.083,2,4,8,16}"
                                          << "2 hours, 2 days, 4 days, 8 days, 16 days";
        QTest::newRow("default, Persian") << "fa"
                                          << "Day{0.083,2,4,8,16}"
                                          << "۲ ساعت، ۲ روز، ۴ روز، ۸ روز، ۱۶ روز";
        QTest::newRow("one, parts and never") << "en"
                                              << "day{1, 0.5,0.01,1.5,0}"
                                              << "1 day, 12 hours, 14 minutes, 1.5 days, never";
        QTest::newRow("no list") << "en"
                                 << "weekly"
                                 << "weekly";
    }
    void delaysInWords()
    {
        QFETCH(QString, language);
        QFETCH(QString, list);
        QFETCH(QString, words);
        TestDataFolder data;
        QVERIFY(data.isValid());
        useShippedLanguage(language);
        QCOMPARE(DelaysInWords(list), words);
        // The Settings window shows the set's default list so.
        appState().DefaultDelayList = list;
        FrmSettings w;
        QCOMPARE(w.TxtDelays->text(), words);
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("whole") << "10" << true << qint64(10000000);
        QTest::newRow("fraction") << "1.5" << true << qint64(1500000);
        QTest::newRow("blanks") << " 3 " << true << qint64(3000000);
        QTest::newRow("largest") << "2147" << true << qint64(2147000000);
        QTest::newRow("too large") << "2148" << false << qint64(0);
        QTest::newRow("zero") << "0" << false << qint64(0);
        QTest::newRow("negative") << "-3" << false << qint64(0);
        QTest::newRow("text") << "abc" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("infinite") << "inf" << false << qint64(0);
    }
    void sizes()
    {
        QFETCH(QString, text);
        QFETCH(bool, changes);
        QFETCH(qint64, bytes);
        qint64 got = 0;
        QCOMPARE(FrmSettings::sizeFromText(text, &got), changes);
        if (changes)
            QCOMPARE(got, bytes);
        QCOMPARE(FrmSettings::megabytesText(2500000), QStringLiteral("2"));
        QCOMPARE(FrmSettings::megabytesText(999999), QStringLiteral("0"));
    }

    // Why the hot key is off shows in the dialog, and nothing shows while it works.
    void hotKeyNotice()
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().languageText.setValue(QStringLiteral("hotkeytaken"),
                                         QStringLiteral("taken by another program"));
        {
            FrmSettings w;
            QVERIFY(w.LblHotKey->isHidden());
        }
        SetDataValue(QStringLiteral("HotKeyNotice"), QStringLiteral("hotkeytaken"));
        FrmSettings w;
        QVERIFY(!w.LblHotKey->isHidden());
        QCOMPARE(w.LblHotKey->text(), QStringLiteral("taken by another program"));
    }

    // A language click stores the language, says so, and starts a new copy without the command
    // line before the main window closes; choosing the same language restarts too.
    void languageRestarts()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        QStringList args;
        QList<bool> ends;
        Restart::setLauncher([&](const QString &, const QStringList &a) {
            args = a;
            return true;
        });
        Restart::setEnder([&](bool endNow) { ends << endNow; });
        Prompt::setAnswerer({});
        Prompt::queueAnswers({1, 1});
        FrmSettings w;
        choose(w.CmbLang, QStringLiteral("fa"));
        QCOMPARE(GetDataValue(QStringLiteral("language")), QStringLiteral("fa"));
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).text, GetLangText(QStringLiteral("%232%")));
        QCOMPARE(args, QStringList({"--after", QString::number(QCoreApplication::applicationPid())}));
        QCOMPARE(ends, QList<bool>({false}));
        choose(w.CmbLang, QStringLiteral("fa"));
        QCOMPARE(ends.size(), 2);
    }

    // The controls that ask first: a cancelled question changes nothing.
    void dialogs()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        AppState &s = appState();
        s.DefaultDelayList = QStringLiteral("Day{0.083,2,4,8,16}");
        QString delaysShown;
        QString delaysAnswer = QStringLiteral("1,3,9");
        coreHooks().showTestDelays = [&](const QString &list, QWidget *) {
            delaysShown = list;
            return delaysAnswer;
        };
        QTemporaryFile notAProgram;
        QVERIFY(notAProgram.open());
        QVariantList answers{QColor(255, 0, 0),
                             QColor(),
                             QStringLiteral("/bin/sh"),
                             notAProgram.fileName(),
                             1, // the word that it is no program
                             QString(),
                             QStringLiteral("fa"),
                             QVariant(),
                             QVariant()};
        Prompt::setAnswerer({});
        Prompt::queueAnswers(answers);
        FrmSettings w;
        QVERIFY(w.CmdDelays->isEnabled());

        w.Lb1Highlight_Click();
        QCOMPARE(s.HighlightColor, qint64(255));
        QCOMPARE(userValue("highlightcolor"), QStringLiteral("255"));
        w.Lb1Highlight_Click();
        QCOMPARE(userValue("highlightcolor"), QStringLiteral("255"));
        QCOMPARE(w.Lb1Highlight->palette().color(QPalette::Window), QColor(255, 0, 0));

        w.CmdPaint->click();
        QCOMPARE(s.EditImageProgram, QStringLiteral("/bin/sh"));
        QCOMPARE(GetDataValue(QStringLiteral("EditImageProgram")), QStringLiteral("/bin/sh"));
        QCOMPARE(w.TxtPaint->text(), QStringLiteral("sh"));
        w.CmdPaint->click();
        QCOMPARE(Prompt::asked().size(), 5);
        QCOMPARE(Prompt::asked().at(4).kind, Prompt::MessageBox);
        QVERIFY(
            spokenText(Prompt::asked().at(4).text).contains(QFileInfo(notAProgram.fileName()).fileName()));
        w.CmdPaint->click();
        QCOMPARE(GetDataValue(QStringLiteral("EditImageProgram")), QStringLiteral("/bin/sh"));

        w.CmdTTS->click();
        QCOMPARE(GetDataValue(QLatin1String(FrmSpeechVoice::SpeechVoiceKey)), QStringLiteral("fa"));
        w.CmdTTS->click();
        QCOMPARE(GetDataValue(QLatin1String(FrmSpeechVoice::SpeechVoiceKey)), QStringLiteral("fa"));

        w.CmdDelays->click();
        QCOMPARE(delaysShown, QStringLiteral("Day{0.083,2,4,8,16}"));
        QCOMPARE(s.DefaultDelayList, QStringLiteral("Day{1,3,9}"));
        QCOMPARE(w.TxtDelays->text(), DelaysInWords(QStringLiteral("Day{1,3,9}")));
        QCOMPARE(Database::scalar(QStringLiteral("SELECT defaulttestmod FROM libraries WHERE id=?"),
                                  {s.LibraryId()})
                     .toString(),
                 QStringLiteral("Day{1,3,9}"));
        delaysAnswer.clear();
        w.CmdDelays->click();
        QCOMPARE(s.DefaultDelayList, QStringLiteral("Day{1,3,9}"));

        w.CmdRepair->click();
        QCOMPARE(Prompt::asked().last().kind, Prompt::Modal);
        QCOMPARE(Prompt::asked().last().extra.toString(), QStringLiteral("FrmRepair"));
        QCOMPARE(Prompt::pendingAnswers(), 0);
    }

    // The voice window lists "automatic" and the installed voices and shows the stored one.
    void voiceWindow()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        SetDataValue(QLatin1String(FrmSpeechVoice::SpeechVoiceKey), QStringLiteral("fa"));
        FrmSpeechVoice w;
        QCOMPARE(w.CmbVoice->itemData(0).toString(), QString());
        if (w.CmbVoice->count() == 1)
            QSKIP("no espeak-ng data installed");
        QCOMPARE(w.voice(), QStringLiteral("fa"));
        w.selectVoice(QStringLiteral("no such voice"));
        QCOMPARE(w.voice(), QString());
    }
};

QTEST_MAIN(TstFrmSettings)
#include "tst_frmsettings.moc"
