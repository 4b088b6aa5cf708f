// The card view's state, properties, host contract and layout.
#include "cards/cardsidestore.h"
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/cardbutton.h"
#include "cardview/cardvideoplayer.h"
#include "cardview/shownpictures.h"
#include "core/appstate.h"
#include "core/database.h"
#include "platform/pictures/metafile.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QAccessible>
#include <QtTest>

namespace {
// A view that counts its automatic readings.
class CountingView : public FlashCard
{
public:
    using FlashCard::FlashCard;
    int reads = 0;
    qint16 Read(qint16 mode) override
    {
        ++reads;
        return FlashCard::Read(mode);
    }
};

QStringList videoLog;

// Every row of the card table, as text, to show that nothing was written.
QString cardTable()
{
    QString out;
    QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM flashcard ORDER BY id"));
    while (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            out += q.value(i).toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
    }
    return out;
}

void setCardProperty(FlashCard &view, const QString &property, const QString &value)
{
    if (property == QLatin1String("Percent"))
        view.setPercent(value.toInt());
    else if (property == QLatin1String("testMod"))
        view.setTestMod(value);
    else if (property == QLatin1String("flashMod"))
        view.setFlashMod(value.toInt());
    else if (property == QLatin1String("detail"))
        view.setDetail(value);
    else if (property == QLatin1String("flashtype"))
        view.setFlashtype(value);
    else
        QFAIL(qPrintable("unknown property " + property));
}
} // namespace

class TstFlashCard : public QObject
{
    Q_OBJECT

    // One data folder for the whole run (each test makes its own cards): making a database
    // for every row would cost more than the tests.
    std::unique_ptr<TestDataFolder> m_data;
    int m_set = 0;

    // Only a drawing that never ends reaches it.
    static constexpr int DrawingGuard = 60000;

    // A file of the set's pictures with these bytes; its path.
    QString writeImageFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = MediaStore::filePath(m_set, MediaStore::Image, name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_set = m_data->addUserAndSet();
        Prompt::queueAnswers({}); // any question a test does not expect aborts it
        MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
        CardVideoPlayer::setObserver(
            [](CardVideoPlayer *, CardVideoPlayer::Action action, const QString &file) {
                videoLog << QStringLiteral("%1 %2").arg(int(action)).arg(QFileInfo(file).fileName());
            });
    }

    void cleanupTestCase() { m_data.reset(); }

    void init()
    {
        appState().StarWords = false;
        Prompt::clear();
        videoLog.clear();
    }

