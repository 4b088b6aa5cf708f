#include "core/appstate.h"
#include "core/database.h"
#include "core/languagefile.h"
#include "core/languagetext.h"
#include "core/support_languagefolder.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using Row = LanguageFile::Row;

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

// Stands for the ribbon: tabs, categories and buttons addressed by position.
class FakeRibbon : public QWidget
{
    Q_OBJECT
public:
    QStringList tabs{QStringLiteral("Home"), QStringLiteral("Data")};
    QStringList cats{QStringLiteral("Insert")};
    QStringList buttons{QStringLiteral("Add"), QStringLiteral("List"), QStringLiteral("add")};
    QStringList tips{QString(), QString(), QString()};
    int tabUpdates = 0;

    Q_INVOKABLE QString GetTabC(int i) const { return tabs.value(i); }
    Q_INVOKABLE void SetTabC(int i, const QString &t) { tabs[i] = t; }
    Q_INVOKABLE QString GetCatC(int i) const { return cats.value(i); }
    Q_INVOKABLE void SetcatC(int i, const QString &t) { cats[i] = t; }
    Q_INVOKABLE QString GetButC(int i) const { return buttons.value(i); }
    Q_INVOKABLE void SetButC(int i, const QString &t) { buttons[i] = t; }
    Q_INVOKABLE void SetButT(int i, const QString &t) { tips[i] = t; }
    Q_INVOKABLE void TabsUpdate() { ++tabUpdates; }
};

// A window with the kinds of controls the texts reach.
struct TestWindow
{
    QWidget window;
    QLabel *label1;
    QLabel *lblCentred;
    QLabel *lblAbsolute;
    QPushButton *cmdOK;
    QGroupBox *frame1;
    QCheckBox *chkA;
    QList<QPushButton *> cmdBox;
    QTreeWidget *treGroup;
    QListWidget *lstLabel;
    QMenu *mnuFile;
    QAction *mnuOpen;
    QLabel *lblInner;
    QPushButton *cmdChildOnly;

    TestWindow()
    {
        window.setObjectName(QStringLiteral("FrmTest"));
        window.setWindowTitle(QStringLiteral("design title"));
        label1 = new QLabel(QStringLiteral("label"), &window);
        label1->setObjectName(QStringLiteral("Label1"));
        lblCentred = new QLabel(QStringLiteral("centred"), &window);
        lblCentred->setObjectName(QStringLiteral("LblCentred"));
        lblCentred->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        lblAbsolute = new QLabel(QStringLiteral("absolute"), &window);
        lblAbsolute->setObjectName(QStringLiteral("LblAbsolute"));
        lblAbsolute->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        cmdOK = new QPushButton(QStringLiteral("OK"), &window);
        cmdOK->setObjectName(QStringLiteral("CmdOK"));
        frame1 = new QGroupBox(QStringLiteral("frame"), &window);
        frame1->setObjectName(QStringLiteral("Frame1"));
        chkA = new QCheckBox(QStringLiteral("check"), frame1);
        chkA->setObjectName(QStringLiteral("ChkA"));
        for (int i = 0; i < 4; ++i) {
            auto *b = new QPushButton(QStringLiteral("box %1").arg(i), &window);
            b->setObjectName(QStringLiteral("CmdBox"));
            b->setProperty("index", i);
            cmdBox.append(b);
        }
        treGroup = new QTreeWidget(&window);
        treGroup->setObjectName(QStringLiteral("TreGroup"));
        lstLabel = new QListWidget(&window);
        lstLabel->setObjectName(QStringLiteral("LstLabel"));
        mnuFile = new QMenu(QStringLiteral("file"), &window);
        mnuFile->setObjectName(QStringLiteral("MnuFile"));
        mnuOpen = mnuFile->addAction(QStringLiteral("open"));
        mnuOpen->setObjectName(QStringLiteral("MnuOpen"));

        // A control that applies its own texts, and a child window: both keep theirs.
        auto *composite = new QWidget(&window);
        composite->setObjectName(QStringLiteral("FlashCard"));
        composite->setProperty("languageWindow", QStringLiteral("FlashCard"));
        lblInner = new QLabel(QStringLiteral("inner"), composite);
        lblInner->setObjectName(QStringLiteral("LblInner"));
        auto *child = new QDialog(&window);
        cmdChildOnly = new QPushButton(QStringLiteral("child"), child);
        cmdChildOnly->setObjectName(QStringLiteral("CmdChildOnly"));
    }
};

