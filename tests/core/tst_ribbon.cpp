// The ribbon kit with the program's own code: button pictures by id, theme pictures and colours,
// captions and tooltips, heights, clicks and the right-to-left layout.
#include "core/appstate.h"
#include "core/database.h"
#include "core/ribboncode.h"
#include "core/ribbonicons.h"
#include "core/ribbontheme.h"
#include "platform/pictures/metafile.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/imagelist.h"

#include "support/metafiles.h"
#include "support/paintedtext.h"
#include "support/testdatafolder.h"

#include <QSignalSpy>
#include <QTest>

class TestRibbon : public QObject
{
    Q_OBJECT

private:
    static void click(ACPRibbon &ribbon, const QRect &r)
    {
        QVERIFY(!r.isEmpty());
        QTest::mouseClick(&ribbon, Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    void initTestCase() { installRibbonCode(); }

    void ribbonIcon_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("picture");

        QTest::newRow("bold") << "Font Bold" << 0 << 0 << 1;
        QTest::newRow("bold pressed") << "Font Bold" << 1 << 0 << 52;
        QTest::newRow("centre pressed") << "Center Align" << 1 << 0 << 53;
        QTest::newRow("left pressed") << "Left Align" << 1 << 0 << 54;
        QTest::newRow("italic pressed") << "Font Italic" << 1 << 0 << 55;
        QTest::newRow("right pressed") << "Right Align" << 1 << 0 << 56;
        QTest::newRow("underline pressed") << "Font Underline" << 1 << 0 << 57;
        QTest::newRow("image pressed has none") << "Image" << 1 << 0 << 20;
        QTest::newRow("font size") << "Font Size" << 0 << 0 << 11;
        QTest::newRow("accent american") << "Accent" << 0 << 1 << 34;
        QTest::newRow("accent british") << "Accent" << 0 << 0 << 35;
        QTest::newRow("accent mute") << "Accent" << 0 << 2 << 35;
        QTest::newRow("accent pressed") << "Accent" << 1 << 1 << 20;
        QTest::newRow("import shares backup update") << "Import QDP" << 0 << 0 << 39;
        QTest::newRow("backup update") << "Backup Update" << 0 << 0 << 39;
        QTest::newRow("list shares today") << "List" << 0 << 0 << 42;
        QTest::newRow("today asked") << "Today Asked" << 0 << 0 << 42;
        QTest::newRow("export qdp") << "Export Qdp" << 0 << 0 << 44;
        QTest::newRow("export qdt") << "Export QDT" << 0 << 0 << 43;
        QTest::newRow("export qdp other capitals") << "Export QDP" << 0 << 0 << 20;
        QTest::newRow("lower case") << "font bold" << 0 << 0 << 20;
        QTest::newRow("blank around") << " Add" << 0 << 0 << 20;
        QTest::newRow("player") << "Player" << 0 << 0 << 70;
        QTest::newRow("label") << "Label" << 0 << 0 << 66;
        QTest::newRow("don't know list") << "Don't Know List" << 0 << 0 << 40;
        QTest::newRow("unknown") << "Close" << 0 << 0 << 20;
        QTest::newRow("empty id") << "" << 0 << 0 << 20;
        QTest::newRow("state 2") << "Font Bold" << 2 << 0 << 0;
        QTest::newRow("state -1") << "Add" << -1 << 0 << 0;
    }

    void ribbonIcon()
    {
        QFETCH(QString, id);
        QFETCH(int, state);
        QFETCH(int, lang);
        QFETCH(int, picture);
        appState().Lang = lang;
        QCOMPARE(GetRibbonIcon(id, state), picture);
        appState().Lang = 0;
    }

    // Every picture of the button list is a readable drawing, not an empty square.
    void imageListPicturesDraw()
    {
        const ImageList &list = ribbonImageList();
        QVERIFY(list.contains(QStringLiteral("I20")));
        for (const QString &key : list.keys()) {
            const QImage image =
                list.picture(key).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(32, 32));
            int painted = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    painted += qAlpha(image.pixel(x, y)) > 0;
            }
            QVERIFY2(painted > 100, qPrintable(key));
        }
    }

    void themePicturesLoad_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("formBack");
        QTest::addColumn<QColor>("currentTab");
        QTest::newRow("black") << 0 << "BLACK" << QColor(70, 70, 70) << QColor(162, 163, 163)
                               << QColor(0, 0, 0);
        QTest::newRow("blue") << 1 << "BLUE" << QColor(142, 176, 218) << QColor(191, 215, 255)
                              << QColor(21, 66, 139);
        QTest::newRow("silver") << 2 << "SILVER" << QColor(208, 212, 221) << QColor(208, 212, 221)
                                << QColor(92, 98, 106);
        QTest::newRow("outside takes black")
            << 7 << "BLACK" << QColor(70, 70, 70) << QColor(162, 163, 163) << QColor(0, 0, 0);
    }

    // The pictures come from the table objects; the band picture sets the expanded height.
    void themePicturesLoad()
    {
        QFETCH(int, theme);
        QFETCH(QString, name);
        QFETCH(QColor, back);
        QFETCH(QColor, formBack);
        QFETCH(QColor, currentTab);
        TestDataFolder data;
        QVERIFY(data.isValid());

        for (int id : ACPRibbon::pictureIds()) {
            QString error;
            QVERIFY2(!LoadObjectPicture(id, name, &error).isNull(), qPrintable(error));
        }
        QCOMPARE(ACPRibbon::pictureIds().size(), 26);

        ACPRibbon ribbon;
        ribbon.setTheme(theme);
        QCOMPARE(ribbon.Theme(), theme > 2 ? 0 : theme);
        QCOMPARE(ribbon.colors().back, back);
        QCOMPARE(ribbon.colors().currentTabCaption, currentTab);
        QCOMPARE(appState().FormBackColor, formBack);
        for (int id : ACPRibbon::pictureIds())
            QVERIFY(!ribbon.picture(id).isNull());
        const int band = LoadObjectPicture(ACPRibbon::Barra2, name).height();
        QCOMPARE(ribbon.expandedHeight(), band - 26);
        QCOMPARE(ribbon.height(), band - 26);
        ribbon.setExpanded(false);
        QCOMPARE(ribbon.height(), ACPRibbon::CollapsedHeight);
    }

    void missingThemePicture()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        QVERIFY(LoadResData1(101, QStringLiteral("GREEN")).isEmpty());
        QString error;
        QVERIFY(LoadObjectPicture(101, QStringLiteral("GREEN"), &error).isNull());
        QVERIFY(error.contains(QLatin1String("101")));

        // A row that holds no picture: reported as unreadable, and the ribbon draws its stand-in.
        Database::exec(QStringLiteral("UPDATE objects SET object=? WHERE objectid=101 AND format='BLUE'"),
                       {QByteArray("not a picture")});
        QVERIFY(LoadObjectPicture(101, QStringLiteral("BLUE"), &error).isNull());
        QVERIFY(error.contains(QLatin1String("unreadable")));
        // Nor does a metafile, which is not drawn: the delivered themes hold pictures.
        const int runs = MetafileReader::drawerRuns();
        Database::exec(QStringLiteral("UPDATE objects SET object=? WHERE objectid=101 AND format='BLUE'"),
                       {Metafiles::placeableWmf(40, 30, 96, Metafiles::wmfColours(40, 30))});
        error.clear();
        QVERIFY(LoadObjectPicture(101, QStringLiteral("BLUE"), &error).isNull());
        QVERIFY(error.contains(QLatin1String("unreadable")));
        QCOMPARE(MetafileReader::drawerRuns(), runs);
        ACPRibbon ribbon;
        ribbon.setTheme(1);
        QVERIFY(ribbon.picture(ACPRibbon::Barra2).isNull());
        QCOMPARE(ribbon.expandedHeight(), int(ACPRibbon::DefaultExpandedHeight));
        QVERIFY(!ribbon.grab().isNull());
    }

    void captionsAndToolTips()
    {
        ACPRibbon ribbon;
        ribbon.AddTab(QStringLiteral("Close"), QStringLiteral("^"));
        ribbon.AddTab(QStringLiteral("Home"), QStringLiteral("Ho\r\nme"));
        QCOMPARE(ribbon.currentTab(), QStringLiteral("Close"));
        QCOMPARE(ribbon.GetTabC(1), QStringLiteral("Ho me"));
        ribbon.AddCat(QStringLiteral("Misc"), QStringLiteral("Home"), QStringLiteral("Misc"));
        ribbon.AddButton(QStringLiteral("A"), QStringLiteral("Misc"), QStringLiteral("One"), QString(), false,
                         QStringLiteral("First line\r\nsecond"));
        ribbon.AddButton(QStringLiteral("B"), QStringLiteral("Misc"), QStringLiteral("Two\r\nlines"),
                         QString(), true, QString());
        ribbon.AddButton(QStringLiteral("Export MP3"), QStringLiteral("Misc"), QStringLiteral("MP3&&Text"));
        QCOMPARE(ribbon.buttonToolTip(QStringLiteral("A")), QStringLiteral("First line second"));
        QCOMPARE(ribbon.buttonToolTip(QStringLiteral("B")), QStringLiteral("Two lines"));
        QCOMPARE(ribbon.buttonCaption(QStringLiteral("B")), QStringLiteral("Two\r\nlines"));
        QVERIFY(ribbon.buttonMore(QStringLiteral("B")));
        QCOMPARE(ribbon.buttonPictureKey(QStringLiteral("Export MP3")), QStringLiteral("I63"));
        QCOMPARE(ribbon.buttonPictureKey(QStringLiteral("A")), QStringLiteral("I20"));

        // The interface texts reach them by position; past the end nothing changes.
        ribbon.SetButC(2, QStringLiteral("MP3 و متن"));
        ribbon.SetButT(2, QStringLiteral("راهنما"));
        ribbon.SetcatC(0, QStringLiteral("متفرقه"));
        ribbon.SetTabC(9, QStringLiteral("x"));
        ribbon.SetButC(91, QStringLiteral("x"));
        QCOMPARE(ribbon.GetButC(2), QStringLiteral("MP3 و متن"));
        QCOMPARE(ribbon.buttonToolTip(QStringLiteral("Export MP3")), QStringLiteral("راهنما"));
        QCOMPARE(ribbon.GetCatC(0), QStringLiteral("متفرقه"));
        QCOMPARE(ribbon.GetTabC(9), QString());
        QCOMPARE(ribbon.GetButC(3), QString());
    }

    void editButton_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::newRow("american") << "Accent" << 1 << 0 << "I34";
        QTest::newRow("british") << "Accent" << 0 << 0 << "I35";
        QTest::newRow("mute") << "Accent" << 2 << 0 << "I35";
        QTest::newRow("picture kept") << "Accent" << 0 << -1 << "I34";
        QTest::newRow("absent id") << "Font Bold" << 0 << 1 << "I34";
    }

    void editButton()
    {
        QFETCH(QString, id);
        QFETCH(int, lang);
        QFETCH(int, mode);
        QFETCH(QString, key);
        ACPRibbon ribbon;
        ribbon.AddTab(QStringLiteral("Home"), QStringLiteral("Home"));
        ribbon.AddCat(QStringLiteral("Misc"), QStringLiteral("Home"), QStringLiteral("Misc"));
        appState().Lang = 1;
        ribbon.AddButton(QStringLiteral("Accent"), QStringLiteral("Misc"), QStringLiteral("Accent"));
        appState().Lang = lang;
        ribbon.EditButton(id, QString(), mode);
        appState().Lang = 0;
        QCOMPARE(ribbon.buttonPictureKey(QStringLiteral("Accent")), key);
        QCOMPARE(ribbon.buttonCaption(QStringLiteral("Accent")), QStringLiteral("Accent"));
        QCOMPARE(ribbon.buttonIds(), QStringList{QStringLiteral("Accent")});
    }

    // The first tab collapses: a click on it never opens the band; any other tab opens it there.
    void tabsOpenAndClose()
    {
        ACPRibbon ribbon;
        ribbon.resize(600, ribbon.height());
        ribbon.AddTab(QStringLiteral("Close"), QStringLiteral("^"));
        ribbon.AddTab(QStringLiteral("Home"), QStringLiteral("Home"));
        ribbon.AddCat(QStringLiteral("Misc"), QStringLiteral("Home"), QStringLiteral("Misc"));
        ribbon.AddButton(QStringLiteral("List"), QStringLiteral("Misc"), QStringLiteral("List"));
        connect(&ribbon, &ACPRibbon::TabClick, &ribbon, [&ribbon](const QString &id, const QString &) {
            if (id == QLatin1String("Close"))
                ribbon.setExpanded(false);
        });
        ribbon.setExpanded(false);
        QSignalSpy tabs(&ribbon, &ACPRibbon::TabClick);
        QSignalSpy resizes(&ribbon, &ACPRibbon::Resize);
        QSignalSpy buttons(&ribbon, &ACPRibbon::ButtonClick);

        click(ribbon, ribbon.tabRect(QStringLiteral("Close")));
        QVERIFY(!ribbon.Expanded());
        QCOMPARE(ribbon.height(), ACPRibbon::CollapsedHeight);
        QVERIFY(ribbon.buttonRect(QStringLiteral("List")).isEmpty());

        click(ribbon, ribbon.tabRect(QStringLiteral("Home")));
        QVERIFY(ribbon.Expanded());
        QCOMPARE(ribbon.currentTab(), QStringLiteral("Home"));
        QCOMPARE(ribbon.height(), ribbon.expandedHeight());
        QCOMPARE(tabs.size(), 2);
        QCOMPARE(tabs.at(1).at(0).toString(), QStringLiteral("Home"));
        QVERIFY(resizes.size() >= 2);

        click(ribbon, ribbon.buttonRect(QStringLiteral("List")));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.at(0).at(0).toString(), QStringLiteral("List"));

        // A disabled button shows, keeps its tooltip, and does nothing.
        ribbon.setButtonEnabled(QStringLiteral("List"), false);
        QVERIFY(!ribbon.buttonEnabled(QStringLiteral("List")));
        click(ribbon, ribbon.buttonRect(QStringLiteral("List")));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(ribbon.buttonToolTip(QStringLiteral("List")), QStringLiteral("List"));

        click(ribbon, ribbon.tabRect(QStringLiteral("Close")));
        QVERIFY(!ribbon.Expanded());
        QCOMPARE(ribbon.height(), ACPRibbon::CollapsedHeight);
    }

    // Right to left the tabs start at the right edge and the categories run leftwards.
    void rightToLeft()
    {
        ACPRibbon ribbon;
        ribbon.resize(600, ribbon.height());
        ribbon.AddTab(QStringLiteral("Close"), QStringLiteral("^"));
        ribbon.AddTab(QStringLiteral("Home"), QStringLiteral("Home"));
        ribbon.setCurrentTab(QStringLiteral("Home"));
        ribbon.AddCat(QStringLiteral("Insert"), QStringLiteral("Home"), QStringLiteral("Insert"));
        ribbon.AddCat(QStringLiteral("Misc"), QStringLiteral("Home"), QStringLiteral("Misc"));
        ribbon.AddButton(QStringLiteral("Add"), QStringLiteral("Insert"), QStringLiteral("Add"));
        ribbon.AddButton(QStringLiteral("List"), QStringLiteral("Misc"), QStringLiteral("List"));
        const QRect ltrClose = ribbon.tabRect(QStringLiteral("Close"));
        const QRect ltrAdd = ribbon.buttonRect(QStringLiteral("Add"));
        QVERIFY(ribbon.buttonRect(QStringLiteral("List")).left() > ltrAdd.right());

        ribbon.setLayoutDirection(Qt::RightToLeft);
        const QRect close = ribbon.tabRect(QStringLiteral("Close"));
        QCOMPARE(close.right(), ribbon.width() - 1 - ltrClose.left());
        QVERIFY(ribbon.tabRect(QStringLiteral("Home")).right() < close.left());
        const QRect add = ribbon.buttonRect(QStringLiteral("Add"));
        QCOMPARE(add.right(), ribbon.width() - 1 - ltrAdd.left());
        QVERIFY(ribbon.buttonRect(QStringLiteral("List")).right() < add.left());

        QSignalSpy buttons(&ribbon, &ACPRibbon::ButtonClick);
        click(ribbon, ribbon.buttonRect(QStringLiteral("List")));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.at(0).at(0).toString(), QStringLiteral("List"));
    }

    // A caption reads in the ribbon's direction: a Persian one that begins with a Latin word is
    // laid out right to left, the Latin word at its right end, whatever fonts draw it.
    void captionReadsInTheRibbonsDirection()
    {
        ACPRibbon ribbon;
        ribbon.resize(400, ribbon.height());
        ribbon.setLayoutDirection(Qt::RightToLeft);
        ribbon.AddTab(QStringLiteral("Data"), QStringLiteral("Data"));
        ribbon.setCurrentTab(QStringLiteral("Data"));
        ribbon.AddCat(QStringLiteral("Export"), QStringLiteral("Data"), QStringLiteral("Export"));
        ribbon.AddButton(QStringLiteral("MP3"), QStringLiteral("Export"), QStringLiteral("MP3 و متن"));
        const QList<PaintedRun> runs = paintedRuns(ribbon);
        const PaintedRun *latin = runHolding(runs, QStringLiteral("MP3"));
        const PaintedRun *persian = runHolding(runs, QStringLiteral("متن"));
        QVERIFY2(latin && persian, "the caption was not painted");
        QVERIFY2(latin->left > persian->left,
                 qPrintable(QStringLiteral("MP3 at %1, Persian at %2").arg(latin->left).arg(persian->left)));
    }

    // A disabled button's picture is drawn grey in either direction, an enabled one in colour.
    void disabledPictureGrey_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void disabledPictureGrey()
    {
        QFETCH(bool, rightToLeft);
        ACPRibbon ribbon;
        ribbon.setImageList(&ribbonImageList());
        ribbon.resize(600, ribbon.height());
        ribbon.AddTab(QStringLiteral("Home"), QStringLiteral("Home"));
        ribbon.setCurrentTab(QStringLiteral("Home"));
        ribbon.AddCat(QStringLiteral("Test"), QStringLiteral("Home"), QStringLiteral("Test"));
        ribbon.AddButton(QStringLiteral("Label"), QStringLiteral("Test"), QStringLiteral("Set Tag"));
        ribbon.setExpanded(true);
        ribbon.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // The most coloured pixel of the button's picture.
        const auto colour = [&ribbon] {
            const QImage image = ribbon.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect r = ribbon.buttonRect(QStringLiteral("Label")) & image.rect();
            int most = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x)
                    most = std::max(most, QColor(image.pixel(x, y)).hsvSaturation());
            }
            return most;
        };
        QVERIFY(colour() > 120);
        ribbon.setButtonEnabled(QStringLiteral("Label"), false);
        QVERIFY2(colour() < 120, QByteArray::number(colour()));
    }
};

QTEST_MAIN(TestRibbon)
#include "tst_ribbon.moc"
