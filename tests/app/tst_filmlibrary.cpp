// A word from the library: a word picked on a card is searched in the subtitle and text library,
// the player shows where it stands, a word picked there becomes a new card with a picture of the
// player, and a line is translated.
#include "app/wiring.h"
#include "authoring/frmadd.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/settingsstore.h"
#include "films/frmmovie.h"
#include "films/frmtranslate.h"
#include "films/srtindex.h"
#include "library/usersettings.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/fakehttpserver.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QMenu>
#include <QMouseEvent>
#include <QtTest>

class TstFilmLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wordFromTheLibraryToACard()
    {
        TestDataFolder data;
        data.addUserAndSet();
        wireProgram();
        UserSettings::load();
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });

        QTemporaryDir library;
        QFile story(library.filePath(QStringLiteral("story.txt")));
        QVERIFY(story.open(QIODevice::WriteOnly));
        story.write("Once upon a time.\r\nThe river runs by the house.\r\n");
        story.close();
        appState().SetSrtEnable(true);
        appState().SetSrtPath(SrtFolders::join({library.path()}));

        QVERIFY(coreHooks().searchSubtitles);
        coreHooks().searchSubtitles(QStringLiteral("river"));
        QPointer<FrmMovie> m = FrmMovie::instance();
        QVERIFY(m);
        QCOMPARE(m->MatchCount, 1);
        QVERIFY(m->RTB->Text().contains(QStringLiteral("The river runs")));

        // "house" picked on the panel becomes a card with the player's picture.
        m->RTB->setSelStart(int(m->RTB->Text().indexOf(QStringLiteral("house"))) + 2);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                            m->RTB->viewport()->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(m->RTB->viewport(), &release);
        QCOMPARE(m->pWord, QStringLiteral("house"));
        QVERIFY(m->AddMnu->isEnabled());
        m->ShowMnu->hide();
        m->AddMnu->trigger();
        QTRY_VERIFY(FrmAdd::instance());
        FrmAdd *add = FrmAdd::instance();
        QCOMPARE(add->flashCard(1)->text(), QStringLiteral("house"));
        QVERIFY(add->flashCard(2)->text().contains(QStringLiteral("{story.txt}")));
        QVERIFY(add->flashCard(2)->text().contains(QStringLiteral("The river runs by the house.")));
        QVERIFY(!add->flashCard(2)->ImageFilename().isEmpty());
        delete add;

        // A line of the card view translated.
        FakeHttpServer server([](const QString &) {
            return FakeHttpServer::Response{200, "<p>TRANSLATED_TEXT='رود';</p>", false};
        });
        SetDataValue(QLatin1String(FrmTranslate::ServiceKey), server.base());
        QVERIFY(coreHooks().translateText);
        coreHooks().translateText(QStringLiteral("river"));
        QTRY_COMPARE(FrmTranslate::openWindow()->RTB2->Text(), QStringLiteral("رود"));
        delete FrmTranslate::openWindow();
        delete m;
        SrtIndex::shared().clear();
    }
};

QTEST_MAIN(TstFilmLibrary)
#include "tst_filmlibrary.moc"
