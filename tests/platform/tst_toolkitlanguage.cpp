#include "platform/toolkitlanguage.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

namespace {
// Where a row of a picture holds text: its leftmost and rightmost columns of dark pixels, as
// shares of the picture's width.
std::pair<double, double> inkSpan(const QImage &image, const QRect &row)
{
    int left = image.width(), right = -1;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {double(left) / image.width(), double(right) / image.width()};
}

// Where the item's text is drawn in the menu's first row.
std::pair<double, double> inkSpan(QMenu &menu)
{
    return inkSpan(menu.grab().toImage(), menu.actionGeometry(menu.actions().constFirst()));
}
} // namespace

class TstToolkitLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FollowWidgetDirectionInPopups(); }

    void menuDirection_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("owner");
        QTest::addColumn<bool>("setLeftToRight"); // the menu's own choice, made before it opens
        QTest::addColumn<Qt::LayoutDirection>("expected");
        QTest::newRow("right-to-left window") << Qt::RightToLeft << false << Qt::RightToLeft;
        QTest::newRow("left-to-right window") << Qt::LeftToRight << false << Qt::LeftToRight;
        QTest::newRow("own choice kept") << Qt::RightToLeft << true << Qt::LeftToRight;
    }

    // A menu takes its window's direction, its submenus with it, and draws its texts at the
    // leading edge of that direction.
    void menuDirection()
    {
        QFETCH(Qt::LayoutDirection, owner);
        QFETCH(bool, setLeftToRight);
        QFETCH(Qt::LayoutDirection, expected);
        QWidget window;
        window.setLayoutDirection(owner);
        auto *menu = new QMenu(&window);
        if (setLeftToRight)
            menu->setLayoutDirection(Qt::LeftToRight);
        menu->addAction(QStringLiteral("Ab"));
        menu->addAction(QStringLiteral("A much longer item to widen the menu"));
        QMenu *sub = menu->addMenu(QStringLiteral("More"));
        sub->addAction(QStringLiteral("Cd"));
        menu->ensurePolished();
        QCOMPARE(menu->layoutDirection(), expected);
        sub->ensurePolished();
        QCOMPARE(sub->layoutDirection(), expected);

        menu->adjustSize();
        const auto [left, right] = inkSpan(*menu);
        QVERIFY2(right > left, "the first item drew no text");
        if (expected == Qt::RightToLeft)
            QVERIFY2(left > 0.5, qPrintable(QString::number(left)));
        else
            QVERIFY2(right < 0.5, qPrintable(QString::number(right)));
    }

    // A dialog of the toolkit opened from a right-to-left window is right to left too.
    void dialogDirection()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        QDialog follows(&window);
        follows.ensurePolished();
        QCOMPARE(follows.layoutDirection(), Qt::RightToLeft);
        QDialog own(&window);
        own.setLayoutDirection(Qt::LeftToRight);
        own.ensurePolished();
        QCOMPARE(own.layoutDirection(), Qt::LeftToRight);
        // From a left-to-right window: the direction of the toolkit's language.
        QWidget leftToRight;
        for (const char *code : {"fa", "en"}) {
            UseToolkitLanguage(QLatin1String(code));
            QDialog dialog(&leftToRight);
            dialog.ensurePolished();
            QCOMPARE(dialog.layoutDirection(), qstrcmp(code, "fa") == 0 ? Qt::RightToLeft : Qt::LeftToRight);
        }
    }

    void boxDirection_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::newRow("check box") << false;
        QTest::newRow("option button") << true;
    }

    // A right-to-left box reads its text right to left whatever script it ends in: "MP3" stands
    // at the left end, as it does in a text kept right to left by an isolate.
    void boxDirection()
    {
        QFETCH(bool, radio);
        const QString text = QStringLiteral("پیوستن پرونده‌های MP3");
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        const auto box = [&](const QString &caption) -> QAbstractButton * {
            QAbstractButton *b = radio ? static_cast<QAbstractButton *>(new QRadioButton(caption, &window))
                                       : new QCheckBox(caption, &window);
            b->ensurePolished();
            b->resize(300, 30);
            return b;
        };
        QAbstractButton *plain = box(text);
        QAbstractButton *isolated = box(QChar(0x2067) + text + QChar(0x2069));
        QCOMPARE(plain->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(plain->grab().toImage(), isolated->grab().toImage());
    }

    void listDirection_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("editable");
        QTest::newRow("right to left") << Qt::RightToLeft << false;
        QTest::newRow("right to left, editable") << Qt::RightToLeft << true;
        QTest::newRow("left to right") << Qt::LeftToRight << false;
    }

    // A box's drop-down list is a window of its own: it reads in its box's direction, its entries
    // at the leading edge, and is as wide as its box and entries need.
    void listDirection()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, editable);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(400, 100);
        auto *box = new QComboBox(&window);
        box->setEditable(editable);
        box->addItems({QStringLiteral("Ab"), QStringLiteral("Cd"), QStringLiteral("Ef")});
        box->setGeometry(50, 10, 300, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->window()->layoutDirection(), direction);
        QVERIFY2(list->window()->width() <= box->width() + 40,
                 qPrintable(QString::number(list->window()->width())));
        const auto [left, right] =
            inkSpan(list->viewport()->grab().toImage(), list->visualRect(box->model()->index(1, 0)));
        box->hidePopup();
        QVERIFY2(right > left, "the entry drew no text");
        if (direction == Qt::RightToLeft)
            QVERIFY2(left > 0.5, qPrintable(QString::number(left)));
        else
            QVERIFY2(right < 0.5, qPrintable(QString::number(right)));
    }

    // The toolkit's texts follow the interface language and go back to English; the translation
    // turns no window.
    void translation()
    {
        const QString english = QCoreApplication::translate("QFileDialog", "Look in:");
        QCOMPARE(english, QStringLiteral("Look in:"));
        UseToolkitLanguage(QStringLiteral("fa"));
        const QString persian = QCoreApplication::translate("QFileDialog", "Look in:");
        QVERIFY2(persian != english, "no Persian translation of the toolkit's texts is installed");
        QCoreApplication::processEvents(); // the language change is posted
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QWidget window;
        QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
        UseToolkitLanguage(QStringLiteral("xx")); // no such translation: English
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), english);
        UseToolkitLanguage(QStringLiteral("fa"));
        UseToolkitLanguage(QStringLiteral("en"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), english);
    }
};

QTEST_MAIN(TstToolkitLanguage)
#include "tst_toolkitlanguage.moc"
