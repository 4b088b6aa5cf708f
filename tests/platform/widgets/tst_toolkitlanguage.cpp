#include "platform/widgets/support_fontset.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/toolkitlanguage.h"
#include "support/hangguard.h"
#include "support/paintedtext.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QPushButton>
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
} // namespace

class TstToolkitLanguage : public QObject
{
    Q_OBJECT

public:
    // Run again under a desktop's fallback fonts by QUENDAL_TEST_FONTS (see support_fontset.h).
    static void initMain() { useTestFontSet(); }

private slots:
    void initTestCase()
    {
        const QString problem = fontSetProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        KeepJoinedWordsWhole();
        FollowWidgetDirectionInPopups();
    }

    // A Persian caption's access key leaves its word whole: the caption is drawn as the same
    // words without the key, while a Latin caption keeps its underline.
    void accessKeyKeepsJoinedWordsWhole_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("Persian, first letter") << QStringLiteral("&\u062A\u0623\u06CC\u06CC\u062F") << Qt::RightToLeft
                                               << false;
        QTest::newRow("Persian, inside the word") << QStringLiteral("\u0628\u0633&\u062A\u0646") << Qt::RightToLeft
                                                  << false;
        QTest::newRow("Latin") << QStringLiteral("&Close") << Qt::LeftToRight << true;
        QTest::newRow("Persian letter standing alone") << QStringLiteral("\u0648 &\u0631") << Qt::RightToLeft
                                                       << true;
    }
    void accessKeyKeepsJoinedWordsWhole()
    {
        QFETCH(QString, caption);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, underlined);
        const auto drawn = [&](const QString &text) {
            QWidget window;
            window.setLayoutDirection(direction);
            auto *button = new QPushButton(text, &window);
            button->resize(160, 40);
            return button->grab().toImage();
        };
        QString plain = caption;
        plain.remove(QLatin1Char('&'));
        QCOMPARE(drawn(caption) != drawn(plain), underlined);
    }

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
        const QList<PaintedRun> runs = paintedRuns(*menu);
        const PaintedRun *first = runHolding(runs, QStringLiteral("Ab"));
        QVERIFY2(first, "the first item drew no text");
        const double half = menu->width() / 2.0;
        if (expected == Qt::RightToLeft)
            QVERIFY2(first->left > half, qPrintable(QString::number(first->left)));
        else
            QVERIFY2(first->left + first->width < half, qPrintable(QString::number(first->left)));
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

    void readingOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        for (const char *kind : {"check box", "option button", "menu"}) {
            QTest::addRow("%s, right to left", kind) << QString::fromLatin1(kind) << Qt::RightToLeft;
            QTest::addRow("%s, left to right", kind) << QString::fromLatin1(kind) << Qt::LeftToRight;
        }
    }

    // A right-to-left box or menu reads its text right to left whatever script it ends in: "MP3"
    // stands left of the Persian words; in a left-to-right one it stands right of them.
    void readingOrder()
    {
        QFETCH(QString, kind);
        QFETCH(Qt::LayoutDirection, direction);
        const QString text = QStringLiteral("پیوستن پرونده‌های MP3");
        QWidget window;
        window.setLayoutDirection(direction);
        QWidget *shown = nullptr;
        if (kind == QLatin1String("menu")) {
            auto *menu = new QMenu(&window);
            menu->addAction(text);
            menu->ensurePolished();
            menu->adjustSize();
            shown = menu;
        } else {
            shown = kind == QLatin1String("check box") ? static_cast<QWidget *>(new QCheckBox(text, &window))
                                                       : new QRadioButton(text, &window);
            shown->ensurePolished();
            shown->resize(300, 30);
        }
        QCOMPARE(shown->layoutDirection(), direction);
        const QList<PaintedRun> runs = paintedRuns(*shown);
        const PaintedRun *latin = runHolding(runs, QStringLiteral("MP3"));
        const PaintedRun *persian = runHolding(runs, QStringLiteral("پیوستن"));
        QVERIFY2(latin && persian, "the text was not painted");
        QVERIFY2((latin->left < persian->left) == (direction == Qt::RightToLeft),
                 qPrintable(QStringLiteral("MP3 at %1, Persian at %2").arg(latin->left).arg(persian->left)));
    }

    void isolatesTakeNoRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("isolated");
        const QString persian = QStringLiteral("کارت‌های تازه؟");
        const QString path = QStringLiteral("/home/user/quendal 2/jar-files");
        QTest::newRow("title") << QStringLiteral("What?") << isolateDirection(QStringLiteral("What?"));
        QTest::newRow("Persian title") << persian << isolateDirection(persian);
        QTest::newRow("time") << QStringLiteral("0:05 / 1:20")
                              << isolateLeftToRight(QStringLiteral("0:05 / 1:20"));
        QTest::newRow("path") << path << isolatePath(path);
    }

    // Titles, times and paths kept in their direction by isolates take the room of their text
    // alone, whichever font draws the isolates, so a line that holds them keeps its places.
    void isolatesTakeNoRoom()
    {
        QFETCH(QString, text);
        QFETCH(QString, isolated);
        const QFontMetricsF metrics(QGuiApplication::font());
        QCOMPARE(metrics.horizontalAdvance(isolated), metrics.horizontalAdvance(text));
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
