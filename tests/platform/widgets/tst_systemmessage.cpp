// The platform's own message box, which tells of a data folder the program cannot start in: a
// path in its text is shown whole, as it is written, and never broken over two lines, wherever
// the words before it leave it, in a left-to-right and in a right-to-left window.
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "support/paintedtext.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TstSystemMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathStaysWholeOnOneLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("English") << "The disk of the data folder "
                                 << " is full, so Morvik Quendal cannot start. Make room on that disk."
                                 << false;
        QTest::newRow("Persian") << "دیسک پوشهٔ داده‌ها "
                                 << " پر است و Morvik Quendal نمی‌تواند اجرا شود. روی آن دیسک جا "
                                    "باز "
                                    "کنید."
                                 << true;
    }
    void pathStaysWholeOnOneLine()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, rtl);
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QString path = QStringLiteral("/home/sara/morvik/quendal 2");
        for (int words = 0; words <= 40; words += 1) {
            std::pair<int, int> lines{-2, -2};
            QTimer::singleShot(0, [&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    auto *box = qobject_cast<QMessageBox *>(w);
                    if (!box || !box->isVisible())
                        continue;
                    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                        lines = linesHolding(*label, path);
                    box->accept();
                }
            });
            Prompt::systemMessage(before + QStringLiteral("a ").repeated(words) + isolatePath(path) + after,
                                  QStringLiteral("Morvik Quendal"));
            QVERIFY2(lines.first >= 0,
                     qPrintable(QStringLiteral("%1 words: the path is not whole").arg(words)));
            QVERIFY2(lines.first == lines.second,
                     qPrintable(QStringLiteral("%1 words: the path breaks").arg(words)));
        }
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

QTEST_MAIN(TstSystemMessage)
#include "tst_systemmessage.moc"
