// The study view fills the next card's views out of sight while a card is on show, and the answer
// moves them in. What the learner sees and what is stored must be exactly what the plain fill
// gives; anything that changed meanwhile makes the view fill as always.
#include "study/quendal.h"

#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/pictures/metafile.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

struct CardSpec
{
    QString sideA = {};
    QString sideB = {};
    int flashMod = 1;
    QString title = {};
    QString image = {};     // side A's picture, made in the set's folder
    QString audio = {};     // side A's clip, made in the set's folder
    QString sideAFile = {}; // side A's text kept in its file ("File" in the row)
    QString video = {};     // side B's film
};

QString rtf(const QString &body)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 ") + body +
           QLatin1Char('}');
}

void makeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The cards of the fixture, each in a box of its own and all overdue, so that the highest box
// comes first and the order is the same on every run. Ids come out the same in a fresh folder.
QList<int> addCards(const QList<CardSpec> &specs)
{
    const int set = appState().LibraryId();
    QList<int> ids;
    int number = 0;
    for (const CardSpec &c : specs) {
        ++number;
        const QString guid = QStringLiteral("GUIDCARD") + QString(8, QChar(u'A' + number));
        const int id = int(Database::insert(
            QStringLiteral(
                "INSERT INTO flashcard(userid,libraryid,flashcardnumber,guid,title,qnrtext,ansrtext,"
                "qnImage,qnaudio,ansvideo,qntype,anstype,boxnumber,nextaskdate,flashmod) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {appState().UserId(), set, number, guid,
             c.title.isEmpty() ? QStringLiteral("card %1").arg(number) : c.title,
             c.sideAFile.isEmpty() ? c.sideA : QStringLiteral("File"), c.sideB, c.image, c.audio, c.video,
             c.image.isEmpty() ? 1 : 5, c.video.isEmpty() ? 1 : 3, 20 - number, SerialDate::now() - 1,
             c.flashMod}));
        if (!c.image.isEmpty()) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor(30, 120, 200));
            const QString path = MediaStore::filePath(set, MediaStore::Image, c.image);
            QDir().mkpath(QFileInfo(path).absolutePath());
            picture.save(path);
        }
        if (!c.audio.isEmpty())
            makeFile(MediaStore::filePath(set, MediaStore::Audio, c.audio), QByteArray(64, '\0'));
        if (!c.video.isEmpty())
            makeFile(MediaStore::filePath(set, MediaStore::Video, c.video), QByteArray(64, '\0'));
        if (!c.sideAFile.isEmpty())
            makeFile(MediaStore::textFilePath(set, 0, guid), c.sideAFile.toUtf8());
        ids << id;
    }
    return ids;
}

QList<CardSpec> fixture()
{
    return {
        {.sideA = rtf("{\\b apple} tree"), .sideB = rtf("a fruit tree"), .title = QStringLiteral("orchard")},
        {.sideA = rtf("plain word"), .sideB = rtf("plain meaning")},
        {.sideA = rtf("\\u1587?\\u1604?\\u1575?\\u1605?"), .sideB = rtf("hello")},
        {.sideA = rtf("only side A"), .flashMod = 0},
        {.sideA = rtf("pick one"), .sideB = rtf("right answer"), .flashMod = 3},
        {.sideA = rtf("a picture"), .sideB = rtf("its name"), .image = QStringLiteral("p.png")},
        {.sideB = rtf("from a file"), .sideAFile = rtf("{\\i long text} kept in the side's file")},
        {.sideA = rtf("with sound"), .sideB = rtf("heard"), .audio = QStringLiteral("s.mp3")},
        {.sideA = rtf("apple"), .sideB = rtf("the word linked above"), .title = QStringLiteral("apple")},
        {.sideA = rtf("a film"), .sideB = rtf("watched"), .video = QStringLiteral("f.mp4")},
        {.sideA = rtf("last one"), .sideB = rtf("done")},
    };
}

std::unique_ptr<Quendal> openView(bool prepare)
{
    auto view = std::make_unique<Quendal>();
    appState().hostedView = view.get();
    view->fillAhead().setEnabled(prepare);
    view->resize(900, 640);
    view->show();
    QApplication::setActiveWindow(view.get());
    view->Timer1.stop();
    if (QTest::qWaitFor([&] { return view->TmrNext.isActive() || view->CardShown(); }, 3000) &&
        view->TmrNext.isActive())
        view->TmrNext_Timer();
    return view;
}