class TestLanguageText : public QObject
{
    Q_OBJECT

public:
    static void initMain() { SmallDisk::enter(); }

private:
    static QList<Row> windowRows()
    {
        return {
            {QStringLiteral("frmtest"), QStringLiteral("FrmTest"), QStringLiteral("Test window")},
            {QStringLiteral("FrmTest"), QStringLiteral("CmdOK"), QStringLiteral("&Go_Start it")},
            {QStringLiteral("FrmTest"), QStringLiteral("Label1"), QStringLiteral("_Only a tip")},
            {QStringLiteral("FrmTest"), QStringLiteral("chka"), QStringLiteral("Nested_")},
            {QStringLiteral("FrmTest"), QStringLiteral("CmdBox(3)"), QStringLiteral("Three")},
            {QStringLiteral("FrmTest"), QStringLiteral("CmdBox(10)"), QStringLiteral("One")},
            {QStringLiteral("FrmTest"), QStringLiteral("CmdBox(x)"), QStringLiteral("No member")},
            {QStringLiteral("FrmTest"), QStringLiteral("MnuOpen"), QStringLiteral("&Open_Open a set")},
            {QStringLiteral("FrmTest"), QStringLiteral("MnuFile"), QStringLiteral("&File")},
            {QStringLiteral("FrmTest"), QStringLiteral("LblInner"), QStringLiteral("Not here")},
            {QStringLiteral("FrmTest"), QStringLiteral("CmdChildOnly"), QStringLiteral("Not here")},
            {QStringLiteral("FrmTest"), QStringLiteral("NoSuchControl"), QStringLiteral("Ignored")},
            {QStringLiteral("OtherWindow"), QStringLiteral("CmdOK"), QStringLiteral("Wrong window")},
            {QStringLiteral("prompt"), QStringLiteral("%1%"), QStringLiteral("not for windows")},
        };
    }

