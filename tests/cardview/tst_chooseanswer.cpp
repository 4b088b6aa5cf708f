// Choose-answer mode's verdicts, without a card view.
#include "cards/detailtags.h"
#include "cardview/chooseanswer.h"

#include <QtTest>

namespace {
QString detailWith(const QStringList &answers, const QString &right)
{
    QString detail = QStringLiteral("notes ");
    for (const QString &a : answers)
        detail = AddDetailAnswer(detail, a);
    return right.isNull() ? detail : SetDetailCorrectAnswer(detail, right);
}
} // namespace

class TstChooseAnswer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digit_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<int>("verdict"); // -1 none, 0 wrong, 1 right
        QTest::addColumn<QString>("rightAnswer");
        const QString numbered = detailWith({"(1)", "2)", "(3)"}, "2)");
        QTest::newRow("right, closing bracket only") << numbered << QChar('2') << 1 << QString();
        QTest::newRow("wrong, in brackets") << numbered << QChar('1') << 0 << "2)";
        QTest::newRow("no answer with the digit") << numbered << QChar('7') << -1 << QString();
        QTest::newRow("right answer in another case")
            << detailWith({"(1)"}, "(1)") << QChar('1') << 1 << QString();
        QTest::newRow("no right answer")
            << detailWith({"(1)", "(2)"}, QString()) << QChar('1') << 0 << QString();
        QTest::newRow("words are not numbered")
            << detailWith({"one", "two"}, "one") << QChar('1') << -1 << QString();
        QTest::newRow("unreadable right answer")
            << QStringLiteral("<Answers:'280031002900'><CorrectAnswer:'2X'>") << QChar('1') << -1
            << QString();
    }

    void digit()
    {
        QFETCH(QString, detail);
        QFETCH(QChar, key);
        QFETCH(int, verdict);
        QFETCH(QString, rightAnswer);
        const auto v = ChooseAnswer::digit(detail, key);
        QCOMPARE(v.has_value(), verdict >= 0);
        if (!v)
            return;
        QCOMPARE(v->right, verdict == 1);
        QCOMPARE(v->rightAnswer.value_or(QString()), rightAnswer);
        QCOMPARE(v->rightAnswer.has_value(), verdict == 0);
    }

    void click()
    {
        const QString detail = detailWith({"Paris", "Lyon"}, "Paris");
        QCOMPARE(ChooseAnswer::click(detail, "Paris")->right, true);
        const auto wrong = ChooseAnswer::click(detail, "Lyon");
        QCOMPARE(wrong->right, false);
        QCOMPARE(wrong->rightAnswer, std::optional<QString>("Paris"));
        // Exact text: a click judges what it found, case and all.
        QCOMPARE(ChooseAnswer::click(detail, "paris")->right, false);
        // Nothing to compare with: no verdict (the view offers to set the right answer).
        QVERIFY(!ChooseAnswer::click(detailWith({"Paris"}, QString()), "Paris"));
        QVERIFY(!ChooseAnswer::click(detail, QString()));
    }

    void picture()
    {
        QVERIFY(ChooseAnswer::picture(3, 3).right);
        QVERIFY(!ChooseAnswer::picture(2, 3).right);
        QVERIFY(!ChooseAnswer::picture(2, 3).rightAnswer);
    }

    // Keys count one second apart; a key too soon still starts the next second.
    void keySpacing()
    {
        ChooseAnswer a;
        QVERIFY(a.keyCounts(100.0f));
        QVERIFY(!a.keyCounts(100.5f));
        QVERIFY(!a.keyCounts(101.2f));
        QVERIFY(a.keyCounts(102.2f));
    }
};

QTEST_GUILESS_MAIN(TstChooseAnswer)
#include "tst_chooseanswer.moc"
