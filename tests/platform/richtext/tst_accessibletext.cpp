// Text a screen reader or a dictation tool puts into a box through the accessibility interface (an
// insert, a replacement, the whole text set, a removal) goes through the gate a paste goes through:
// in every kind of box, within the box's bounds, and what passes them is refused and said as a
// paste is, with nothing of it stored.
#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/foreigndatagate.h"
#include "platform/widgets/screenreader.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

namespace {

// A box of a kind, shown, with the control a screen reader edits and its text.
struct Box
{
    std::unique_ptr<QWidget> widget;
    QWidget *edited = nullptr; // the combo box's line, else the widget

    explicit Box(const QString &kind)
    {
        if (kind == QLatin1String("line")) {
            widget = std::make_unique<QLineEdit>();
        } else if (kind == QLatin1String("combo")) {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            widget.reset(combo);
            edited = combo->lineEdit();
        } else if (kind == QLatin1String("spin")) {
            auto *spin = new QSpinBox;
            spin->setRange(0, 99999);
            spin->setValue(5);
            widget.reset(spin);
        } else if (kind == QLatin1String("plain")) {
            widget = std::make_unique<QPlainTextEdit>();
        } else if (kind == QLatin1String("text")) {
            widget = std::make_unique<QTextEdit>();
        } else {
            widget = std::make_unique<RichTextBox>();
        }
        if (!edited)
            edited = widget.get();
        widget->show();
    }

    QString text() const
    {
        if (QLineEdit *line = qobject_cast<QLineEdit *>(edited))
            return line->text();
        if (auto *spin = qobject_cast<QSpinBox *>(edited))
            return spin->text();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(edited))
            return plain->toPlainText();
        return static_cast<QTextEdit *>(edited)->toPlainText();
    }

    QAccessibleInterface *accessible() const { return QAccessible::queryAccessibleInterface(edited); }
    QAccessibleEditableTextInterface *editable() const
    {
        QAccessibleInterface *a = accessible();
        return a ? a->editableTextInterface() : nullptr;
    }
};

} // namespace

class TstAccessibleText : public QObject
{
    Q_OBJECT

    QList<PastedData::Refusal> m_refusals;

private Q_SLOTS:
    void initTestCase()
    {
        ForeignDataGate::install();
        InstallScreenReaderText();
    }

    void init()
    {
        m_refusals.clear();
        PastedData::setRefusalTeller([this](const PastedData::Refusal &r) { m_refusals << r; });
    }

    void cleanup() { PastedData::setRefusalTeller({}); }

    void edits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("before"); // the box's text as made
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("line box") << "line"
                                  << "" << true;
        QTest::newRow("combo box's line") << "combo"
                                          << "" << true;
        QTest::newRow("number box") << "spin"
                                    << "5" << true;
        QTest::newRow("plain text box") << "plain"
                                        << "" << false;
        QTest::newRow("text box") << "text"
                                  << "" << false;
        QTest::newRow("card side's box") << "rich"
                                         << "" << false;
    }

    // An insert, a replacement, the whole text set and a removal go in as they would; one past the
    // side's bound is refused with the paste's message, and so is one past a line's length
    // (100,000 characters into a title), never cut to what fits.
    void edits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, before);
        QFETCH(bool, oneLine);
        Box box(kind);
        QVERIFY(QTest::qWaitForWindowExposed(box.widget.get()));
        QCOMPARE(box.text(), before);
        QAccessibleEditableTextInterface *editable = box.editable();
        QVERIFY(editable);

        editable->insertText(int(before.size()), QStringLiteral("12"));
        QTRY_COMPARE(box.text(), before + QStringLiteral("12"));
        box.editable()->replaceText(0, int(before.size()) + 1, QStringLiteral("34"));
        QTRY_COMPARE(box.text(), QStringLiteral("342"));
        box.accessible()->setText(QAccessible::Value, QStringLiteral("567"));
        QTRY_COMPARE(box.text(), QStringLiteral("567"));
        box.editable()->deleteText(0, 1);
        QTRY_COMPARE(box.text(), QStringLiteral("67"));
        QCOMPARE(m_refusals.size(), 0);

        const QString past(int(PasteLimits::MaxTextBytes) + 1, QLatin1Char('8'));
        box.editable()->insertText(1, past);
        QTRY_COMPARE(m_refusals.size(), 1);
        QCOMPARE(int(m_refusals.at(0).kind), int(PastedData::Refusal::TextBytes));
        box.editable()->replaceText(0, 2, past);
        box.accessible()->setText(QAccessible::Value, past);
        QTRY_COMPARE(m_refusals.size(), 3);
        QCOMPARE(int(m_refusals.at(2).kind), int(PastedData::Refusal::TextBytes));
        QCOMPARE(box.text(), QStringLiteral("67"));
        if (!oneLine)
            return;
        // Within the side's bound, past the line's length.
        box.accessible()->setText(QAccessible::Value, QString(100000, QLatin1Char('9')));
        QTRY_COMPARE(m_refusals.size(), 4);
        QCOMPARE(int(m_refusals.at(3).kind), int(PastedData::Refusal::BoxLength));
        QCOMPARE(m_refusals.at(3).size, qint64(100000));
        QCOMPARE(box.text(), QStringLiteral("67"));
    }

    // A box that may not be edited takes nothing from outside.
    void readOnlyBoxes()
    {
        QLineEdit line(QStringLiteral("fixed"));
        line.setReadOnly(true);
        RichTextBox rich;
        rich.setReadOnly(true);
        for (QWidget *w : {static_cast<QWidget *>(&line), static_cast<QWidget *>(&rich)}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            if (QAccessibleEditableTextInterface *editable = a->editableTextInterface())
                editable->insertText(0, QStringLiteral("more"));
            a->setText(QAccessible::Value, QStringLiteral("other"));
        }
        QCoreApplication::processEvents(); // what was handed over is put in then, if at all
        QCOMPARE(line.text(), QStringLiteral("fixed"));
        QCOMPARE(rich.toPlainText(), QString());
        QCOMPARE(m_refusals.size(), 0);
    }
};

QTEST_MAIN(TstAccessibleText)
#include "tst_accessibletext.moc"
