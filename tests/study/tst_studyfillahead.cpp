// When the views filled ahead may take the places of the views on show, and when the row read
// ahead may stand for the card's row, decided from what happened since they were filled. The
// views themselves, filled and traded in a study view, are tested in tst_studyahead.
#include "study/studydisplay.h"
#include "study/studyfillahead.h"

#include <QtTest>

namespace {
FlashCardSide side(int id, int qnAns, const QString &text)
{
    FlashCardSide s;
    s.id = id;
    s.qnAns = qnAns;
    s.rtfText = text;
    return s;
}

StudyFillAhead::Prepared prepared()
{
    StudyFillAhead::Prepared p;
    p.cardId = 7;
    p.record.id = 7;
    p.record.title = QStringLiteral("house");
    p.changes = 40;
    p.sideA = side(7, 0, QStringLiteral("house"));
    p.sideB = side(7, 1, QStringLiteral("Haus"));
    p.indexLoads = 3;
    return p;
}

// The card drawn and shown as it was filled.
StudyDisplay sameDisplay()
{
    StudyDisplay d;
    d.kind = StudyDisplay::CardItself;
    d.sideA = side(7, 0, QStringLiteral("house"));
    d.sideB = side(7, 1, QStringLiteral("Haus"));
    d.sideBVisible = true;
    return d;
}

StudyFillAhead::Shown shownAlike()
{
    StudyFillAhead::Shown s;
    s.sideA = s.spareA = QSize(400, 300);
    s.sideB = s.spareB = QSize(400, 280);
    return s;
}
} // namespace

class TstStudyFillAhead : public QObject
{
    Q_OBJECT
private slots:
    void maySwap_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("swap");
        QTest::newRow("nothing changed") << "" << true;
        QTest::newRow("another card drawn") << "card" << false;
        QTest::newRow("the due index read again") << "index" << false;
        QTest::newRow("a generated test instead of the card") << "test" << false;
        QTest::newRow("side A shows otherwise") << "sideA" << false;
        QTest::newRow("side B shows otherwise") << "sideB" << false;
        QTest::newRow("side B left out now") << "sideB hidden" << false;
        QTest::newRow("side B shown now") << "sideB shown" << false;
        QTest::newRow("a view is full screen") << "full screen" << false;
        QTest::newRow("a view is being edited") << "editing" << false;
        QTest::newRow("the views on show have another size") << "size" << false;
    }

    void maySwap()
    {
        QFETCH(QString, change);
        QFETCH(bool, swap);
        const StudyFillAhead::Prepared p = prepared();
        FlashCardRecord card = p.record;
        StudyDisplay display = sameDisplay();
        StudyFillAhead::Shown shown = shownAlike();
        quint64 loads = p.indexLoads;
        if (change == "card")
            card.id = 8;
        else if (change == "index")
            ++loads;
        else if (change == "test")
            display.kind = StudyDisplay::ChoiceTest;
        else if (change == "sideA")
            display.sideA.rtfText = QStringLiteral("changed");
        else if (change == "sideB")
            display.sideB->rtfText = QStringLiteral("changed");
        else if (change == "sideB hidden")
            display.sideBVisible = false;
        else if (change == "sideB shown")
            shown.sideBHidden = true;
        else if (change == "full screen")
            shown.fullScreen = true;
        else if (change == "editing")
            shown.editing = true;
        else if (change == "size")
            shown.sideA = QSize(500, 300);
        QCOMPARE(StudyFillAhead::maySwap(p, card, display, loads, shown), swap);
    }

    // The row read ahead stands for the card's row only while no row at all was written since it
    // was read; an answer's own write of another card moves that point on.
    void rowReadAhead()
    {
        const StudyFillAhead::Prepared p = prepared();
        QCOMPARE(StudyFillAhead::trustedRecord(p, 7, 40)->title, QStringLiteral("house"));
        QVERIFY(!StudyFillAhead::trustedRecord(p, 7, 41));
        QVERIFY(!StudyFillAhead::trustedRecord(p, 8, 40));
        QVERIFY(!StudyFillAhead::trustedRecord(std::nullopt, 7, 40));
        StudyFillAhead::Prepared stale = p;
        stale.changes = -1;
        QVERIFY(!StudyFillAhead::trustedRecord(stale, 7, -1));

        QVERIFY(StudyFillAhead::untouched(p, 3, 40));
        QVERIFY(!StudyFillAhead::untouched(p, 3, 41)); // something else was written first
        QVERIFY(!StudyFillAhead::untouched(p, 7, 40)); // the answer writes the card filled ahead
        QVERIFY(!StudyFillAhead::untouched(stale, 3, -1));
    }
};

QTEST_MAIN(TstStudyFillAhead)
#include "tst_studyfillahead.moc"
