// A statement prepared once and run for many rows stores exactly the values bound for each row,
// whatever their length and the order in which their columns were bound.
#include "core/database.h"
#include "core/rowstatement.h"
#include "support/testdatafolder.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {
constexpr int Columns = 24;

QString insertSql()
{
    QStringList names, marks;
    for (int c = 1; c <= Columns; ++c) {
        names << QStringLiteral("c%1").arg(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO wide(%1) VALUES(%2)").arg(names.join(u','), marks.join(u','));
}

// Every column of every row, in order.
QList<QStringList> storedRows()
{
    QList<QStringList> rows;
    QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM wide ORDER BY rowid"));
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < Columns; ++c)
            row << q.value(c).toString();
        rows << row;
    }
    return rows;
}
} // namespace

class TstRowStatement : public QObject
{
    Q_OBJECT
private slots:
    void textsOfEveryLength_data();
    void textsOfEveryLength();
    void textNotValidUtf16();
    void noSuchParameter();
};

// Short texts (held inside a string object), long ones, empty ones and Persian, over many columns,
// bound in rising, falling and mixed column order, row after row on one statement.
void TstRowStatement::textsOfEveryLength_data()
{
    QTest::addColumn<QList<int>>("order");
    QList<int> rising(Columns);
    std::iota(rising.begin(), rising.end(), 1);
    QList<int> falling = rising;
    std::reverse(falling.begin(), falling.end());
    QList<int> mixed;
    for (int c = 1; c <= Columns; c += 2)
        mixed << c;
    for (int c = Columns; c >= 2; c -= 2)
        mixed << c;
    QTest::newRow("rising") << rising;
    QTest::newRow("falling") << falling;
    QTest::newRow("odd up, even down") << mixed;
}

void TstRowStatement::textsOfEveryLength()
{
    QFETCH(QList<int>, order);
    TestDataFolder data;
    QVERIFY(data.isValid());
    QStringList columns;
    for (int c = 1; c <= Columns; ++c)
        columns << QStringLiteral("c%1 TEXT").arg(c);
    Database::exec(QStringLiteral("CREATE TABLE wide(%1)").arg(columns.join(u',')));

    const QStringList samples{QStringLiteral("go"),
                              QStringLiteral("house"),
                              QString(),
                              QStringLiteral("a"),
                              QStringLiteral("\u062E\u0627\u0646\u0647"),
                              QStringLiteral("a text longer than a string keeps in itself"),
                              QString(5000, u'w'),
                              QStringLiteral("fifteen chars!!")};
    QList<QStringList> expected;
    {
        const QByteArray sql = insertSql().toUtf8();
        RowStatement st(Database::handle(), sql.constData());
        for (int row = 0; row < 12; ++row) {
            QStringList values(Columns);
            for (int c : order) {
                // Each value is made just before it is bound, so that the heap changes between
                // two binds as it does in the imports.
                const QString value = samples.at((row * 7 + c * 3) % samples.size()) +
                                      (row % 3 == 0 ? QString() : QString::number(c));
                values[c - 1] = value;
                st.text(c, value);
            }
            st.run();
            expected << values;
        }
    }
    QCOMPARE(storedRows(), expected);
}

// A text that is no valid UTF-16 (a pair cut in two) is stored as a bound write through the
// driver stores it; the text bound may be a temporary that is gone before the row runs.
void TstRowStatement::textNotValidUtf16()
{
    TestDataFolder data;
    Database::exec(QStringLiteral("CREATE TABLE cut(a TEXT, b TEXT)"));
    const QString cut = QStringLiteral("word \U0001F600").chopped(1);
    {
        RowStatement st(Database::handle(), "INSERT INTO cut(a,b) VALUES(?,?)");
        st.text(1, QStringLiteral("word ") + QStringLiteral("\U0001F600").left(1));
        st.text(2, QStringLiteral("b"));
        st.run();
    }
    Database::exec(QStringLiteral("INSERT INTO cut(a,b) VALUES(?,'b')"), {cut});
    QSqlQuery q = Database::query(QStringLiteral("SELECT hex(a)||b FROM cut ORDER BY rowid"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), rows.at(1));
}

void TstRowStatement::noSuchParameter()
{
    TestDataFolder data;
    Database::exec(QStringLiteral("CREATE TABLE one(a TEXT)"));
    RowStatement st(Database::handle(), "INSERT INTO one(a) VALUES(?)");
    QVERIFY_THROWS_EXCEPTION(DbError, st.text(2, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(DbError, st.text(0, QStringLiteral("x")));
    st.text(1, QStringLiteral("x"));
    st.run();
    QCOMPARE(Database::scalar(QStringLiteral("SELECT a FROM one")).toString(), QStringLiteral("x"));
}

QTEST_MAIN(TstRowStatement)
#include "tst_rowstatement.moc"