    // A stored card's view writes each property into its row at once.
    void propertyWritesRow_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("Percent below 20") << 0 << "Percent"
                                          << "10"
                                          << "mediapercenta" << QVariant(20);
        QTest::newRow("Percent beyond -80") << 0 << "Percent"
                                            << "-95"
                                            << "mediapercenta" << QVariant(-80);
        QTest::newRow("Percent 0 stays") << 0 << "Percent"
                                         << "0"
                                         << "mediapercenta" << QVariant(0);
        QTest::newRow("Percent side B") << 1 << "Percent"
                                        << "55"
                                        << "mediapercentb" << QVariant(55);
        QTest::newRow("testMod") << 0 << "testMod"
                                 << "Day{1,3}"
                                 << "testmod" << QVariant("Day{1,3}");
        QTest::newRow("flashMod") << 1 << "flashMod"
                                  << "3"
                                  << "flashmod" << QVariant(3);
        QTest::newRow("detail, apostrophe") << 0 << "detail"
                                            << "it's <x>"
                                            << "detail" << QVariant("it's <x>");
        QTest::newRow("flashtype side A") << 0 << "flashtype"
                                          << "5"
                                          << "qntype" << QVariant(5);
        QTest::newRow("flashtype 0.5 is 1") << 0 << "flashtype"
                                            << "0.5"
                                            << "qntype" << QVariant(1);
        QTest::newRow("flashtype side B") << 1 << "flashtype"
                                          << "4"
                                          << "anstype" << QVariant(4);
    }

    void propertyWritesRow()
    {
        QFETCH(int, side);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        const int id = storeCard(QStringLiteral("card"), QStringLiteral("a"));
        Database::exec(QStringLiteral("UPDATE flashcard SET mediapercenta=33, mediapercentb=33, qntype=9, "
                                      "anstype=9, flashmod=0, testmod='x' WHERE id=?"),
                       {id});
        RecordingHost host;
        FlashCard view(&host);
        view.setQnAns(side);
        view.setId(id);
        setCardProperty(view, property, value);
        QCOMPARE(cardValue(id, column).toString(), expected.toString());
    }

    // A card not stored (the add-card window's 0) or a generated test (-1) writes nothing.
    void notStoredCardWritesNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("new card") << 0;
        QTest::newRow("generated test") << -1;
    }

    void notStoredCardWritesNothing()
    {
        QFETCH(int, id);
        storeCard(QStringLiteral("card"), QStringLiteral("a"));
        const QString before = cardTable();
        RecordingHost host;
        FlashCard view(&host);
        view.setId(id);
        for (const auto &[p, v] : QList<std::pair<QString, QString>>{{"Percent", "40"},
                                                                     {"testMod", "Day{9}"},
                                                                     {"flashMod", "7"},
                                                                     {"detail", "d"},
                                                                     {"flashtype", "5"}})
            setCardProperty(view, p, v);
        view.setShow(1);
        QCOMPARE(cardTable(), before);
        QCOMPARE(view.Percent(), 40);
        QCOMPARE(view.flashtype(), QStringLiteral("5"));
    }

    // flashMod tells the host, SetIKnow first; a failing host call ends the setter there.
    void flashModTellsHost()
    {
        const int id = storeCard(QStringLiteral("card"), QStringLiteral("a"));
        RecordingHost host;
        FlashCard view(&host);
        view.setId(id);
        view.setFlashMod(3);
        QCOMPARE(host.calls, (QStringList{"SetIKnow 3", "SetFlashMod 3"}));
        host.calls.clear();
        host.throwing = QStringLiteral("SetIKnow");
        view.setFlashMod(6);
        QVERIFY(host.calls.isEmpty());
        QCOMPARE(view.flashMod(), 6);
        QCOMPARE(cardValue(id, QStringLiteral("flashmod")).toInt(), 6);
    }

    // Loading a stored side through the filler normalises its split and tells the host.
    void fillerLoadsStoredSide()
    {
        const int id =
            storeCard(QStringLiteral("card"), QStringLiteral("{\\rtf1 hello}"), QStringLiteral("b"));
        Database::exec(QStringLiteral("UPDATE flashcard SET mediapercentb=15 WHERE id=?"), {id});
        const FlashCardRecord card = *FlashCardRecord::load(id);
        RecordingHost host;
        CountingView a(&host), b(&host);
        FlashCardSide sideA = card.side(0);
        sideA.reveal = true;
        ShowFlashCardSide(a, sideA);
        b.hide();
        ShowFlashCardSide(b, card.side(1));
        // Filled views are on show and paint again, a hidden one included.
        for (FlashCard *v : {static_cast<FlashCard *>(&a), static_cast<FlashCard *>(&b)}) {
            QVERIFY(!v->isHidden());
            QVERIFY(v->updatesEnabled());
        }
        QCOMPARE(a.showState(), qint16(1));
        QCOMPARE(a.reads, 1);
        QCOMPARE(b.showState(), qint16(0));
        QCOMPARE(a.text(), QStringLiteral("hello"));
        QVERIFY(a.Locked());
        // Every paragraph has the view's margins, and the caret is at the start.
        QCOMPARE(a.RTB->SelStart(), 0);
        a.RTB->setSelLength(int(a.RTB->Text().size()) + 1);
        QCOMPARE(a.RTB->SelIndent(), std::optional<int>(90));
        QCOMPARE(a.RTB->SelRightIndent(), std::optional<int>(90));
        QCOMPARE(a.Percent(), -30);
        QCOMPARE(b.Percent(), 20);
        QCOMPARE(cardValue(id, QStringLiteral("mediapercenta")).toInt(), -30);
        QCOMPARE(cardValue(id, QStringLiteral("mediapercentb")).toInt(), 20);
        QCOMPARE(host.callsOf(QStringLiteral("SetFlashMod")).size(), 2);
        QVERIFY(b.CmdBoxNumber->isHidden());
        QVERIFY(!a.CmdBoxNumber->isHidden());
        QCOMPARE(a.CmdBoxNumber->text(), boxName(1));
    }

    // A fill stores nothing the row holds already; what it normalises (a split share shown as the
    // side's default or within its bounds) is stored in one step once the side is whole.
    void fillStoresOnlyWhatItNormalised_data()
    {
        QTest::addColumn<QVariant>("rowShare");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("storedShare");
        QTest::newRow("shown before") << QVariant(-30) << 0 << -30;
        QTest::newRow("never shown") << QVariant(0) << 1 << -30;
        QTest::newRow("share beyond its bounds") << QVariant(-95) << 1 << -80;
    }

    void fillStoresOnlyWhatItNormalised()
    {
        QFETCH(QVariant, rowShare);
        QFETCH(int, changes);
        QFETCH(int, storedShare);
        const int id = storeCard(QStringLiteral("card"), QStringLiteral("a"), QStringLiteral("b"));
        Database::exec(QStringLiteral("UPDATE flashcard SET mediapercenta=?, qntype=5 WHERE id=?"),
                       {rowShare, id});
        const FlashCardRecord card = *FlashCardRecord::load(id);
        RecordingHost host;
        FlashCard view(&host);
        int stored = 0;
        const auto counting = QObject::connect(&CardSideStore::instance(), &CardSideStore::changed,
                                               [&](const CardSideStore::Changed &c) {
                                                   QCOMPARE(c.cardId, id);
                                                   ++stored;
                                               });
        ShowFlashCardSide(view, card.side(0));
        QObject::disconnect(counting);
        QCOMPARE(stored, changes);
        QCOMPARE(cardValue(id, QStringLiteral("mediapercenta")).toInt(), storedShare);
        QCOMPARE(cardValue(id, QStringLiteral("qntype")).toInt(), 5);
        QCOMPARE(view.sideType(), 5);
    }

    // A screen reader finds nothing of a covered side but its cover: the answer is not read out
    // before it is shown.
    void coveredSideHiddenFromScreenReaders()
    {
        const int id =
            storeCard(QStringLiteral("card"), QStringLiteral("question"), QStringLiteral("secret answer"));
        const FlashCardRecord card = *FlashCardRecord::load(id);
        RecordingHost host;
        host.resize(600, 400);
        FlashCard b(&host);
        b.setGeometry(0, 0, 600, 400);
        ShowFlashCardSide(b, card.side(1));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(b.showState(), qint16(0));
        QCOMPARE(b.text(), QStringLiteral("secret answer"));

        // Everything assistive technology can reach from the window: names, values and texts.
        const auto exposed = [&] {
            QStringList found;
            std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *i, int depth) {
                if (!i || depth > 20)
                    return;
                found << i->text(QAccessible::Name) << i->text(QAccessible::Value);
                if (QAccessibleTextInterface *t = i->textInterface())
                    found << t->text(0, t->characterCount());
                for (int c = 0; c < i->childCount(); ++c)
                    walk(i->child(c), depth + 1);
            };
            walk(QAccessible::queryAccessibleInterface(&host), 0);
            return found.join(QLatin1Char('|'));
        };
        QVERIFY2(!exposed().contains(QLatin1String("secret answer")), qPrintable(exposed()));
        QVERIFY(exposed().contains(QLatin1String("Click to show")));
        b.setShow(3);
        QVERIFY(exposed().contains(QLatin1String("secret answer")));
        b.setShow(2);
        QVERIFY(!exposed().contains(QLatin1String("secret answer")));
    }

    // The cover's first action, the one a screen reader takes, shows the side as a click does.
    void coverActionShowsTheSide()
    {
        InstallScreenReaderText();
        const int id =
            storeCard(QStringLiteral("card"), QStringLiteral("question"), QStringLiteral("answer"));
        RecordingHost host;
        host.resize(600, 400);
        FlashCard b(&host);
        b.setGeometry(0, 0, 600, 400);
        ShowFlashCardSide(b, FlashCardRecord::load(id)->side(1));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(b.showState(), qint16(0));
        QAccessibleInterface *cover = QAccessible::queryAccessibleInterface(b.Label1);
        QVERIFY(cover && cover->actionInterface());
        const QStringList actions = cover->actionInterface()->actionNames();
        QCOMPARE(actions.value(0), QAccessibleActionInterface::pressAction());
        cover->actionInterface()->doAction(actions.constFirst());
        QTRY_COMPARE(b.showState(), qint16(1));
    }

    // The command strip's and the format bar's buttons show pictures alone: assistive technology
    // names each by its tooltip, in the interface language.
    void iconButtonsAreNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void iconButtonsAreNamed()
    {
        QFETCH(QString, language);
        const QString before = appState().Language();
        const LanguageText beforeTexts = appState().languageText;
        useShippedLanguage(language);
        FlashCard view;
        appState().setLanguageMember(before);
        appState().languageText = beforeTexts;
        int named = 0;
        for (CardButton *b : view.findChildren<CardButton *>()) {
            if (!b->text().isEmpty())
                continue; // a caption names it
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(b->objectName()));
            QCOMPARE(a->text(QAccessible::Name), b->toolTip());
            ++named;
        }
        QVERIFY(named >= 20); // the command strip's and the format bar's
        QCOMPARE(view.CmdFullScreen->accessibleName() == QLatin1String("Show this side"),
                 language == QLatin1String("en"));
    }

    // The side's own picture is named for a screen reader by the side it stands on.
    void pictureIsNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "en"
                                 << "Picture of Side B";
        QTest::newRow("Persian") << "fa"
                                 << "تصویر Side B";
    }
    void pictureIsNamed()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        const QString before = appState().Language();
        const LanguageText beforeTexts = appState().languageText;
        useShippedLanguage(language);
        const auto back = qScopeGuard([&] {
            appState().setLanguageMember(before);
            appState().languageText = beforeTexts;
        });
        FlashCard view;
        view.setLabel(QStringLiteral("Side B"));
        QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(view.Image1);
        QVERIFY(picture);
        QCOMPARE(picture->text(QAccessible::Name), name);
    }

    void show_data()
    {
        QTest::addColumn<bool>("revealedBefore");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("revealedAfter");
        QTest::addColumn<int>("reads");
        QTest::newRow("1 reveals and reads") << false << 1 << true << 1;
        QTest::newRow("3 reveals silently") << false << 3 << true << 0;
        QTest::newRow("-1 acts as 1") << false << -1 << true << 1;
        QTest::newRow("-3 acts as 3") << false << -3 << true << 0;
        QTest::newRow("2 on a covered side") << false << 2 << false << 0;
        QTest::newRow("0 on a covered side") << false << 0 << false << 0;
        QTest::newRow("2 covers") << true << 2 << false << 0;
        QTest::newRow("0 covers") << true << 0 << false << 0;
        QTest::newRow("1 on a revealed side reads no more") << true << 1 << true << 0;
    }

    void show()
    {
        QFETCH(bool, revealedBefore);
        QFETCH(int, value);
        QFETCH(bool, revealedAfter);
        QFETCH(int, reads);
        CountingView view;
        QCOMPARE(view.showState(), qint16(0)); // a view starts covered
        if (revealedBefore)
            view.setShow(3);
        view.setShow(value);
        QCOMPARE(view.showState(), qint16(revealedAfter ? 1 : 0));
        QCOMPARE(view.reads, reads);
        QCOMPARE(view.PicCover->isHidden(), revealedAfter);
        // The first reveal applies the text layout when none was applied.
        QCOMPARE(view.sideType(), revealedAfter || revealedBefore ? 1 : 0);
    }

    void layoutTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("panes");     // text, picture, video, splitter
        QTest::addColumn<QList<int>>("styles"); // CmdRtb1, CmdVideo1, CmdImage1
        QTest::addColumn<bool>("playing");
        QTest::newRow("1 text") << "1"
                                << "T..." << QList<int>{10, 13, 13} << false;
        QTest::newRow("2 video") << "2"
                                 << "..V." << QList<int>{13, 10, 13} << true;
        QTest::newRow("3 text and video") << "3"
                                          << "T.VS" << QList<int>{10, 10, 13} << true;
        QTest::newRow("4 picture") << "4"
                                   << ".P.." << QList<int>{13, 13, 10} << false;
        QTest::newRow("5 text and picture") << "5"
                                            << "TP.S" << QList<int>{10, 13, 10} << false;
        QTest::newRow("8 picture test") << "8"
                                        << ".P.." << QList<int>{13, 13, 10} << false;
        QTest::newRow("9 picture test and text") << "9"
                                                 << "TP.S" << QList<int>{10, 13, 10} << false;
        QTest::newRow("6 text alone") << "6"
                                      << "T..." << QList<int>{10, 13, 13} << false;
        QTest::newRow("10 text alone") << "10"
                                       << "T..." << QList<int>{10, 13, 13} << false;
    }

    void layoutTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, panes);
        QFETCH(QList<int>, styles);
        QFETCH(bool, playing);
        FlashCard view;
        view.setVideofilename(m_data->path() + QStringLiteral("clip.mp4"));
        view.setFlashtype(type);
        const QString shown =
            QString(view.RTB->isHidden() ? '.' : 'T') + (view.Picture1->isHidden() ? '.' : 'P') +
            (view.MPlayer->isHidden() ? '.' : 'V') + (view.PicHorizontal->isHidden() ? '.' : 'S');
        QCOMPARE(shown, panes);
        QCOMPARE((QList<int>{view.CmdRtb1->Style(), view.CmdVideo1->Style(), view.CmdImage1->Style()}),
                 styles);
        QCOMPARE(view.MPlayer->isPlaying(), playing);
        QCOMPARE(videoLog.contains(QStringLiteral("0 clip.mp4")), playing);
        if (type == QLatin1String("8") || type == QLatin1String("9"))
            QCOMPARE(view.LblTitle->text(), GetLangText(QStringLiteral("%282%")));
        // A change to a type without video stops the player and lets go of its file.
        view.setFlashtype(QStringLiteral("4"));
        QVERIFY(!view.MPlayer->isPlaying());
        QVERIFY(view.MPlayer->URL().isEmpty());
        QVERIFY(view.LblTitle->text().isEmpty()); // no test prompt stays behind
    }

    // The pane toggles step through the types; the setter writes each for a stored card.
    void toggleButtons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("video side to text, then text and video") << 2 << "CmdVideo1" << QList<int>{1, 3};
        QTest::newRow("picture side to video") << 4 << "CmdVideo1" << QList<int>{2, 0};
        QTest::newRow("picture test with text to video") << 9 << "CmdVideo1" << QList<int>{3, 1};
        QTest::newRow("text pane off and on") << 5 << "CmdRtb1" << QList<int>{4, 5};
    }

    void toggleButtons()
    {
        QFETCH(int, type);
        QFETCH(QString, button);
        QFETCH(QList<int>, steps);
        const int id = storeCard(QStringLiteral("card"), QStringLiteral("a"));
        FlashCard view;
        view.setId(id);
        view.setFlashtype(QString::number(type));
        auto *b = view.findChild<CardButton *>(button);
        QVERIFY(b);
        b->click();
        QCOMPARE(view.sideType(), steps.at(0));
        QCOMPARE(cardValue(id, QStringLiteral("qntype")).toInt(), steps.at(0));
        if (steps.at(1)) {
            b->click();
            QCOMPARE(view.sideType(), steps.at(1));
        }
    }

    // The split: which pane is on top, and how much room each takes.
    void splitPanes_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QRect>("text");
        QTest::addColumn<QRect>("picture");
        QTest::addColumn<int>("splitterTop");
        // A 600 x 460 pixel view: content area 584 x 400 pixels from (8, 52).
        QTest::newRow("text on top, 30 %") << -30 << QRect(8, 52, 584, 113) << QRect(8, 172, 584, 280) << 165;
        QTest::newRow("picture on top, 70 %")
            << 70 << QRect(8, 332, 584, 120) << QRect(8, 52, 584, 273) << 325;
    }

    void splitPanes()
    {
        QFETCH(int, percent);
        QFETCH(QRect, text);
        QFETCH(QRect, picture);
        QFETCH(int, splitterTop);
        FlashCard view;
        view.resize(600, 460);
        view.setPercent(percent);
        view.setFlashtype(QStringLiteral("5"));
        view.layoutNow();
        QCOMPARE(view.RTB->geometry(), text);
        QCOMPARE(view.Picture1->geometry(), picture);
        QCOMPARE(view.PicHorizontal->y(), splitterTop);
        QCOMPARE(view.PicHorizontal->height(), 7);
        QCOMPARE(view.PicCover->size(), view.size());
    }

    // Right to left the header is the left-to-right one mirrored: the command strip at the left
    // edge in its own mirrored order, the labels and the box button from the right edge; so in a
    // narrow view where the strip lies below the labels.
    void headerMirroredRightToLeft_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("strip beside the labels") << 600;
        QTest::newRow("strip below them") << 200;
    }

    void headerMirroredRightToLeft()
    {
        QFETCH(int, width);
        FlashCard ltr;
        FlashCard rtl;
        rtl.setLayoutDirection(Qt::RightToLeft);
        for (FlashCard *view : {&ltr, &rtl}) {
            view->setLabel(QStringLiteral("Card 1"));
            view->resize(width, 460);
            view->layoutNow();
        }
        const auto mirrored = [](const QWidget *w) {
            const QRect r = w->geometry();
            return QRect(w->parentWidget()->width() - r.x() - r.width(), r.y(), r.width(), r.height());
        };
        QList<QWidget *> left{ltr.LblType,      ltr.LblTitle,  ltr.LblGroup,
                              ltr.CmdBoxNumber, ltr.LblAnswer, ltr.PicCommands};
        QList<QWidget *> right{rtl.LblType,      rtl.LblTitle,  rtl.LblGroup,
                               rtl.CmdBoxNumber, rtl.LblAnswer, rtl.PicCommands};
        for (QWidget *b : ltr.PicCommands->findChildren<QAbstractButton *>())
            left << b;
        for (QWidget *b : rtl.PicCommands->findChildren<QAbstractButton *>())
            right << b;
        QCOMPARE(left.size(), right.size());
        for (qsizetype i = 0; i < left.size(); ++i)
            QCOMPARE(right.at(i)->geometry(), mirrored(left.at(i)));
        QVERIFY(rtl.PicCommands->x() < rtl.CmdBoxNumber->x());
    }

    // Dragging the splitter sets the upper share, rounded down to an even number, in 20..80.
    void splitterDrag_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("expected");
        // 400 pixels of content: 4 pixels are one per cent.
        QTest::newRow("to 35 % gives 34") << -30 << 20 << -34;
        QTest::newRow("to 87 % gives 80") << -30 << 228 << -80;
        QTest::newRow("picture on top keeps its sign") << 30 << 20 << 34;
        QTest::newRow("no movement") << -30 << 0 << -30;
    }

    void splitterDrag()
    {
        QFETCH(int, percent);
        QFETCH(int, pixels);
        QFETCH(int, expected);
        FlashCard view;
        view.resize(600, 460);
        view.setPercent(percent);
        view.setFlashtype(QStringLiteral("5"));
        view.layoutNow();
        QTest::mousePress(view.PicHorizontal, Qt::LeftButton, {}, QPoint(50, 3));
        QTest::mouseRelease(view.PicHorizontal, Qt::LeftButton, {}, QPoint(50, 3 + pixels));
        QCOMPARE(view.Percent(), expected);
    }

    void swapPanes_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("expected");
        QTest::newRow("30") << 30 << -70;
        QTest::newRow("-70") << -70 << 30;
        QTest::newRow("0") << 0 << 0;
    }

    void swapPanes()
    {
        QFETCH(int, percent);
        QFETCH(int, expected);
        FlashCard view;
        view.setPercent(percent);
        QTest::mouseClick(view.Label2, Qt::LeftButton);
        QCOMPARE(view.Percent(), expected);
    }

    // A picture is fitted, shown at its own size by a double click, and dragged without gaps.
    void pictureZoomAndPan()
    {
        const QString name = makePicture(QStringLiteral("wide.png"), 1200, 900, Qt::darkCyan);
        FlashCard view;
        view.resize(600, 460);
        view.setImageFilename(MediaStore::filePath(appState().LibraryId(), MediaStore::Image, name));
        view.setFlashtype(QStringLiteral("4"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.layoutNow();
        QCOMPARE(view.Picture1->size(), QSize(584, 400));
        QCOMPARE(view.Image1->geometry(), QRect(25, 0, 534, 400));

        QTest::mouseDClick(view.Image1, Qt::LeftButton);
        QVERIFY(!view.pictureFit());
        QCOMPARE(view.Image1->geometry(), QRect(-308, -250, 1200, 900));

        auto drag = [&](QPoint by) {
            const QPoint start(600, 450);
            QTest::mousePress(view.Image1, Qt::LeftButton, {}, start);
            QMouseEvent move(QEvent::MouseMove, QPointF(start + by),
                             view.Image1->mapToGlobal(QPointF(start + by)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(view.Image1, &move);
            QTest::mouseRelease(view.Image1, Qt::LeftButton, {}, start + by);
        };
        drag(QPoint(1000, 1000)); // never a gap at the left or top
        QCOMPARE(view.Image1->pos(), QPoint(0, 0));
        drag(QPoint(-2000, -2000)); // nor at the right or bottom
        QCOMPARE(view.Image1->pos(), QPoint(584 - 1200, 400 - 900));

        QTest::mouseDClick(view.Image1, Qt::LeftButton);
        QVERIFY(view.pictureFit());
        QCOMPARE(view.Image1->geometry(), QRect(25, 0, 534, 400));
    }

    // A picture file that cannot be shown (damaged, or of a size beyond every bound) says so in the
    // picture's place; an empty or missing one shows nothing, as a side without a picture.
    void pictureNotShown_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<bool>("said");
        QTest::newRow("damaged") << QByteArray("\x89PNG\r\n\x1A\n not a picture") << true;
        QTest::newRow("icon of 33 bits a pixel")
            << QByteArray::fromHex(
                   "000001000100010100000100210030000000160000002800000001000000020000000100210000"
                   "000000000000000000000000000000000000000000000000ff0000ff00000000")
            << true;
        QTest::newRow("empty file") << QByteArray("") << false;
    }

    void pictureNotShown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, said);
        const QString path =
            MediaStore::filePath(appState().LibraryId(), MediaStore::Image,
                                 QStringLiteral("unshown%1.png").arg(QTest::currentDataTag()));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        FlashCard view;
        view.resize(600, 460);
        view.setImageFilename(path);
        view.setFlashtype(QStringLiteral("4"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.layoutNow();
        QCOMPARE(view.Image1->isVisible(), said);
        if (said) {
            QCOMPARE(view.Image1->text(), GetLangText(QStringLiteral("picturedamaged")));
            QCOMPARE(view.Image1->geometry(), QRect(QPoint(), view.Picture1->size()));
        }
        // The next picture replaces the message.
        view.setImageFilename(MediaStore::filePath(appState().LibraryId(), MediaStore::Image,
                                                   makePicture(QStringLiteral("next.png"), 40, 30, Qt::red)));
        view.layoutNow();
        QVERIFY(view.Image1->text().isEmpty());
        QCOMPARE(view.Image1->pixmap().size(), QSize(40, 30));
    }

    // A picture shown once is shown again without decoding its file: the same file changed in place
    // (its size and time kept) still shows the first picture, while one rewritten is read again.
    void pictureShownAgainUndecoded()
    {
        const QString name = makePicture(QStringLiteral("again.png"), 64, 48, Qt::blue);
        const QString path = MediaStore::filePath(appState().LibraryId(), MediaStore::Image, name);
        FlashCard a;
        a.setImageFilename(path);
        QCOMPARE(a.Image1->pixmap().size(), QSize(64, 48));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QDateTime modified = f.fileTime(QFileDevice::FileModificationTime);
        const QByteArray garbage(int(f.size()), 'x');
        QVERIFY(f.write(garbage) == garbage.size());
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly) && f.setFileTime(modified, QFileDevice::FileModificationTime));
        f.close();
        FlashCard b;
        b.setImageFilename(path);
        QCOMPARE(b.Image1->pixmap().size(), QSize(64, 48));

        QVERIFY(QImage(20, 10, QImage::Format_RGB32).save(path, "PNG"));
        b.setImageFilename(path);
        QCOMPARE(b.Image1->pixmap().size(), QSize(20, 10));
    }

    // A metafile is drawn away from the window's thread: its place says so at once, and the
    // picture comes when it is drawn, or the word that it cannot be shown. Showing it again, in
    // any view, draws nothing: the picture, or the failure, is remembered until the file changes.
    void metafileDrawnAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: it cannot be shown
        QTest::newRow("WMF") << Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100))
                             << QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2);
        QTest::newRow("EMF") << Metafiles::emf(QRect(0, 0, 120, 60), Metafiles::emfColours(120, 60))
                             << QSize(120, 60);
        QTest::newRow("WMF that crashes its reader") << Metafiles::wmfCrashingItsReader() << QSize();
    }

    void metafileDrawnAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QString path =
            writeImageFile(QStringLiteral("aside%1.wmf").arg(QTest::currentDataTag()), bytes);
        const int runs = MetafileReader::drawerRuns();
        FlashCard view;
        view.resize(600, 460);
        view.setFlashtype(QStringLiteral("4"));
        view.setImageFilename(path);
        QCOMPARE(view.Image1->text(), GetLangText(QStringLiteral("picturedrawing")));
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.Image1->text() != GetLangText(QStringLiteral("picturedrawing")),
                                 DrawingGuard);
        view.layoutNow();
        QVERIFY(view.Image1->isVisible());
        if (size.isEmpty()) {
            QCOMPARE(view.Image1->text(), GetLangText(QStringLiteral("picturedamaged")));
            QCOMPARE(view.Image1->geometry(), QRect(QPoint(), view.Picture1->size()));
        } else {
            QCOMPARE(view.Image1->pixmap().size(), size);
        }
        FlashCard again;
        again.setImageFilename(path);
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
        if (size.isEmpty())
            QCOMPARE(again.Image1->text(), GetLangText(QStringLiteral("picturedamaged")));
        else
            QCOMPARE(again.Image1->pixmap().size(), size);
    }

    // A metafile that could not be drawn is drawn again once its file changed.
    void changedMetafileDrawnAgain()
    {
        const QString path = writeImageFile(QStringLiteral("changed.wmf"), Metafiles::wmfCrashingItsReader());
        FlashCard view;
        view.setImageFilename(path);
        QTRY_VERIFY_WITH_TIMEOUT(view.Image1->text() == GetLangText(QStringLiteral("picturedamaged")),
                                 DrawingGuard);
        writeImageFile(QStringLiteral("changed.wmf"),
                       Metafiles::placeableWmf(90, 30, 96, Metafiles::wmfColours(90, 30)));
        view.setImageFilename(path);
        QCOMPARE(view.Image1->text(), GetLangText(QStringLiteral("picturedrawing")));
        QTRY_COMPARE_WITH_TIMEOUT(view.Image1->pixmap().size(),
                                  QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide * 30 / 90),
                                  DrawingGuard);
    }

    // A view that shows another picture by the time a drawing ends keeps showing that one.
    void otherPictureBeforeTheDrawing()
    {
        const QString wmf =
            writeImageFile(QStringLiteral("late.wmf"),
                           Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100)));
        const QString png =
            MediaStore::filePath(appState().LibraryId(), MediaStore::Image,
                                 makePicture(QStringLiteral("meanwhile.png"), 40, 30, Qt::red));
        QSignalSpy drawn(ShownPictures::instance(), &ShownPictures::drawn);
        FlashCard view;
        view.setImageFilename(wmf);
        view.setImageFilename(png);
        QTRY_VERIFY_WITH_TIMEOUT(drawn.count() == 1, DrawingGuard);
        QVERIFY(view.Image1->text().isEmpty());
        QCOMPARE(view.Image1->pixmap().size(), QSize(40, 30));
    }

    // The picture test: each picture keeps its shape in its cell; a click answers the host.
    void pictureTest()
    {
        const QStringList names{makePicture(QStringLiteral("a.png"), 300, 100, Qt::red),
                                makePicture(QStringLiteral("b.png"), 100, 300, Qt::green),
                                makePicture(QStringLiteral("c.png"), 200, 200, Qt::blue),
                                makePicture(QStringLiteral("d.png"), 400, 300, Qt::yellow)};
        RecordingHost host;
        FlashCard view(&host);
        view.resize(600, 460);
        QString files = QStringLiteral("2|");
        for (const QString &n : names)
            files += n + QStringLiteral("|ABCDEFGHIJKLMNOP|0|");
        view.setImgFiles(files);
        QCOMPARE(view.choices().rightPicture(), 2);
        view.setFlashtype(QStringLiteral("8"));
        view.layoutNow();
        for (int i = 0; i < 6; ++i)
            QCOMPARE(view.choices().picture(i)->isHidden(), i >= 4);
        // Cells of (584 - 16) / 3 x (400 - 8) / 2 pixels, pictures 0 and 1 in the first column.
        QCOMPARE(view.choices().picture(0)->geometry(), QRect(0, 67, 189, 63));   // wide: cell width
        QCOMPARE(view.choices().picture(1)->geometry(), QRect(62, 204, 65, 196)); // tall: cell height
        QCOMPARE(view.choices().picture(2)->geometry(), QRect(197, 4, 189, 189));
        QCOMPARE(view.choices().picture(3)->geometry(), QRect(197, 231, 189, 142));

        QTest::mouseClick(view.choices().picture(1), Qt::LeftButton);
        QTest::mouseClick(view.choices().picture(2), Qt::LeftButton);
        QCOMPARE(host.calls, (QStringList{"ClickAnswer 1", "ClickAnswer 0"}));

        view.setImgFiles(QString());
        for (int i = 0; i < 6; ++i)
            QVERIFY(view.choices().picture(i)->isHidden() && view.choices().picture(i)->pixmap().isNull());
    }

    void titleLabel_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("16 characters are cut") << 0 << "abcdefghijklmnop"
                                               << "abcdefghijklm...";
        QTest::newRow("15 characters stay") << 0 << "abcdefghijklmno"
                                            << "abcdefghijklmno";
        QTest::newRow("lost characters") << 0 << "a??b"
                                         << "[unicode]";
        QTest::newRow("Persian title") << 0 << "سلام دنیا"
                                       << "سلام دنیا";
        QTest::newRow("English title, question") << 0 << "Iran's capital?"
                                                 << "Iran's capital?";
        QTest::newRow("side B leaves the label") << 1 << "title"
                                                 << "before";
    }

    void titleLabel()
    {
        QFETCH(int, side);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        FlashCard view;
        view.LblTitle->setText(QStringLiteral("before"));
        view.setQnAns(side);
        view.setTitle(title);
        // Side A's title keeps its own direction in a line of the other.
        QCOMPARE(view.LblTitle->text(), side == 0 ? isolateDirection(shown) : shown);
    }

    // Side B shows the card's group path from the top group down.
    void groupPath()
    {
        const int set = m_set;
        const int id = storeCard(QStringLiteral("card"), QStringLiteral("a"));
        Database::exec(QStringLiteral("INSERT INTO [group](id,libraryid,groupname,parentgroup) VALUES "
                                      "(1,?,'Top',0),(2,?,'Middle',1),(3,?,'Leaf',2)"),
                       {set, set, set});
        Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(3,?)"), {id});
        FlashCard b;
        b.setQnAns(1);
        b.setId(id);
        QCOMPARE(b.LblGroup->text(), isolateDirection(QStringLiteral("Top\\Middle\\Leaf\\")));
        // A damaged tree whose parents loop ends the walk instead of hanging.
        Database::exec(QStringLiteral("UPDATE [group] SET parentgroup=3 WHERE id=1"));
        b.setId(id);
        QCOMPARE(b.LblGroup->text(), isolateDirection(QStringLiteral("Top\\Middle\\Leaf\\")));
        FlashCard a;
        a.LblGroup->setText(QStringLiteral("kept"));
        a.setId(id);
        QCOMPARE(a.LblGroup->text(), QStringLiteral("kept"));
    }

    // Full screen changes only with the host's answer; a resize or a new GUID ends it.
    void fullScreen()
    {
        RecordingHost host;
        FlashCard view(&host);
        host.show(); // resizes reach a shown view at once
        view.setFullScreen(true);
        QCOMPARE(host.calls, QStringList{"fullScreenRequested 1"});
        QVERIFY(!view.FullScreen());
        host.echoFullScreen = true;
        view.CmdFullScreen->click();
        QVERIFY(view.FullScreen());
        view.setGuid(QStringLiteral("ABCDEFGHIJKLMNOP"));
        QVERIFY(!view.FullScreen());
        view.CmdFullScreen->click();
        QVERIFY(view.FullScreen());
        view.resize(view.width() + 10, view.height());
        QVERIFY(!view.FullScreen());
    }

    // Host members a host lacks are skipped; the window state of a failing host reads 0.
    void guardedHostCalls()
    {
        RecordingHost host;
        host.offered.clear();
        FlashCard view(&host);
        view.setId(0);
        view.setLibraryID(appState().LibraryId());
        view.setRTFText(QStringLiteral("text"));
        view.setLocked(false);
        view.SetEdit(QStringLiteral("Font Bold"), QString());
        view.CmdSave_Click();
        QVERIFY(host.calls.isEmpty());
        host.state = 2;
        QCOMPARE(view.hostWindowState(), qint16(2));
        host.throwing = QStringLiteral("windowState");
        QCOMPARE(view.hostWindowState(), qint16(0));
    }

    // Content decides the layout of a new card.
    void autoFlashMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("type");
        QTest::newRow("text") << "x" << false << false << 1;
        QTest::newRow("nothing") << "" << false << false << 1;
        QTest::newRow("picture") << "" << true << false << 4;
        QTest::newRow("picture and text") << "x" << true << false << 5;
        QTest::newRow("video wins over the picture") << "x" << true << true << 3;
    }

    void autoFlashMode()
    {
        QFETCH(QString, text);
        QFETCH(bool, picture);
        QFETCH(bool, video);
        QFETCH(int, type);
        FlashCard view;
        view.setRTFText(text);
        if (picture)
            view.setImageFilename(m_data->path() + QStringLiteral("none.png"));
        if (video)
            view.setVideofilename(m_data->path() + QStringLiteral("none.mp4"));
        view.SetAutoFlashMode();
        QCOMPARE(view.sideType(), type);
    }

    // The media paths show their buttons; an empty picture path keeps the picture shown.
    void mediaButtons()
    {
        const QString name = makePicture(QStringLiteral("p.png"), 40, 30, Qt::red);
        FlashCard view;
        view.setImageFilename(MediaStore::filePath(appState().LibraryId(), MediaStore::Image, name));
        view.setAudiofilename(m_data->path() + QStringLiteral("a.mp3"));
        view.setVideofilename(m_data->path() + QStringLiteral("v.mp4"));
        QVERIFY(!view.CmdImage1->isHidden() && view.CmdImage2->isHidden());
        QVERIFY(!view.CmdAudio1->isHidden() && view.CmdAudio2->isHidden());
        QVERIFY(!view.CmdVideo1->isHidden() && view.CmdVideo2->isHidden());
        view.setImageFilename(QString());
        view.setAudiofilename(QString());
        view.setVideofilename(QString());
        QVERIFY(view.CmdImage1->isHidden() && !view.CmdImage2->isHidden());
        QVERIFY(view.CmdAudio1->isHidden() && view.CmdVideo1->isHidden());
        QVERIFY(!view.Image1->pixmap().isNull());
        view.StopVideo();
        QVERIFY(view.MPlayer->URL().isEmpty());
    }
};

QTEST_MAIN(TstFlashCard)
#include "tst_flashcard.moc"
