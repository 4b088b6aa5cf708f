// The study ribbon's Report, as the wired program has it: the report window opens modeless over
// the open set, once, and follows the answers given while it is open.
#include "app/wiring.h"
#include "core/appstate.h"
#include "core/database.h"
#include "report/diagram.h"
#include "report/frmchart.h"
#include "study/studycommands.h"
#include "study/studyhooks.h"
#include "support/hangguard.h"
#include "support/selectionfixture.h"
#include "support/testdatafolder.h"

#include <QPointer>
#include <QTest>

class TstReportWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reportEntryOpensTheReportWindow()
    {
        TestDataFolder data;
        const int set = data.addUserAndSet();
        wireProgram();
        QVERIFY(StudyCommands::isAvailable(QStringLiteral("Report")));
        const int card = SelectionFixture::addCard(set, appState().UserId(), 2, 0);

        QWidget main;
        studyHooks().showReport(&main);
        QPointer<FrmChart> w = FrmChart::instance();
        QVERIFY(w && w->isVisible() && !w->isModal());
        QCOMPARE(w->Diagram1->BoxCount[2], 1);
        studyHooks().showReport(&main); // a second Report brings the same window forward
        QCOMPARE(FrmChart::instance(), w.data());

        Database::exec(QStringLiteral("UPDATE flashcard SET boxnumber=3 WHERE id=?"), {card});
        w->Timer1_Timer();
        QCOMPARE(w->Diagram1->BoxCount[3], 1);
        w->close();
        QTRY_VERIFY(!w);
    }
};

QTEST_MAIN(TstReportWindow)
#include "tst_reportwindow.moc"
