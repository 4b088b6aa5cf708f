// Number boxes take digits of any script, typed, through an input method or pasted, as the
// digits the program reads; any other box keeps what is typed as it is.
#include "platform/widgets/foreigndatagate.h"
#include "platform/widgets/numberboxes.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {
// A box of the kind named, in window; the line its text is read from is put in *line.
QWidget *makeBox(const QString &kind, QWidget *window, QLineEdit **line)
{
    if (kind == QLatin1String("marked line")) {
        auto *edit = new QLineEdit(window);
        NumberBoxes::mark(edit);
        return *line = edit;
    }
    if (kind == QLatin1String("validated line")) {
        auto *edit = new QLineEdit(window);
        edit->setValidator(new QIntValidator(0, 9999999, edit));
        return *line = edit;
    }
    if (kind == QLatin1String("marked combo")) {
        auto *combo = new QComboBox(window);
        combo->setEditable(true);
        NumberBoxes::mark(combo);
        *line = combo->lineEdit();
        return combo;
    }
    if (kind == QLatin1String("spin box")) {
        auto *spin = new QSpinBox(window);
        spin->setRange(0, 9999999);
        spin->clear();
        *line = spin->findChild<QLineEdit *>();
        return spin;
    }
    auto *edit = new QLineEdit(window);
    return *line = edit;
}

void typeKeys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}
} // namespace

class TstNumberBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        NumberBoxes::install();
        ForeignDataGate::install();
    }

    void digitsOfAnyScript_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        for (const char *box : {"marked line", "validated line", "marked combo", "spin box"}) {
            QTest::addRow("%s, Persian keys", box) << box << "keys" << QStringLiteral("۱۲۰") << "120";
            QTest::addRow("%s, Arabic keys", box) << box << "keys" << QStringLiteral("٤٥") << "45";
            QTest::addRow("%s, input method", box) << box << "input method" << QStringLiteral("۳۷") << "37";
            QTest::addRow("%s, paste", box) << box << "paste" << QStringLiteral("۹۰۸") << "908";
        }
        QTest::newRow("marked line, decimal separator and commas")
            << "marked line"
            << "keys" << QStringLiteral("۰٫۰۸۳،۲") << "0.083,2";
        // A text box keeps a Persian writer's digits.
        QTest::newRow("text box, keys") << "text"
                                        << "keys" << QStringLiteral("۱۲") << QStringLiteral("۱۲");
        QTest::newRow("text box, paste") << "text"
                                         << "paste" << QStringLiteral("۱۲") << QStringLiteral("۱۲");
    }
    void digitsOfAnyScript()
    {
        QFETCH(QString, box);
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        QWidget window;
        QLineEdit *line = nullptr;
        QWidget *control = makeBox(box, &window, &line);
        QVERIFY(line);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        control->setFocus();
        if (road == QLatin1String("keys")) {
            typeKeys(control, typed);
        } else if (road == QLatin1String("input method")) {
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(line, &commit);
        } else {
            QGuiApplication::clipboard()->setText(typed);
            QVERIFY(ForeignDataGate::paste(line));
        }
        QCOMPARE(line->text(), held);
    }
};

QTEST_MAIN(TstNumberBoxes)
#include "tst_numberboxes.moc"
