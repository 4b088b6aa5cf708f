#include "platform/widgets/filedialogs.h"
#include "platform/widgets/windowutils.h"

#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

class TstUtilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("one entry") << "Set File|*.qdp2"
                                   << "Set File (*.qdp2)";
        QTest::newRow("patterns listed in the name are shown once") << "Audio Files(*.mp3,*.wav)|*.mp3;*.wav"
                                                                    << "Audio Files (*.mp3 *.wav)";
        QTest::newRow("two entries") << "Pictures|*.png;*.jpeg|All|*.*"
                                     << "Pictures (*.png *.jpeg);;All (*.*)";
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(FileDialogs::qtFilter(filter), qt);
    }
    void submenuStaysInWindow_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left, near the left edge") << Qt::RightToLeft;
        QTest::newRow("left to right, near the right edge") << Qt::LeftToRight;
    }
    void submenuStaysInWindow()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        // Room on the screen beyond the window's edge, so that the screen's edge turns nothing.
        window.setGeometry(direction == Qt::RightToLeft ? 450 : 50, 100, 300, 300);
        auto *button = new QPushButton(QStringLiteral("v"), &window);
        button->setGeometry(direction == Qt::RightToLeft ? 10 : 270, 10, 20, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu menu(&window);
        QMenu *sub = menu.addMenu(QStringLiteral("Add a sound to the card"));
        sub->addAction(QStringLiteral("A sound file"));
        sub->addAction(QStringLiteral("Record a sound"));
        popupMenuBelow(&menu, button);
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setActiveAction(menu.actions().constFirst());
        QTest::keyClick(&menu, direction == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right);
        QTRY_VERIFY(sub->isVisible());
        const QRect area = window.frameGeometry();
        QTRY_VERIFY2(sub->geometry().left() >= area.left() && sub->geometry().right() <= area.right(),
                     qPrintable(QStringLiteral("%1..%2 in %3..%4")
                                    .arg(sub->geometry().left())
                                    .arg(sub->geometry().right())
                                    .arg(area.left())
                                    .arg(area.right())));
        // Beside its menu, not over it.
        QVERIFY2(!sub->geometry().intersects(menu.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                .arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(menu.x())
                                .arg(menu.y())
                                .arg(menu.width())
                                .arg(menu.height())));
        sub->hide();
        menu.hide();
    }
    void standIn()
    {
        QWidget window;
        auto *button = new QWidget(&window);
        auto *standIn = new QWidget(&window);
        standInFor(standIn, button);
        window.show();
        QVERIFY(button->isVisible() && !standIn->isVisible());
        button->hide();
        QVERIFY(standIn->isVisible());
        button->show();
        QVERIFY(!standIn->isVisible());
        button->setVisible(false);
        window.hide();
        window.show();
        QVERIFY(!button->isVisible() && standIn->isVisible());
    }
};

QTEST_MAIN(TstUtilities)
#include "tst_utilities.moc"
#include "support/hangguard.h"