    static QString sourcePath(const QString &code)
    {
        return TestPaths::source() + QStringLiteral("/resources/lang/") + code + QStringLiteral(".txt");
    }

private slots:
    void getLangText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing key") << QStringLiteral("%999%") << QStringLiteral("??");
        QTest::newRow("text that is no key") << QStringLiteral("Cancel") << QStringLiteral("Cancel");
        QTest::newRow("tooltip cut off") << QStringLiteral("%105%") << QStringLiteral("Too large");
        QTest::newRow("later row in other capitals wins")
            << QStringLiteral("Image") << QStringLiteral("Picture");
        QTest::newRow("empty text") << QStringLiteral("%12%") << QString();
        QTest::newRow("window rows stay out") << QStringLiteral("CmdOK") << QStringLiteral("CmdOK");
    }

    void getLangText()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        LanguageFolder folder;
        folder.install(
            QStringLiteral("en"),
            {{QStringLiteral("prompt"), QStringLiteral("%105%"), QStringLiteral("Too large_a tooltip")},
             {QStringLiteral("prompt"), QStringLiteral("image"), QStringLiteral("Bild")},
             {QStringLiteral("Prompt"), QStringLiteral("IMAGE"), QStringLiteral("Picture")},
             {QStringLiteral("prompt"), QStringLiteral("%12%"), QString()},
             {QStringLiteral("FrmTest"), QStringLiteral("CmdOK"), QStringLiteral("Go")}});
        ApplyLanguage(nullptr, QStringLiteral("prompt"));
        QCOMPARE(appState().languageText.Count(), 3);
        QCOMPARE(GetLangText(key), expected);
    }

    void applyToWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Persian") << QStringLiteral("fa");
        QTest::newRow("Arabic") << QStringLiteral("ar");
    }

    void applyToWindow()
    {
        QFETCH(QString, language);
        LanguageFolder folder;
        folder.install(language, windowRows());
        TestWindow t;
        ApplyLanguage(&t.window, QStringLiteral("FRMTEST"));

        QCOMPARE(t.window.windowTitle(), QStringLiteral("Test window"));
        QCOMPARE(t.cmdOK->text(), QStringLiteral("&Go"));
        QCOMPARE(t.cmdOK->toolTip(), QStringLiteral("Start it"));
        QCOMPARE(t.label1->text(), QStringLiteral("label"));
        QCOMPARE(t.label1->toolTip(), QStringLiteral("Only a tip"));
        QCOMPARE(t.chkA->text(), QStringLiteral("Nested"));
        QCOMPARE(t.chkA->toolTip(), QString());
        QCOMPARE(t.cmdBox.at(0)->text(), QStringLiteral("box 0"));
        QCOMPARE(t.cmdBox.at(1)->text(), QStringLiteral("One"));
        QCOMPARE(t.cmdBox.at(2)->text(), QStringLiteral("box 2"));
        QCOMPARE(t.cmdBox.at(3)->text(), QStringLiteral("Three"));
        QCOMPARE(t.mnuOpen->text(), QStringLiteral("&Open"));
        QCOMPARE(t.mnuOpen->toolTip(), QStringLiteral("Open a set"));
        QCOMPARE(t.mnuFile->title(), QStringLiteral("&File"));
        QCOMPARE(t.lblInner->text(), QStringLiteral("inner"));
        QCOMPARE(t.cmdChildOnly->text(), QStringLiteral("child"));
        QCOMPARE(appState().languageText.Count(), 0);

        const bool rtl = language != QLatin1String("en");
        const Qt::LayoutDirection dir = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        QCOMPARE(t.window.layoutDirection(), dir);
        QCOMPARE(t.cmdOK->layoutDirection(), dir);
        QCOMPARE(t.label1->layoutDirection(), dir);
        QCOMPARE(t.frame1->layoutDirection(), dir);
        QCOMPARE(t.treGroup->layoutDirection(), dir);
        QCOMPARE(t.lstLabel->layoutDirection(), dir);
        // Where the text stands on the screen.
        QCOMPARE(QStyle::visualAlignment(t.label1->layoutDirection(), t.label1->alignment()) &
                     (Qt::AlignLeft | Qt::AlignRight),
                 rtl ? Qt::AlignRight : Qt::AlignLeft);
        QCOMPARE(QStyle::visualAlignment(t.frame1->layoutDirection(), Qt::Alignment(t.frame1->alignment())) &
                     (Qt::AlignLeft | Qt::AlignRight),
                 rtl ? Qt::AlignRight : Qt::AlignLeft);
        QCOMPARE(QStyle::visualAlignment(t.lblAbsolute->layoutDirection(), t.lblAbsolute->alignment()) &
                     (Qt::AlignLeft | Qt::AlignRight),
                 rtl ? Qt::AlignRight : Qt::AlignLeft);
        QCOMPARE(t.lblCentred->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }

    // A wrapped Persian message keeps every letter of each line inside its label, whatever the
    // width at which its lines break.
    void wrappedRightToLeftLabelKeepsItsLetters()
    {
        LanguageFolder folder;
        folder.install(QStringLiteral("fa"), windowRows());
        const QString text = QStringLiteral("این کارت هنوز افزوده نشده است. پیش از بستن پنجره افزوده شود؟");
        QStringList cut;
        for (int width = 180; width <= 420; width += 6) {
            QWidget window;
            window.setObjectName(QStringLiteral("FrmTest"));
            auto *label = new QLabel(text, &window);
            label->setObjectName(QStringLiteral("LblMsg"));
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            QFont font(QStringLiteral("Tahoma"));
            font.setPointSizeF(11.25);
            label->setFont(font);
            ApplyLanguage(&window, QStringLiteral("FrmTest"));
            label->setGeometry(0, 0, width, 120);
            QPalette p = label->palette();
            p.setColor(QPalette::Window, Qt::white);
            p.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(p);
            label->setAutoFillBackground(true);
            const QImage image = label->grab().toImage();
            // Ink in the leftmost column means a letter runs past the label's edge.
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(0, y)) < 160) {
                    cut << QString::number(width);
                    break;
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut at widths ") + cut.join(QLatin1Char(' '))));
    }

    void shortOrMissingFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("write");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("9 bytes") << QByteArray("\x02\x00\x01\x02\x02\x00\x03\x04\x00", 9) << true;
    }

    void shortOrMissingFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, write);
        LanguageFolder folder;
        if (write)
            folder.installBytes(QStringLiteral("fa"), bytes);
        else
            appState().setLanguageMember(QStringLiteral("fa"));
        TestWindow t;
        ApplyLanguage(&t.window, QStringLiteral("FrmTest"));
        ApplyLanguage(nullptr, QStringLiteral("prompt"));
        QCOMPARE(t.window.windowTitle(), QStringLiteral("design title"));
        QCOMPARE(t.window.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(t.label1->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(appState().languageText.Count(), 0);
    }

    void cutOffLastTripleKeepsEarlierRows()
    {
        LanguageFolder folder;
        folder.install(QStringLiteral("en"),
                       {{QStringLiteral("prompt"), QStringLiteral("%1%"), QStringLiteral("one")},
                        {QStringLiteral("prompt"), QStringLiteral("%2%"), QStringLiteral("two")}});
        QFile file(folder.filePath(QStringLiteral("en")));
        QVERIFY(file.resize(file.size() - 3));
        ApplyLanguage(nullptr, QStringLiteral("prompt"));
        QCOMPARE(GetLangText(QStringLiteral("%1%")), QStringLiteral("one"));
        QCOMPARE(GetLangText(QStringLiteral("%2%")), QString()); // its text was cut off
    }

    void languageCodeNamesNoOtherFile()
    {
        LanguageFolder folder;
        LanguageFile::write(folder.path() + QStringLiteral("settings/evil.dat"),
                            {{QStringLiteral("prompt"), QStringLiteral("%1%"), QStringLiteral("planted")}});
        appState().setLanguageMember(QStringLiteral("../evil"));
        ApplyLanguage(nullptr, QStringLiteral("prompt"));
        QCOMPARE(GetLangText(QStringLiteral("%1%")), QStringLiteral("??"));
    }

    void ribbonCaptions()
    {
        LanguageFolder folder;
        folder.install(
            QStringLiteral("fa"),
            {{QStringLiteral("acpribbon"), QStringLiteral("home"), QStringLiteral("خانه")},
             {QStringLiteral("acpribbon"), QStringLiteral("Insert"), QStringLiteral("درج")},
             {QStringLiteral("acpribbon"), QStringLiteral("Add"), QStringLiteral("افزودن_کارت تازه")},
             {QStringLiteral("Quendal"), QStringLiteral("List"), QStringLiteral("فهرست")}});
        QWidget host;
        auto *ribbon = new FakeRibbon;
        ribbon->setParent(&host);
        ApplyLanguage(&host, QStringLiteral("ACPRibbon"));
        QCOMPARE(ribbon->tabs, QStringList({QStringLiteral("خانه"), QStringLiteral("Data")}));
        QCOMPARE(ribbon->tabUpdates, 1);
        QCOMPARE(ribbon->cats, QStringList{QStringLiteral("درج")});
        // Every matching button is set, not only the first.
        QCOMPARE(ribbon->buttons,
                 QStringList({QStringLiteral("افزودن"), QStringLiteral("List"), QStringLiteral("افزودن")}));
        QCOMPARE(ribbon->tips,
                 QStringList({QStringLiteral("کارت تازه"), QString(), QStringLiteral("کارت تازه")}));
    }

    void findControl()
    {
        TestWindow t;
        QCOMPARE(FindControl(&t.window, QStringLiteral("cmdbox"), 2), t.cmdBox.at(2));
        QCOMPARE(FindControl(&t.window, QStringLiteral("CmdBox")), nullptr);
        QCOMPARE(FindControl(&t.window, QStringLiteral("MNUOPEN")), t.mnuOpen);
        QCOMPARE(FindControl(&t.window, QStringLiteral("CmdChildOnly")), nullptr);
    }

    // The shipped files are laid into the data folder when they are missing there or were shipped
    // anew; nothing else is copied.
    void installLanguageFilesLaysTheShippedOnes()
    {
        TestDataFolder data;
        QTemporaryDir from;
        const QString to = data.path() + QStringLiteral("settings/languages/");
        QVERIFY(LanguageFile::write(from.filePath(QStringLiteral("en.dat")), {{"prompt", "%1%", "one"}}));
        QVERIFY(LanguageFile::write(from.filePath(QStringLiteral("fa.dat")), {{"prompt", "%1%", "یک"}}));
        QFile notLanguage(from.filePath(QStringLiteral("readme.txt")));
        QVERIFY(notLanguage.open(QIODevice::WriteOnly));
        notLanguage.close();

        QStringList kept;
        QCOMPARE(installLanguageFiles(from.path(), to, &kept), 2);
        QCOMPARE(installLanguageFiles(from.path(), to, &kept), 0);
        QVERIFY(kept.isEmpty());
        QVERIFY(!QFile::exists(to + QStringLiteral("readme.txt")));
        QCOMPARE(LanguageFile::read(to + QStringLiteral("fa.dat")).value(0).text, QStringLiteral("یک"));
    }

    // A link at the languages folder of the data folder, or at a folder above it, leads out of
    // the program's own folder: nothing is laid where it leads.
    void installLanguageFilesLaysNothingThroughALink_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::newRow("the languages folder") << "settings/languages";
        QTest::newRow("the settings folder") << "settings";
    }

    void installLanguageFilesLaysNothingThroughALink()
    {
        QFETCH(QString, linked);
        TestDataFolder data;
        QTemporaryDir from;
        QTemporaryDir elsewhere;
        QVERIFY(LanguageFile::write(from.filePath(QStringLiteral("fa.dat")), {{"prompt", "%1%", "یک"}}));
        const QString link = data.path() + linked;
        QVERIFY(QDir().mkpath(QFileInfo(link).path()));
        QVERIFY(QFile::link(elsewhere.path(), link));

        QCOMPARE(installLanguageFiles(from.path(), data.path() + QStringLiteral("settings/languages/")), 0);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // A file the user edited in the data folder stays in use while the program ships the copy it
    // laid there. Once another copy is shipped, or where an earlier version kept no record of the
    // copy it laid, the edit is kept beside the new copy under a name that says it is the user's,
    // and the user is told once.
    void installLanguageFilesKeepsTheUsersEdits_data()
    {
        QTest::addColumn<QString>("found");      // the data folder's file: laid, edited, shipped, missing
        QTest::addColumn<bool>("recorded");      // the digest of the copy laid is kept
        QTest::addColumn<bool>("shippedAnew");   // another copy is shipped since
        QTest::addColumn<QString>("keptBefore"); // an earlier kept edit: "", "same" bytes, "other"
        QTest::addColumn<QString>("inUse");      // what the file then holds: shipped, edit
        QTest::addColumn<QString>("kept");       // the name the edit is kept under
        const QString first = QStringLiteral("fa (your edit).dat");
        QTest::newRow("laid copy") << "laid" << true << false << ""
                                   << "shipped"
                                   << "";
        QTest::newRow("laid copy, shipped anew") << "laid" << true << true << ""
                                                 << "shipped"
                                                 << "";
        QTest::newRow("removed") << "missing" << true << true << ""
                                 << "shipped"
                                 << "";
        QTest::newRow("edited") << "edited" << true << false << ""
                                << "edit"
                                << "";
        QTest::newRow("edited, shipped anew") << "edited" << true << true << ""
                                              << "shipped" << first;
        QTest::newRow("edited, shipped anew, an earlier edit kept") << "edited" << true << true << "other"
                                                                    << "shipped"
                                                                    << "fa (your edit 2).dat";
        QTest::newRow("edited, shipped anew, kept before a kill") << "edited" << true << true << "same"
                                                                  << "shipped" << first;
        QTest::newRow("earlier version's file, edited") << "edited" << false << false << ""
                                                        << "shipped" << first;
        QTest::newRow("earlier version's file, as shipped") << "shipped" << false << true << ""
                                                            << "shipped"
                                                            << "";
        // The user made the name a link to a file of the user's own elsewhere: that file is never
        // written, and the link itself is what is kept.
        QTest::newRow("link to the user's file") << "link" << true << false << ""
                                                 << "edit"
                                                 << "";
        QTest::newRow("link to the user's file, shipped anew") << "link" << true << true << ""
                                                               << "shipped" << first;
    }

    void installLanguageFilesKeepsTheUsersEdits()
    {
        QFETCH(QString, found);
        QFETCH(bool, recorded);
        QFETCH(bool, shippedAnew);
        QFETCH(QString, keptBefore);
        QFETCH(QString, inUse);
        QFETCH(QString, kept);
        TestDataFolder data;
        QTemporaryDir from;
        const QString to = data.path() + QStringLiteral("settings/languages/");
        const auto write = [](const QString &path, const QString &text) {
            return LanguageFile::write(path, {{QStringLiteral("prompt"), QStringLiteral("%1%"), text}});
        };
        const auto text = [](const QString &path) { return LanguageFile::read(path).value(0).text; };
        QVERIFY(write(from.filePath(QStringLiteral("fa.dat")), QStringLiteral("یک")));
        QCOMPARE(installLanguageFiles(from.path(), to), 1);

        const QString target = to + QStringLiteral("fa.dat");
        const QString edit = QStringLiteral("یکی از من");
        const QString shipped = shippedAnew ? QStringLiteral("یک تازه") : QStringLiteral("یک");
        QVERIFY(write(from.filePath(QStringLiteral("fa.dat")), shipped));
        if (found == QLatin1String("edited"))
            QVERIFY(write(target, edit));
        else if (found == QLatin1String("shipped"))
            QVERIFY(write(target, shipped));
        else if (found == QLatin1String("missing"))
            QVERIFY(QFile::remove(target));
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("notes.dat"));
        if (found == QLatin1String("link")) {
            QVERIFY(write(outside, edit));
            QVERIFY(QFile::remove(target));
            QVERIFY(QFile::link(outside, target));
        }
        const QByteArray outsideBefore = found == QLatin1String("link") ? readAll(outside) : QByteArray();
        if (!recorded)
            Database::exec(
                QStringLiteral("DELETE FROM datavalues WHERE dataname LIKE 'installedlanguage:%'"));
        const QString earlier = to + QStringLiteral("fa (your edit).dat");
        if (!keptBefore.isEmpty())
            QVERIFY(write(earlier, keptBefore == QLatin1String("same") ? edit : QStringLiteral("قدیمی")));

        QStringList keptEdits;
        installLanguageFiles(from.path(), to, &keptEdits);
        QCOMPARE(text(target), inUse == QLatin1String("shipped") ? shipped : edit);
        QCOMPARE(keptEdits, kept.isEmpty() ? QStringList() : QStringList{kept});
        if (!kept.isEmpty())
            QCOMPARE(text(to + kept), edit);
        if (found == QLatin1String("link")) {
            QCOMPARE(readAll(outside), outsideBefore);
            QCOMPARE(QFileInfo(to + QStringLiteral("fa.dat")).isSymLink(), kept.isEmpty());
            if (!kept.isEmpty())
                QCOMPARE(QFileInfo(to + kept).symLinkTarget(), outside);
        }
        if (keptBefore == QLatin1String("other"))
            QCOMPARE(text(earlier), QStringLiteral("قدیمی"));
        // Only the language files and the kept edits are there.
        QStringList expected{QStringLiteral("fa.dat")};
        if (!keptBefore.isEmpty())
            expected << QStringLiteral("fa (your edit).dat");
        if (!kept.isEmpty() && !expected.contains(kept))
            expected << kept;
        expected.sort();
        QCOMPARE(QDir(to).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

        // Said once, with the folder and the name the edit is kept under.
        appState().languageText.setValue(QStringLiteral("languageeditkept"), QStringLiteral("Kept in %1:"));
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
        TellKeptLanguageEdits(keptEdits);
        if (kept.isEmpty()) {
            QVERIFY(Prompt::asked().isEmpty());
        } else {
            QCOMPARE(Prompt::asked().size(), 1);
            QVERIFY(Prompt::asked().first().text.contains(isolatePath(QDir::toNativeSeparators(to))));
            QVERIFY(Prompt::asked().first().text.endsWith(QLatin1Char('\n') + isolateDirection(kept)));
        }
        Prompt::setAnswerer({});
        keptEdits.clear();
        QCOMPARE(installLanguageFiles(from.path(), to, &keptEdits), 0);
        QVERIFY(keptEdits.isEmpty());
        QCOMPARE(text(target), inUse == QLatin1String("shipped") ? shipped : edit);
    }

    void parseSource()
    {
        QStringList errors;
        const QList<Row> rows = LanguageFile::parseSource(
            QStringLiteral("# comment\n\nprompt\t%5%\t of \r\nprompt\t%297%\t\\nline\\\\two\n"
                           "broken line\nprompt\t%7%\tbad \\q escape\nprompt\t\tno key\n"),
            &errors);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), (Row{QStringLiteral("prompt"), QStringLiteral("%5%"), QStringLiteral(" of ")}));
        QCOMPARE(rows.at(1).text, QStringLiteral("\nline\\two"));
        QCOMPARE(errors.size(), 3);
        QVERIFY(errors.first().startsWith(QStringLiteral("line 5:")));
    }

    void fileRoundTrip()
    {
        const QList<Row> rows = {{QStringLiteral("prompt"), QStringLiteral("%1%"), QStringLiteral("سلام 😀")},
                                 {QStringLiteral("FrmX"), QStringLiteral("CmdBox(3)"), QString()}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.dat"));
        QVERIFY(LanguageFile::write(path, rows));
        QCOMPARE(LanguageFile::read(path), rows);
    }

    // A language file written over an earlier one on a disk that fills at any point of it: the
    // whole new file, or a failure with the earlier file byte for byte and nothing else.
    void fileOnFullDisk_data() { SmallDisk::pointRows(); }

    void fileOnFullDisk()
    {
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        QList<Row> rows;
        for (int k = 0; k < 600; ++k)
            rows.append(
                {QStringLiteral("prompt"), QStringLiteral("%%1%").arg(k), QStringLiteral("متن %1").arg(k)});
        QTemporaryDir elsewhere;
        QVERIFY(LanguageFile::write(elsewhere.filePath(QStringLiteral("fa.dat")), rows));
        const QMap<QString, QByteArray> reference = SmallDisk::tree(elsewhere.path());
        QTemporaryDir dir;
        SmallDisk::Mount disk(dir.path(), 1 << 20);
        QVERIFY(disk.isMounted());
        const QString path = dir.filePath(QStringLiteral("fa.dat"));
        QVERIFY(LanguageFile::write(path, rows.mid(0, 3)));
        const QMap<QString, QByteArray> before = SmallDisk::tree(dir.path());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::treeBytes(reference))));
        const bool done = LanguageFile::write(path, rows);
        QCOMPARE(done, point == SmallDisk::Enough);
        const QString problem =
            SmallDisk::outcomeProblem(done, true, before, reference, SmallDisk::tree(dir.path()));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The shipped sources: both languages carry the same rows, every key the code looks up has a
    // text, and the Persian texts are Persian.
    void shippedSourcesAgree()
    {
        QStringList errorsEn, errorsFa;
        const QList<Row> en = LanguageFile::readSource(sourcePath(QStringLiteral("en")), &errorsEn);
        const QList<Row> fa = LanguageFile::readSource(sourcePath(QStringLiteral("fa")), &errorsFa);
        QVERIFY2(errorsEn.isEmpty(), qPrintable(errorsEn.join(QLatin1Char('\n'))));
        QVERIFY2(errorsFa.isEmpty(), qPrintable(errorsFa.join(QLatin1Char('\n'))));
        QVERIFY(en.size() > 200);
        QCOMPARE(fa.size(), en.size());

        static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        static const QRegularExpression anyLetter(QStringLiteral("\\p{L}"));
        QSet<QString> promptKeys;
        for (qsizetype i = 0; i < en.size(); ++i) {
            const QString where = en.at(i).window + QLatin1Char('/') + en.at(i).key;
            QCOMPARE(fa.at(i).window, en.at(i).window);
            QCOMPARE(fa.at(i).key, en.at(i).key);
            if (en.at(i).window != QLatin1String("prompt"))
                continue;
            promptKeys.insert(en.at(i).key.toLower());
            // A "_" would cut a message short.
            QVERIFY2(!en.at(i).text.contains(QLatin1Char('_')), qPrintable(where));
            QVERIFY2(!fa.at(i).text.contains(QLatin1Char('_')), qPrintable(where));
            const QString faText = fa.at(i).text;
            const bool programName = faText == QLatin1String("Morvik Quendal");
            QVERIFY2(programName || !faText.contains(anyLetter) || faText.contains(arabicLetter),
                     qPrintable(where));
        }

        static const QRegularExpression keyLiteral(QStringLiteral("\"(%\\d+%:?)\""));
        QDirIterator it(TestPaths::source() + QStringLiteral("/src"),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (const auto &m : keyLiteral.globalMatch(code)) {
                QVERIFY2(promptKeys.contains(m.captured(1)),
                         qPrintable(m.captured(1) + QStringLiteral(" used in ") + file.fileName()));
            }
        }
    }

    // In the Persian interface the file dialogs name their filters, and dates their months, in
    // Persian; a filter name the language file lacks stays as it is.
    void filterNamesAndDatesInTheInterfaceLanguage()
    {
        LanguageFolder folder;
        folder.install(QStringLiteral("fa"), LanguageFile::readSource(sourcePath(QStringLiteral("fa"))));
        ApplyLanguage(nullptr, QStringLiteral("prompt"));
        const QString filter = QStringLiteral("Image Files(*.gif,*.png)|*.gif;*.png|All File(*.*)|*.*|"
                                              "users.txt|users.txt");
        const QString persian =
            QStringLiteral("فایل‌های تصویر (*.gif *.png);;همهٔ فایل‌ها (*.*);;") +
            QStringLiteral("users.txt (users.txt)");
        QCOMPARE(FileDialogs::qtFilter(filter), persian);
        QCOMPARE(interfaceLocale().language(), QLocale::Persian);
        const QString month = interfaceLocale().toString(QDate(2026, 12, 14), QStringLiteral("MMMM"));
        QVERIFY2(month.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))),
                 qPrintable(month));
    }

    void builtFilesMatchSources_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("fa") << QStringLiteral("fa");
    }

    void builtFilesMatchSources()
    {
        QFETCH(QString, code);
        const QString built =
            TestPaths::build() + QStringLiteral("/bin/settings/languages/") + code + QStringLiteral(".dat");
        if (!QFile::exists(built))
            QSKIP("the language files are not built yet");
        QCOMPARE(LanguageFile::read(built), LanguageFile::readSource(sourcePath(code)));
    }
};

QTEST_MAIN(TestLanguageText)
#include "tst_languagetext.moc"
