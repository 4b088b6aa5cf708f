// The toolkit's own windows (the file and print windows) speak the interface language: their
// words, a folder's kind, dates and sizes, and paths and file patterns read as written.
#include "core/appstate.h"
#include "core/languagetext.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/toolkitlanguage.h"
#include "support/hangguard.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {
// Runs check on the modal window that opens next, then closes it.
void onNextModal(const std::function<void(QDialog *)> &check)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        check(dialog);
        dialog->reject();
    });
    poll->start();
}

// A text made of Latin words alone: English left in a Persian window.
bool latinWords(QString text)
{
    text.remove(QLatin1Char('&'));
    int letters = 0;
    for (const QChar c : text) {
        if (!c.isLetter())
            continue;
        if (c.script() != QChar::Script_Latin)
            return false;
        ++letters;
    }
    return letters >= 2;
}
} // namespace

class TstToolkitWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // As the program starts: the toolkit's windows take the direction of its translation.
    void initTestCase() { FollowWidgetDirectionInPopups(); }

    void fileWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Persian") << "fa";
    }
    void fileWindow()
    {
        QFETCH(QString, language);
        TestDataFolder data;
        QVERIFY(data.isValid());
        useShippedLanguage(language);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("verbs")));
        QFile file(folder.filePath(QStringLiteral("list.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(2000, 'x')) == 2000);
        file.close();
        const QLocale locale = interfaceLocale();

        QStringList seen;
        onNextModal([&](QDialog *window) {
            auto *dialog = qobject_cast<QFileDialog *>(window);
            QVERIFY(dialog);
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(list);
            const auto rowOf = [list](const QString &name) {
                const QAbstractItemModel *m = list->model();
                for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) {
                    if (m->index(r, 0, list->rootIndex()).data().toString() == name)
                        return r;
                }
                return -1;
            };
            QTRY_VERIFY(rowOf(QStringLiteral("verbs")) >= 0 && rowOf(QStringLiteral("list.txt")) >= 0);
            const QAbstractItemModel *m = list->model();
            const QModelIndex root = list->rootIndex();
            const int folderRow = rowOf(QStringLiteral("verbs"));
            const int fileRow = rowOf(QStringLiteral("list.txt"));
            // A folder's kind in words of the interface language.
            QTRY_COMPARE(m->index(folderRow, 2, root).data().toString(),
                         language == QLatin1String("fa") ? GetLangText(QStringLiteral("toolkitfolder"))
                                                         : QStringLiteral("Folder"));
            // Sizes and dates as the interface language writes them.
            QCOMPARE(m->index(fileRow, 1, root).data().toString(), locale.formattedDataSize(2000));
            QCOMPARE(m->index(fileRow, 3, root).data().toString(),
                     locale.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
            // The path and the patterns read left to right in either window.
            QCOMPARE(dialog->layoutDirection(),
                     language == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
            for (const char *box : {"lookInCombo", "fileTypeCombo"}) {
                auto *combo = dialog->findChild<QComboBox *>(QLatin1String(box));
                QVERIFY(combo);
                QCOMPARE(combo->layoutDirection(), Qt::LeftToRight);
            }
            seen << QStringLiteral("save");
        });
        FileDialogs::askSave(nullptr, QStringLiteral("Text|*.txt"),
                             folder.filePath(QStringLiteral("new.txt")), QStringLiteral("txt"));
        QCOMPARE(seen, QStringList{QStringLiteral("save")});
    }

    // No English is left in the print window in Persian, its options included.
    void printWindow()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        useShippedLanguage(QStringLiteral("fa"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(data.path() + QStringLiteral("cards.pdf"));
        QPrintDialog dialog(&printer);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList english;
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            if (latinWords(text))
                english << text;
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1String(" | "))));
        dialog.reject();
    }
};

QTEST_MAIN(TstToolkitWindows)
#include "tst_toolkitwindows.moc"
