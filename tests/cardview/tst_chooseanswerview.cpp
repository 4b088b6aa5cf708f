// Choose-answer mode's widget side: the pictures of a picture test and how a pick is told right or
// wrong, without a card view.
#include "cards/detailtags.h"
#include "cards/mediastore.h"
#include "cardview/chooseanswerview.h"
#include "core/appstate.h"
#include "platform/pictures/metafilebounds.h"
#include "support/metafiles.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(ChooseAnswer::Verdict)

namespace {
float clockNow = 100;
float fakeClock()
{
    return clockNow;
}

// What a pick told: "right", or "wrong" with the right answer's text when one came.
QStringList told(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy) {
        const auto v = args.at(0).value<ChooseAnswer::Verdict>();
        out << (v.right ? QStringLiteral("right")
                        : QStringLiteral("wrong") +
                              (v.rightAnswer ? QLatin1Char(' ') + *v.rightAnswer : QString()));
    }
    return out;
}
} // namespace

class TstChooseAnswerView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    int m_set = 0;
    QStringList m_pictures;

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<ChooseAnswer::Verdict>();
        m_set = openCardViewData(m_data);
        QVERIFY(m_set > 0);
        for (int i = 0; i < 7; ++i)
            m_pictures << makePicture(QStringLiteral("t%1.png").arg(i), 40 + 10 * i, 30, Qt::red);
        ChooseAnswerView::KeyClock = fakeClock;
    }

    void cleanupTestCase()
    {
        ChooseAnswerView::KeyClock = nullptr;
        m_data.reset();
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("imgFiles"); // "pN" stands for the Nth picture's name
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("shown");
        QTest::newRow("four pictures") << "3|p0|G|0|p1|G|0|p2|G|0|p3|G|0|" << 3 << 4;
        QTest::newRow("at most six") << "1|p0|G|0|p1|G|0|p2|G|0|p3|G|0|p4|G|0|p5|G|0|p6|G|0|" << 1 << 6;
        QTest::newRow("a group cut short is left out") << "2|p0|G|0|p1|G|" << 2 << 1;
        QTest::newRow("a missing file still takes its place") << "1|gone.png|G|0|p1|G|0|" << 1 << 2;
        QTest::newRow("no pictures") << "" << 0 << 0;
    }

    // A test's text gives the right picture's number and the pictures shown, in order.
    void pictures()
    {
        QFETCH(QString, imgFiles);
        QFETCH(int, right);
        QFETCH(int, shown);
        for (int i = m_pictures.size() - 1; i >= 0; --i)
            imgFiles.replace(QStringLiteral("p%1").arg(i), m_pictures.at(i));
        QWidget panel;
        ChooseAnswerView view(&panel);
        view.setTestPictures(QStringLiteral("1|p0|G|0|p1|G|0|p2|G|0|p3|G|0|p4|G|0|p5|G|0|")
                                 .replace(QLatin1String("p0"), m_pictures.at(0)),
                             m_set); // an earlier test's pictures go
        view.setTestPictures(imgFiles, m_set);
        if (!imgFiles.isEmpty())
            QCOMPARE(view.rightPicture(), right);
        for (int i = 0; i < ChooseAnswerView::MaxPictures; ++i)
            QCOMPARE(view.picture(i)->isHidden(), i >= shown);
        if (shown > 0 && !imgFiles.startsWith(QLatin1String("1|gone")))
            QCOMPARE(view.picture(0)->pixmap().width(), 40);
    }

    // A metafile among the pictures is drawn away from the window's thread and takes its place
    // in its cell when it comes.
    void metafileComesWhenDrawn()
    {
        const QByteArray wmf = Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100));
        const QString path = MediaStore::filePath(m_set, MediaStore::Image, QStringLiteral("test.wmf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(wmf) == wmf.size());
        f.close();
        QWidget panel;
        panel.resize(600, 400);
        ChooseAnswerView view(&panel);
        view.setTestPictures(QStringLiteral("1|%1|G|0|test.wmf|G|0|").arg(m_pictures.at(0)), m_set);
        view.placePictures(panel.size());
        QVERIFY(view.picture(1)->pixmap().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!view.picture(1)->pixmap().isNull(), 60000);
        QCOMPARE(view.picture(1)->pixmap().size(),
                 QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2));
        // Placed in its cell with its own shape, as the picture beside it.
        const QSize placed = view.picture(1)->size();
        QVERIFY(qAbs(placed.width() - 2 * placed.height()) <= 2);
    }

    void pictureClick_data()
    {
        QTest::addColumn<int>("clicked"); // 0-based
        QTest::addColumn<QString>("verdict");
        QTest::newRow("the right picture") << 1 << "right";
        QTest::newRow("another picture") << 0 << "wrong";
        QTest::newRow("the last picture") << 2 << "wrong";
    }

    // A left click on a test picture is told right or wrong; a right click tells nothing.
    void pictureClick()
    {
        QFETCH(int, clicked);
        QFETCH(QString, verdict);
        QWidget panel;
        panel.resize(600, 400);
        ChooseAnswerView view(&panel);
        view.setTestPictures(QStringLiteral("2|%1|G|0|%2|G|0|%3|G|0|")
                                 .arg(m_pictures.at(0), m_pictures.at(1), m_pictures.at(2)),
                             m_set);
        view.placePictures(panel.size());
        panel.show();
        QSignalSpy spy(&view, &ChooseAnswerView::answered);
        QTest::mouseClick(view.picture(clicked), Qt::RightButton);
        QCOMPARE(spy.size(), 0);
        QTest::mouseClick(view.picture(clicked), Qt::LeftButton);
        QCOMPARE(told(spy), QStringList{verdict});
    }

    void picks_data()
    {
        QTest::addColumn<QString>("pick"); // "key N" or "click TEXT"
        QTest::addColumn<bool>("choosing");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QString>("verdict"); // "" nothing told
        QTest::newRow("right key") << "key 2" << true << "(2)"
                                   << "right";
        QTest::newRow("wrong key") << "key 1" << true << "(2)"
                                   << "wrong (2)";
        QTest::newRow("key outside choose-answer mode") << "key 2" << false << "(2)"
                                                        << "";
        QTest::newRow("a letter") << "key A" << true << "(2)"
                                  << "";
        QTest::newRow("right click") << "click (1)" << true << "(1)"
                                     << "right";
        QTest::newRow("wrong click") << "click (1)" << true << "(2)"
                                     << "wrong (2)";
        QTest::newRow("click without a right answer") << "click (1)" << true << ""
                                                      << "";
    }

    // Keys and clicks on the text's answers are judged against the detail's right answer.
    void picks()
    {
        QFETCH(QString, pick);
        QFETCH(bool, choosing);
        QFETCH(QString, correct);
        QFETCH(QString, verdict);
        QString detail =
            AddDetailAnswer(AddDetailAnswer(QString(), QStringLiteral("(1)")), QStringLiteral("(2)"));
        if (!correct.isEmpty())
            detail = SetDetailCorrectAnswer(detail, correct);
        QWidget panel;
        ChooseAnswerView view(&panel);
        QSignalSpy spy(&view, &ChooseAnswerView::answered);
        clockNow += 5;
        const QString what = pick.section(QLatin1Char(' '), 1);
        const bool judged = pick.startsWith(QLatin1String("key"))
                                ? view.digitKey(detail, what.at(0).unicode(), choosing)
                                : view.answerClicked(detail, what);
        QCOMPARE(judged, !verdict.isEmpty());
        QCOMPARE(told(spy), verdict.isEmpty() ? QStringList() : QStringList{verdict});
    }
};

QTEST_MAIN(TstChooseAnswerView)
#include "tst_chooseanswerview.moc"
