#include "core/appstate.h"
#include "core/frmabout.h"
#include "core/frmads.h"
#include "core/frmmain.h"
#include "core/frmsend.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "core/startup.h"
#include "core/updatecheck.h"
#include "platform/pictures/metafile.h"
#include "platform/processes/shellapp.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/textdirection.h"
#include "support/fakehttpserver.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/paintedtext.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

class TstUpdateCheck : public QObject
{
    Q_OBJECT

    FakeHttpServer server;
    QString reply;
    QList<QUrl> opened;

    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // A fresh installation that talks to the fake server.
    static void setUp(const QString &base)
    {
        AppState &s = appState();
        s.AppVersion = QStringLiteral("2.0.0");
        s.NewestVersion = s.AppVersion;
        // An id that holds "ads": replies are told apart by their kind, not by their address.
        s.UniqueId = QStringLiteral("QWADSXYZSPLASHFOUID");
        SetDataValue(QLatin1String(UpdateCheck::ServiceKey), base);
    }

    // Runs one update check and waits until the replies of the given kinds have been handled.
    static QStringList runCheck(int replies)
    {
        UpdateCheck check;
        QSignalSpy handled(&check, &UpdateCheck::handled);
        if (!check.start())
            return {};
        QStringList keys;
        while (handled.size() < replies && handled.wait(5000)) {
        }
        for (const auto &args : handled)
            keys << args.at(0).toString();
        QTest::qWait(50); // nothing more arrives
        return keys;
    }

public Q_SLOTS:
    void openUrl(const QUrl &url) { opened << url; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        server.setHandler([this](const QString &target) -> FakeHttpServer::Response {
            if (target.startsWith(QLatin1String("/quendalbox/checkupdate/")))
                return {200, reply.toUtf8(), false};
            if (target == QLatin1String("/splash.png"))
                return {200, png(64, 48), false};
            if (target == QLatin1String("/ads.png"))
                return {200, png(120, 80), false};
            if (target == QLatin1String("/picture.wmf"))
                return {200, Metafiles::placeableWmf(120, 80, 96, Metafiles::wmfColours(120, 80)), false};
            if (target == QLatin1String("/text"))
                return {200, "no picture here", false};
            return {404, "missing", false};
        });
        SetShellOpener([this](const QUrl &url) { openUrl(url); });
    }
    void cleanupTestCase() { SetShellOpener({}); }
    void init()
    {
        Prompt::clear();
        Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
            qFatal("unexpected question: %s", qPrintable(q.text));
            return {};
        });
        server.requests.clear();
        opened.clear();
    }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("FrmAds"))
                delete w;
        }
    }

    void parseReply_data()
    {
        QTest::addColumn<QString>("str");
        QTest::addColumn<QString>("updateLink"); // "-" when the item is missing or open
        QTest::addColumn<bool>("notUpToDate");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("splash");
        QTest::addColumn<QString>("ads"); // "-" when there is no "ads=" at all
        QTest::addColumn<QString>("adsLink");
        QTest::newRow("everything")
            << "UpdateLink=https://m.example/setup> You are not up to date. Version 2.1.0 is out. "
               "splashform=https://m.example/s.png> ads=https://m.example/a.png> adslink=https://m.example/n>"
            << "https://m.example/setup" << true << "2.1.0"
            << "https://m.example/s.png"
            << "https://m.example/a.png"
            << "https://m.example/n";
        QTest::newRow("keys in any case")
            << "updatelink=u1> NOT UP TO DATE version 2.2.0>SPLASHFORM=s1>ADS=a1>AdsLink=l1>"
            << "u1" << true << "2.2.0"
            << "s1"
            << "a1"
            << "l1";
        QTest::newRow("item without >") << "UpdateLink=https://m.example/u"
                                        << "-" << false << ""
                                        << ""
                                        << "-"
                                        << "";
        QTest::newRow("short version") << "not up to date Version 2.1"
                                       << "-" << true << "2.1"
                                       << ""
                                       << "-"
                                       << "";
        QTest::newRow("version longer than five characters") << "not up to date Version 2.10.12>"
                                                             << "-" << true << "2.10.12"
                                                             << ""
                                                             << "-"
                                                             << "";
        QTest::newRow("up to date") << "Version 2.0.0 UpdateLink=>"
                                    << "" << false << "2.0.0"
                                    << ""
                                    << "-"
                                    << "";
        QTest::newRow("first occurrence wins") << "ads=one> ads=two> adslink=>"
                                               << "-" << false << ""
                                               << ""
                                               << "one"
                                               << "";
        QTest::newRow("ads without value") << "ads="
                                           << "-" << false << ""
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("empty reply") << ""
                                     << "-" << false << ""
                                     << ""
                                     << "-"
                                     << "";
    }
    void parseReply()
    {
        QFETCH(QString, str);
        QFETCH(QString, updateLink);
        QFETCH(bool, notUpToDate);
        QFETCH(QString, version);
        QFETCH(QString, splash);
        QFETCH(QString, ads);
        QFETCH(QString, adsLink);
        const UpdateCheck::Reply r = UpdateCheck::parseReply(str);
        QCOMPARE(r.hasUpdateLink ? r.updateLink : QStringLiteral("-"), updateLink);
        QCOMPARE(r.notUpToDate, notUpToDate);
        QCOMPARE(r.version, version);
        QCOMPARE(r.splash, splash);
        QCOMPARE(r.hasAds ? r.ads : QStringLiteral("-"), ads);
        QCOMPARE(r.adsLink, adsLink);
    }

    void serviceAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("base");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("host only: https") << "m.example"
                                          << "https://m.example";
        QTest::newRow("trailing slash") << "https://m.example/svc/"
                                        << "https://m.example/svc";
        QTest::newRow("plain http kept") << "http://127.0.0.1:8080"
                                         << "http://127.0.0.1:8080";
        QTest::newRow("no web address") << "ftp://m.example"
                                        << "";
    }
    void serviceAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, base);
        TestDataFolder data;
        QVERIFY(data.isValid());
        SetDataValue(QLatin1String(UpdateCheck::ServiceKey), stored);
        QCOMPARE(UpdateCheck::ServiceAddress(), base);
    }

    // Without a server address nothing is sent, and the About window's help and the message
    // window's Send open nothing but say that the services are not set up.
    void offWithoutAddress()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        setUp(QString());
        UpdateCheck check;
        QVERIFY(!check.start());
        QVERIFY(FrmAbout::helpAddress().isEmpty());
        Prompt::queueAnswers({1, 1});
        FrmAbout about;
        QVERIFY(about.CmdHelp->isEnabled());
        about.CmdHelp->click();
        FrmSend send;
        QVERIFY(send.CmdSend->isEnabled());
        send.RT1->setText(QStringLiteral("a message"));
        send.CmdSend->click();
        QCOMPARE(Prompt::asked().size(), 2);
        for (const Prompt::Question &q : Prompt::asked())
            QCOMPARE(q.text, GetLangText(QStringLiteral("servicesoff")));
        QVERIFY(opened.isEmpty());
        QTest::qWait(50);
        QVERIFY(server.requests.isEmpty());
    }

    // The About window draws the program's picture and lays its lines in the direction of the
    // interface language, a Persian line that begins with the program's Latin name too; its Exit
    // button, out of sight, is never the focus nor read out, and still closes it by its key.
    void aboutWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Persian") << QStringLiteral("fa");
    }
    void aboutWindow()
    {
        QFETCH(QString, language);
        TestDataFolder data;
        setUp(QString());
        useShippedLanguage(language);
        const bool rightToLeft = language == QLatin1String("fa");
        FrmMain main;
        QVERIFY(!main.windowIcon().pixmap(32, 32).isNull());
        FrmAbout about;
        QVERIFY(!about.Image1->pixmap().isNull());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        shot(about, QStringLiteral("about-") + language);
        QLabel *version = about.Label1[0];
        const QList<PaintedRun> runs = paintedRuns(*version);
        const PaintedRun *name = runHolding(runs, QStringLiteral("Morvik"));
        const PaintedRun *number = runHolding(runs, QStringLiteral("2.0.0"));
        QVERIFY(name && number);
        QCOMPARE(number->left < name->left, rightToLeft);
        QCOMPARE(spokenText(version->text()), GetLangText(QStringLiteral("%229%")) + QStringLiteral("2.0.0"));

        QWidget *w = &about;
        for (int i = 0; i < 10; ++i) {
            w = w->nextInFocusChain();
            QVERIFY(w != about.CmdExit || w->focusPolicy() == Qt::NoFocus);
        }
        QVERIFY(!about.CmdExit->hasFocus());
        QAccessibleInterface *exit = QAccessible::queryAccessibleInterface(about.CmdExit);
        QVERIFY(!exit || exit->state().invisible);
        if (!rightToLeft) {
            about.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&about));
            QTest::keyClick(&about, Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(!about.isVisible());
        }
    }

    // A newer version sets NewestVersion and 'newver' and opens the About window once, whose
    // update button then opens the download page; the same reply at the next start opens nothing.
    void newerVersion()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        setUp(server.base());
        reply =
            QStringLiteral("UpdateLink=https://m.example/download> You are not up to date. Version 2.1.0 >");
        Prompt::queueAnswers({QVariant()});
        QCOMPARE(runCheck(1), QStringList({"checkupdate"}));
        QCOMPARE(server.requests.size(), 1);
        const QUrl request(server.base() + server.requests.at(0));
        QCOMPARE(request.path(), QStringLiteral("/quendalbox/checkupdate/"));
        const QUrlQuery query(request);
        QCOMPARE(query.queryItemValue(QStringLiteral("uid")), appState().UniqueId);
        QCOMPARE(query.queryItemValue(QStringLiteral("s")), QStringLiteral("auto"));
        QCOMPARE(query.queryItemValue(QStringLiteral("ver")), QStringLiteral("2.0.0"));
        QVERIFY(!query.queryItemValue(QStringLiteral("t")).isEmpty());

        QCOMPARE(appState().NewestVersion, QStringLiteral("2.1.0"));
        QCOMPARE(GetDataValue(QStringLiteral("newver")), QStringLiteral("2.1.0"));
        QCOMPARE(appState().UpdateLink, QStringLiteral("https://m.example/download"));
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().at(0).extra.toString(), QStringLiteral("FrmAbout"));

        {
            FrmAbout about;
            QVERIFY(about.CmdUpdate->isVisibleTo(&about));
            QVERIFY(about.Label1[0]->text().endsWith(QLatin1String("2.1.0")));
            about.CmdUpdate->click();
            QCOMPARE(opened, QList<QUrl>({QUrl(QStringLiteral("https://m.example/download"))}));
        }

        QCOMPARE(runCheck(1), QStringList({"checkupdate"}));
        QCOMPARE(Prompt::asked().size(), 1);

        // Versions are numbers: an older one than the newest known opens nothing, and a part of
        // two digits is whole and newer.
        reply = QStringLiteral("You are not up to date. Version 2.0.9 >");
        QCOMPARE(runCheck(1), QStringList({"checkupdate"}));
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(appState().NewestVersion, QStringLiteral("2.1.0"));
        reply = QStringLiteral("You are not up to date. Version 2.10.0 >");
        Prompt::queueAnswers({QVariant()});
        QCOMPARE(runCheck(1), QStringList({"checkupdate"}));
        QCOMPARE(Prompt::asked().size(), 2);
        QCOMPARE(appState().NewestVersion, QStringLiteral("2.10.0"));
        QCOMPARE(GetDataValue(QStringLiteral("newver")), QStringLiteral("2.10.0"));
    }

    // A new splash picture is stored scrambled as conv.dll and remembered; the notice waits for
    // a later start. A read that brings no picture stores nothing and is tried again later.
    void splashPicture()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        setUp(server.base());
        const QString conv = data.path() + QStringLiteral("conv.dll");
        reply = QStringLiteral("splashform=%1/text> ads=%1/ads.png> adslink=https://m.example/n>")
                    .arg(server.base());
        QCOMPARE(runCheck(2), QStringList({"checkupdate", "splashform"}));
        QVERIFY(!QFile::exists(conv));
        QCOMPARE(GetDataValue(QStringLiteral("splashform")), QString());

        reply = QStringLiteral("splashform=%1/splash.png> ads=%1/ads.png> adslink=https://m.example/n>")
                    .arg(server.base());
        server.requests.clear();
        QCOMPARE(runCheck(2), QStringList({"checkupdate", "splashform"}));
        QFile f(conv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray stored = f.readAll();
        QVERIFY(stored != png(64, 48));
        QCOMPARE(Startup::unscrambleSplash(stored), png(64, 48));
        QCOMPARE(GetDataValue(QStringLiteral("splashform")), server.base() + QStringLiteral("/splash.png"));
        QCOMPARE(server.requests.size(), 2);

        // Known already (in other capitals): the handling goes on to the notice.
        appState().SplashForm = (server.base() + QStringLiteral("/SPLASH.png")).toUpper();
        server.requests.clear();
        QCOMPARE(runCheck(2), QStringList({"checkupdate", "ads"}));
        QCOMPARE(server.requests.last(), QStringLiteral("/ads.png"));
    }

    // A notice shows its picture at its size; a click opens its link and remembers it in lower
    // case, so a later start shows it no more. A link that is no web address is never used.
    void notice()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        setUp(server.base());
        reply = QStringLiteral("ads=%1/ads.png> adslink=https://M.example/Notice>").arg(server.base());
        QCOMPARE(runCheck(2), QStringList({"checkupdate", "ads"}));
        FrmAds *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("FrmAds") && w->isVisible())
                shown = qobject_cast<FrmAds *>(w);
        }
        QVERIFY(shown);
        QCOMPARE(shown->size(), QSize(120, 80));
        QCOMPARE(shown->windowTitle(), QStringLiteral("Notice"));
        shown->Image1_Click();
        shown->Image1_Click();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0), QUrl(QStringLiteral("https://M.example/Notice")));
        QCOMPARE(GetDataValue(QStringLiteral("lastads")), QStringLiteral("https://m.example/notice"));
        shown->close();

        appState().AdsLink.clear();
        appState().LastAds = QStringLiteral("https://m.example/notice");
        server.requests.clear();
        QCOMPARE(runCheck(1), QStringList({"checkupdate"}));
        QCOMPARE(server.requests.size(), 1);

        appState().AdsLink.clear();
        reply = QStringLiteral("ads=%1/ads.png> adslink=file:///etc/passwd>").arg(server.base());
        server.requests.clear();
        QCOMPARE(runCheck(1), QStringList({"checkupdate"}));
        QVERIFY(appState().AdsLink.isEmpty());
        QCOMPARE(server.requests.size(), 1);
    }

    // The service's pictures are pictures, never metafiles: one there is neither a splash picture
    // nor a notice, and is not drawn.
    void metafileFromTheService()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        setUp(server.base());
        const int runs = MetafileReader::drawerRuns();
        reply = QStringLiteral("splashform=%1/picture.wmf> ads=%1/ads.png> adslink=https://m.example/n>")
                    .arg(server.base());
        QCOMPARE(runCheck(2), QStringList({"checkupdate", "splashform"}));
        QVERIFY(!QFile::exists(data.path() + QStringLiteral("conv.dll")));
        QCOMPARE(GetDataValue(QStringLiteral("splashform")), QString());

        reply = QStringLiteral("ads=%1/picture.wmf> adslink=https://m.example/metafile>").arg(server.base());
        QCOMPARE(runCheck(2), QStringList({"checkupdate", "ads"}));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("FrmAds") || !w->isVisible());
        QCOMPARE(MetafileReader::drawerRuns(), runs);
    }

    // The message goes into the address with every byte escaped; a message of two characters
    // sends nothing.
    void sendMessage()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        setUp(QStringLiteral("https://m.example"));
        FrmSend send;
        send.TxtEmail->setText(QStringLiteral("a@b.c"));
        send.RT1->setText(QStringLiteral("hi"));
        send.CmdSend_Click();
        QVERIFY(opened.isEmpty());
        send.RT1->setText(QStringLiteral("line one\nsalaam \u0633"));
        send.CmdSend_Click();
        QCOMPARE(opened.size(), 1);
        const QString message = QStringLiteral("Email: a@b.c<br>line one<br>salaam \u0633");
        const QString address =
            FrmSend::messageAddress(QStringLiteral("a@b.c"), QStringLiteral("line one\nsalaam \u0633"));
        QVERIFY2(address.startsWith(
                     QLatin1String("https://m.example/quendalbox/sendmessage?uid=QWADSXYZSPLASHFOUID"
                                   "&ver=2.0.0& msg=%45%6D%61%69%6C%3A%20")),
                 qPrintable(address));
        QVERIFY(address.endsWith(QLatin1String("%20%D8%B3")));
        QCOMPARE(opened.at(0), QUrl(address));
        QCOMPARE(QUrlQuery(opened.at(0)).queryItemValue(QStringLiteral(" msg"), QUrl::FullyDecoded), message);
    }
};

QTEST_MAIN(TstUpdateCheck)
#include "tst_updatecheck.moc"