// What a learner sees of one card view and what the view holds, once its timers have run.
struct ViewShot
{
    int id = 0;
    int shown = 0;
    bool hidden = false;
    QRect place;
    QString rtfText, label, title, box, audio, image;
    int flashMod = 0;
    QImage pixels;
    bool operator==(const ViewShot &) const = default;
};

ViewShot shot(FlashCard *v)
{
    ViewShot s;
    s.id = v->id();
    s.shown = v->showState();
    s.hidden = v->isHidden();
    s.place = v->geometry();
    s.rtfText = v->RTFText();
    s.label = v->label();
    s.title = v->LblTitle->text();
    s.box = v->CmdBoxNumber->text();
    s.audio = QFileInfo(v->Audiofilename()).fileName();
    s.image = QFileInfo(v->ImageFilename()).fileName();
    s.flashMod = v->flashMod();
    if (!s.hidden)
        s.pixels = v->grab().toImage();
    return s;
}

struct StepShot
{
    ViewShot a, b;
    bool iKnowShown = false;
    QString status;
    QStringList played;
};

// The columns a fill may store.
QStringList storedLayout()
{
    QStringList rows;
    QSqlQuery q = Database::query(QStringLiteral("SELECT id, mediapercenta, mediapercentb, qntype, anstype, "
                                                 "testmod, flashmod, boxnumber FROM flashcard "
                                                 "ORDER BY id"));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << q.value(i).toString();
        rows << row.join(QLatin1Char(','));
    }
    return rows;
}

bool inside(const QWidget *outer, const QWidget *w)
{
    return w && (w == outer || outer->isAncestorOf(w));
}

} // namespace

class TstStudyAhead : public QObject
{
    Q_OBJECT
private:
    QStringList m_played;

