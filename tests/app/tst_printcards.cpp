// The study ribbon's Print, as the wired program has it: the print window opens over the open
// set, and its run leaves a PDF whose back pages hold each card's side B behind its side A.
#include "app/wiring.h"
#include "cards/flashcardrecord.h"
#include "core/appstate.h"
#include "platform/widgets/prompt.h"
#include "print/frmprintsettings.h"
#include "study/studycommands.h"
#include "study/studyhooks.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class TstPrintCards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printEntryOpensThePrintWindow()
    {
        TestDataFolder data;
        data.addUserAndSet();
        wireProgram();
        QVERIFY(StudyCommands::isAvailable(QStringLiteral("Print")));
        for (int i = 1; i <= 3; ++i) {
            FlashCardRecord c;
            c.userid = appState().UserId();
            c.libraryid = appState().LibraryId();
            c.qnrtext = QStringLiteral("word %1").arg(i);
            c.ansrtext = QStringLiteral("meaning %1").arg(i);
            c.insert();
        }

        QWidget main;
        studyHooks().showPrintSettings(&main);
        QPointer<FrmPrintSettings> w = FrmPrintSettings::instance();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->CmbList->count(), 3); // no card list from the study view

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set.pdf"));
        Prompt::setAnswerer([path](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal)
                return path;
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        w->CmdPrint_Click();
        Prompt::setAnswerer({});
        QVERIFY(QFile(path).size() > 1000);
        QTRY_VERIFY(!w);
    }
};

QTEST_MAIN(TstPrintCards)
#include "tst_printcards.moc"