    // Answers every card of the fixture with both sides seen, "I know" and "I don't know" in
    // turn, and takes what each card shows after its timers ran.
    QList<StepShot> studyAll(bool prepare, int *preparedShown, QStringList *stored)
    {
        TestDataFolder data;
        data.addUserAndSet();
        appState().StarWords = true;
        addCards(fixture());
        QList<StepShot> steps;
        auto q = openView(prepare);
        if (!q->CardShown())
            return steps;
        for (int i = 0; i < 20 && q->CardShown(); ++i) {
            // The window's and the views' layout timers have run, and the next card was filled
            // ahead where it can be.
            QTest::qWait(10);
            (void)QTest::qWaitFor([&] {
                return !q->TmrResize.isActive() && !q->FlashCard1->TmrResize.isActive() &&
                       !q->FlashCard2->TmrResize.isActive() && !q->fillAhead().pending();
            });
            StepShot s;
            s.a = shot(q->FlashCard1);
            s.b = shot(q->FlashCard2);
            s.iKnowShown = !q->CmdIKnow->isHidden();
            s.status = q->Label1->text();
            s.played = std::exchange(m_played, {});
            steps << s;
            q->FlashCard1->setShow(3);
            q->FlashCard2->setShow(3);
            if (i % 2)
                q->cmdDontKnow_Click();
            else if (!q->CmdIKnow->isHidden())
                q->CmdIKnow_Click();
            else
                q->cmdDontKnow_Click();
        }
        QTest::qWait(50);
        *preparedShown = q->fillAhead().shownCount();
        *stored = storedLayout();
        return steps;
    }

private Q_SLOTS:
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::MessageBox && q.buttons == 0)
                return 1; // nothing left to ask
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        m_played.clear();
        MainPlayer::setObserver([this](MainPlayer::Action a, const QString &file) {
            if (a == MainPlayer::Action::Play)
                m_played << QFileInfo(file).fileName();
        });
        appState().TestOrder = OrderBoxDescending;
        appState().AskTestMod = 0;
    }
    void cleanup()
    {
        Prompt::setAnswerer({});
        Prompt::clear();
        appState().StarWords = false;
    }

    // A run with the views filled ahead shows, plays and stores what a run without gives, card
    // by card: texts, marks, pictures, a text kept in a file, a side B left out, a choose-answer
    // card, a film, right to left text.
    void sameAsPlainFill()
    {
        int aheadCount = 0;
        int plainCount = 0;
        QStringList aheadStored, plainStored;
        const QList<StepShot> ahead = studyAll(true, &aheadCount, &aheadStored);
        const QList<StepShot> plain = studyAll(false, &plainCount, &plainStored);
        QCOMPARE(ahead.size(), fixture().size());
        QCOMPARE(plain.size(), ahead.size());
        QCOMPARE(plainCount, 0);
        // The card after a film, the film itself, and a card whose side B shows where the one
        // before had none come through the plain fill; the rest were filled ahead.
        QVERIFY2(aheadCount >= 6, qPrintable(QString::number(aheadCount)));
        for (int i = 0; i < ahead.size(); ++i) {
            const StepShot &x = ahead.at(i);
            const StepShot &y = plain.at(i);
            const QByteArray at = "step " + QByteArray::number(i);
            const char *step = at.constData();
            QVERIFY2(x.a.id == y.a.id, step);
            QVERIFY2(x.a.rtfText == y.a.rtfText, step);
            QVERIFY2(x.a.label == y.a.label && x.a.title == y.a.title && x.a.box == y.a.box, step);
            QVERIFY2(x.b.hidden == y.b.hidden && x.b.id == y.b.id && x.b.rtfText == y.b.rtfText, step);
            QVERIFY2(x.a.place == y.a.place && x.b.place == y.b.place, step);
            if (x.a.pixels != y.a.pixels) {
                x.a.pixels.save(QStringLiteral("/tmp/ahead_a_%1.png").arg(i));
                y.a.pixels.save(QStringLiteral("/tmp/plain_a_%1.png").arg(i));
            }
            QVERIFY2(x.a.pixels == y.a.pixels, step);
            QVERIFY2(x.b.pixels == y.b.pixels, step);
            QVERIFY2(x.a == y.a && x.b == y.b, step);
            QVERIFY2(x.iKnowShown == y.iKnowShown && x.status == y.status, step);
            QVERIFY2(x.played == y.played, qPrintable(x.played.join(',') + " / " + y.played.join(',')));
        }
        QCOMPARE(aheadStored, plainStored);
    }

    // A card whose picture is a metafile is filled ahead while the card before it is on show: the
    // metafile is drawn once, away from the window's thread, and its picture comes into the view
    // on show when it is drawn. A later card with the same picture draws nothing.
    void metafileDrawnOncePerShowing()
    {
        TestDataFolder data;
        data.addUserAndSet();
        const QList<int> ids =
            addCards({{.sideA = rtf("first"), .sideB = rtf("one")},
                      {.sideA = rtf("drawn"), .sideB = rtf("two"), .image = QStringLiteral("m.wmf")},
                      {.sideA = rtf("again"), .sideB = rtf("three"), .image = QStringLiteral("m.wmf")}});
        makeFile(MediaStore::filePath(appState().LibraryId(), MediaStore::Image, QStringLiteral("m.wmf")),
                 Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100)));
        const int runs = MetafileReader::drawerRuns();
        auto q = openView(true);
        QVERIFY(q->CardShown());
        QCOMPARE(q->CurrentFlashcardId(), ids[0]);
        QTRY_VERIFY(q->fillAhead().hasPrepared());
        for (const int id : {ids[1], ids[2]}) {
            q->FlashCard1->setShow(3);
            q->FlashCard2->setShow(3);
            q->CmdIKnow_Click();
            QCOMPARE(q->CurrentFlashcardId(), id);
            QTRY_COMPARE_WITH_TIMEOUT(q->FlashCard1->Image1->pixmap().size(),
                                      QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2), 60000);
        }
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
    }

    // Filled ahead, nothing is read aloud, nothing stored and nothing of the window changes; the
    // views lie outside the window's area and out of the keyboard's reach.
    void quietOutOfSight()
    {
        TestDataFolder data;
        data.addUserAndSet();
        const QList<int> ids =
            addCards({{.sideA = rtf("first"), .sideB = rtf("one")},
                      {.sideA = rtf("with sound"), .sideB = rtf("heard"), .audio = QStringLiteral("s.mp3")},
                      {.sideA = rtf("third"), .sideB = rtf("three")}});
        const QStringList before = storedLayout();
        auto q = openView(true);
        QVERIFY(q->CardShown());
        QCOMPARE(q->CurrentFlashcardId(), ids[0]);
        QTest::qWait(300); // laid out
        QTRY_VERIFY(q->fillAhead().hasPrepared());
        m_played.clear();
        const std::array<FlashCard *, 4> views = q->cardViews();
        QCOMPARE(views[2]->id(), ids[1]); // filled ahead
        QVERIFY(m_played.isEmpty());
        for (int i : {2, 3}) {
            QVERIFY(views[i]->isVisible());
            QVERIFY(!q->rect().intersects(views[i]->geometry()));
            QVERIFY(!inside(views[i], QApplication::focusWidget()));
            // Assistive technology finds nothing of them.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(views[i]);
            QVERIFY(a && a->state().invisible && a->childCount() == 0);
        }
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(q->FlashCard1);
        QVERIFY(shown && !shown->state().invisible && shown->childCount() > 0);
        // One "I Know" button: its stand-in under it shows only while it is hidden.
        const auto iKnowButtons = [&] {
            int n = 0;
            std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *i, int depth) {
                if (!i || depth > 30 || i->state().invisible)
                    return;
                if (i->role() == QAccessible::Button && i->text(QAccessible::Name) == QLatin1String("I Know"))
                    ++n;
                for (int c = 0; c < i->childCount(); ++c)
                    walk(i->child(c), depth + 1);
            };
            walk(QAccessible::queryAccessibleInterface(q.get()), 0);
            return n;
        };
        QCOMPARE(iKnowButtons(), 1);
        q->SetIKnow(FlashCard::ModeChooseAnswer); // a card answered by picking: the stand-in shows
        QVERIFY(q->CmdIKnow->isHidden() && !q->CmdIknow1->isHidden());
        QCOMPARE(iKnowButtons(), 1);
        q->SetIKnow(0);
        QVERIFY(!q->CmdIKnow->isHidden() && q->CmdIknow1->isHidden());
        // Only the card on show has stored its split shares; the card filled ahead waits.
        const QStringList after = storedLayout();
        QVERIFY(after[0] != before[0]);
        QCOMPARE(after[1], before[1]);

        // Tab from a control of the card on show never lands in a view out of sight.
        QWidget *start = nullptr;
        for (QWidget *w : q->FlashCard1->findChildren<QWidget *>()) {
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
                start = w;
                break;
            }
        }
        QVERIFY(start);
        QApplication::setActiveWindow(q.get());
        start->setFocus();
        for (int i = 0; i < 60; ++i) {
            QVERIFY2(QApplication::focusWidget(), qPrintable(QString::number(i)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!inside(views[2], QApplication::focusWidget()));
            QVERIFY(!inside(views[3], QApplication::focusWidget()));
        }
        q->SetFocus2();
        // The window's activation made the view catch up: it fills ahead again when idle.
        QTest::qWait(50);
        QTRY_VERIFY(q->fillAhead().hasPrepared());

        // The answer brings the prepared card: its clip plays then, and its shares are stored
        // at the next idle moment.
        q->FlashCard1->setShow(3);
        q->FlashCard2->setShow(3);
        q->CmdIKnow_Click();
        QCOMPARE(q->fillAhead().shownCount(), 1);
        QCOMPARE(q->FlashCard1, views[2]);
        QCOMPARE(q->FlashCard1->id(), ids[1]);
        QCOMPARE(m_played, QStringList{QStringLiteral("s.mp3")});
        QTRY_VERIFY(storedLayout()[1] != before[1]);
        QVERIFY(!q->rect().intersects(views[0]->geometry()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(q->TxtKeyPress));

        // The card after it is filled ahead at the next idle moment and laid out at once, ready
        // for an answer that comes at any time.
        for (int i = 0; i < 20 && q->cardViews()[2]->id() != ids[2]; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(q->cardViews()[2]->id(), ids[2]);
        QVERIFY(!q->cardViews()[2]->TmrResize.isActive() && !q->cardViews()[3]->TmrResize.isActive());
    }

    // Whatever changed between the filling ahead and the answer is shown: the card's row, its
    // groups, a text of the interface (with the view catching up), the view's size.
    void changedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the card's text") << "text";
        QTest::newRow("the card's groups") << "group";
        QTest::newRow("a text of the interface") << "language";
        QTest::newRow("the view's size") << "size";
        QTest::newRow("a card written through a view") << "store";
    }
    void changedMeanwhile()
    {
        QFETCH(QString, change);
        TestDataFolder data;
        data.addUserAndSet();
        const QList<int> ids = addCards({{.sideA = rtf("first"), .sideB = rtf("one")},
                                         {.sideA = rtf("second"), .sideB = rtf("two")},
                                         {.sideA = rtf("third"), .sideB = rtf("three")}});
        auto q = openView(true);
        QVERIFY(q->CardShown());
        QTest::qWait(300);
        QTRY_VERIFY(q->fillAhead().hasPrepared());
        QCOMPARE(q->cardViews()[2]->id(), ids[1]);
        QString expectA = QStringLiteral("second");
        QString expectGroup;
        QString expectBox;
        QSize expectSize = q->FlashCard1->size();
        if (change == "text") {
            Database::exec(QStringLiteral("UPDATE flashcard SET qnrtext=? WHERE id=?"),
                           {rtf("changed"), ids[1]});
            expectA = QStringLiteral("changed");
        } else if (change == "group") {
            const int g = int(Database::insert(
                QStringLiteral(
                    "INSERT INTO [group](groupname,libraryid,sortnumber,parentgroup) VALUES('Fruit',?,1,0)"),
                {appState().LibraryId()}));
            Database::exec(QStringLiteral("INSERT INTO groupflashcard(groupid,flashcardid) VALUES(?,?)"),
                           {g, ids[1]});
            expectGroup = QStringLiteral("Fruit");
        } else if (change == "language") {
            appState().languageText.setValue(QStringLiteral("%48%"), QStringLiteral("Kasten "));
            q->catchUp(false);
            expectBox = QStringLiteral("Kasten ");
        } else if (change == "size") {
            q->resize(700, 500);
            q->TmrResize_Timer();
            expectSize = q->FlashCard1->size();
            QVERIFY(q->cardViews()[2]->size() == expectSize);
        } else if (change == "store") {
            q->FlashCard1->changebox(5); // a write of the card on show, through its view
        }
        // Straight on, before an idle moment could fill ahead again.
        const int before = q->fillAhead().shownCount();
        q->FlashCard1->setShow(3);
        q->FlashCard2->setShow(3);
        q->CmdIKnow_Click();
        QCOMPARE(q->fillAhead().shownCount(), before);
        QCOMPARE(q->FlashCard1->id(), ids[1]);
        QVERIFY2(q->FlashCard1->text().contains(expectA), qPrintable(q->FlashCard1->text()));
        if (!expectGroup.isEmpty()) {
            const QString group = q->FlashCard2->LblGroup->text();
            QVERIFY2(group.contains(expectGroup), qPrintable(group));
        }
        if (!expectBox.isEmpty())
            QVERIFY(q->FlashCard1->CmdBoxNumber->text().startsWith(expectBox));
        QCOMPARE(q->FlashCard1->size(), expectSize);
        // The next card is filled ahead again and comes that way.
        QTest::qWait(50);
        QTRY_VERIFY(q->fillAhead().hasPrepared());
        q->FlashCard1->setShow(3);
        q->FlashCard2->setShow(3);
        q->CmdIKnow_Click();
        QCOMPARE(q->fillAhead().shownCount(), before + 1);
        QCOMPARE(q->FlashCard1->id(), ids[2]);
    }

    // A card filled ahead that never came on show stores nothing: its row stays as it was.
    void notShownStoresNothing()
    {
        TestDataFolder data;
        data.addUserAndSet();
        const QList<int> ids = addCards(
            {{.sideA = rtf("first"), .sideB = rtf("one")}, {.sideA = rtf("second"), .sideB = rtf("two")}});
        const QString untouched = storedLayout()[1];
        auto q = openView(true);
        QVERIFY(q->CardShown());
        QTest::qWait(50);
        QTRY_VERIFY(q->fillAhead().hasPrepared());
        QCOMPARE(q->cardViews()[2]->id(), ids[1]);
        q.reset(); // the program ends with the second card filled ahead, never shown
        QCOMPARE(storedLayout()[1], untouched);
    }
};

QTEST_MAIN(TstStudyAhead)
#include "tst_studyahead.moc"
