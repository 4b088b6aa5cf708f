#include "films/frmtranslate.h"

#include "core/appstate.h"
#include "core/settingsstore.h"
#include "platform/richtextbox.h"
#include "support/fakehttpserver.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QUrlQuery>

namespace {

// The page of the service as the reply handler reads it.
QByteArray page(const QByteArray &translation)
{
    return "<html><script>var TRANSLATED_TEXT='" + translation + "';var x='y';</script></html>";
}

// The query of a request as the server saw it, its values decoded.
QUrlQuery queryOf(const QString &target)
{
    return QUrlQuery(QUrl(target).query(QUrl::FullyEncoded));
}

QString decodedText(const QString &target)
{
    const QString raw = queryOf(target).queryItemValue(QStringLiteral("text"), QUrl::FullyEncoded);
    return QUrl::fromPercentEncoding(raw.toLatin1());
}

} // namespace

class TstTranslate : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<FakeHttpServer> m_server;

    FrmTranslate *window() { return FrmTranslate::openWindow(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_data->addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->isListening());
        SetDataValue(QLatin1String(FrmTranslate::ServiceKey), m_server->base());
    }

    void init()
    {
        m_server->requests.clear();
        m_server->setHandler([](const QString &target) {
            return FakeHttpServer::Response{200, page(decodedText(target).toUpper().toUtf8()), false};
        });
        FrmTranslate::timeoutMs = 20000;
    }

    void cleanup() { delete window(); }

    void languageCodes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("code");
        QTest::newRow("two letters") << "de"
                                     << "de";
        QTest::newRow("listed name") << "English"
                                     << "en";
        QTest::newRow("name in capitals") << "PERSIAN"
                                          << "fa";
        QTest::newRow("known long code") << "zh-CN"
                                         << "zh-cn";
        QTest::newRow("auto") << "auto"
                              << "auto";
        QTest::newRow("none") << "none"
                              << "auto";
        QTest::newRow("unknown") << "Klingon"
                                 << "en";
        QTest::newRow("no code") << "a&"
                                 << "en";
    }

    void languageCodes()
    {
        QFETCH(QString, value);
        QFETCH(QString, code);
        QCOMPARE(FrmTranslate::languageCode(value), code);
    }

    void requestAddress()
    {
        SetDataValue(QLatin1String(FrmTranslate::ServiceKey), QStringLiteral("example.invalid/"));
        QCOMPARE(FrmTranslate::requestUrl(QStringLiteral("ab"), "en", "fa", "https"),
                 QStringLiteral("https://example.invalid/translate_t?sl=en&tl=fa&text=%61%62"));
        QCOMPARE(FrmTranslate::requestUrl(QStringLiteral("a b\r\n"), "auto", "de", "http"),
                 QStringLiteral("http://example.invalid/translate_t?sl=auto&tl=de&text=%61%20%62%0D%0A"));
        SetDataValue(QLatin1String(FrmTranslate::ServiceKey), QString());
        QVERIFY(FrmTranslate::requestUrl(QStringLiteral("ab"), "en", "fa", "http")
                    .startsWith(QStringLiteral("http://") + QLatin1String(FrmTranslate::DefaultService) +
                                QStringLiteral("/translate_t?")));
        // A scheme in the address wins over the window's choice.
        SetDataValue(QLatin1String(FrmTranslate::ServiceKey), m_server->base());
        QVERIFY(
            FrmTranslate::requestUrl(QStringLiteral("ab"), "en", "fa", "https").startsWith(m_server->base()));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("translation");
        QTest::newRow("plain") << page("Hello") << true << "Hello";
        QTest::newRow("escapes") << page("a\\r\\x3cbr\\x3eb \\x26#39;c\\x26#39; \\x26gt;\\x26lt; \\x26quot;")
                                 << true << "a\r\nb 'c' >< \"";
        QTest::newRow("escapes once, in order") << page("\\x26amp;quot;") << true << "&quot;";
        QTest::newRow("UTF-8") << page("سلام دنیا") << true << "سلام دنیا";
        QTest::newRow("empty") << page("") << true << "";
        QTest::newRow("marker in any case") << QByteArray("x translated_TEXT='ok'") << true << "ok";
        QTest::newRow("cut-off UTF-8") << QByteArray("x TRANSLATED_TEXT='\xD8'") << true << "\uFFFD";
        QTest::newRow("marker first") << QByteArray("TRANSLATED_TEXT='Hello'") << false << "";
        QTest::newRow("no marker") << QByteArray("<html>moved</html>") << false << "";
        QTest::newRow("no closing quote") << QByteArray("x TRANSLATED_TEXT='Hello") << false << "";
        QTest::newRow("nothing") << QByteArray() << false << "";
    }

    void replies()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, parsed);
        QFETCH(QString, translation);
        const std::optional<QString> t = FrmTranslate::parseReply(page);
        QCOMPARE(t.has_value(), parsed);
        if (parsed)
            QCOMPARE(*t, translation);
    }

    void translatesThroughTheService_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("settingFrom");
        QTest::addColumn<QString>("settingTo");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("tl");
        QTest::newRow("defaults") << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "auto"
                                  << "fa";
        QTest::newRow("name and default") << "English"
                                          << ""
                                          << ""
                                          << ""
                                          << "en"
                                          << "fa";
        QTest::newRow("settings") << ""
                                  << ""
                                  << "German"
                                  << "French"
                                  << "de"
                                  << "fr";
        QTest::newRow("given codes") << "zh-cn"
                                     << "de"
                                     << "English"
                                     << "French"
                                     << "zh-cn"
                                     << "de";
    }

    void translatesThroughTheService()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, settingFrom);
        QFETCH(QString, settingTo);
        QFETCH(QString, sl);
        QFETCH(QString, tl);
        appState().TranslateFrom = settingFrom;
        appState().TranslateTo = settingTo;
        TranslateText(QStringLiteral("café"), from, to, QStringLiteral("http"));
        FrmTranslate *w = window();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Connecting..."));
        QCOMPARE(w->RTB1->Text(), QStringLiteral("café"));
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Google translate"));
        QCOMPARE(w->RTB2->Text(), QStringLiteral("CAFÉ"));
        QCOMPARE(m_server->requests.size(), 1);
        const QUrlQuery q = queryOf(m_server->requests.first());
        QCOMPARE(q.queryItemValue(QStringLiteral("sl")), sl);
        QCOMPARE(q.queryItemValue(QStringLiteral("tl")), tl);
        QVERIFY(m_server->requests.first().startsWith(QStringLiteral("/translate_t?sl=")));
        QCOMPARE(decodedText(m_server->requests.first()), QStringLiteral("café"));
        appState().TranslateFrom.clear();
        appState().TranslateTo.clear();
    }

    void longTextIsCut()
    {
        TranslateText(QString(2001, QLatin1Char('a')), QString(), QString(), QStringLiteral("http"));
        QCOMPARE(window()->RTB1->Text().size(), 2000);
        QTRY_COMPARE(m_server->requests.size(), 1);
        QCOMPARE(decodedText(m_server->requests.first()).size(), 2000);
    }

    void failuresSaySo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("key");
        QTest::newRow("error") << 500 << QByteArray("oops") << false << "translatefailed";
        QTest::newRow("slow") << 200 << QByteArray() << true << "translatetimeout";
        QTest::newRow("unreadable") << 200 << QByteArray("<html>another page</html>") << false
                                    << "translateunreadable";
    }

    void failuresSaySo()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hang);
        QFETCH(QString, key);
        FrmTranslate::timeoutMs = 500;
        m_server->setHandler([=](const QString &) { return FakeHttpServer::Response{status, body, hang}; });
        TranslateText(QStringLiteral("word"), QString(), QString(), QStringLiteral("http"));
        const QString message = GetLangText(key);
        QVERIFY(!message.isEmpty() && message != QLatin1String("??"));
        QTRY_VERIFY(window()->windowTitle().startsWith(message));
        QCOMPARE(window()->RTB2->Text(), QString());
        QCOMPARE(window()->RTB1->Text(), QStringLiteral("word"));
    }

    void earlierReplyIsDropped()
    {
        // The first request is answered late; the second, sent meanwhile, decides.
        m_server->setHandler([](const QString &target) {
            const QString text = decodedText(target);
            return FakeHttpServer::Response{200, page(text.toUpper().toUtf8()),
                                            text == QLatin1String("first")};
        });
        TranslateText(QStringLiteral("first"), QString(), QString(), QStringLiteral("http"));
        QTRY_COMPARE(m_server->requests.size(), 1);
        TranslateText(QStringLiteral("second"), QString(), QString(), QStringLiteral("http"));
        QTRY_COMPARE(window()->windowTitle(), QStringLiteral("Google translate"));
        QCOMPARE(window()->RTB2->Text(), QStringLiteral("SECOND"));
        QCOMPARE(window()->RTB1->Text(), QStringLiteral("second"));

        // Two requests sent at once: only the later one's reply shows.
        m_server->setHandler([](const QString &target) {
            return FakeHttpServer::Response{200, page(decodedText(target).toUpper().toUtf8()), false};
        });
        TranslateText(QStringLiteral("one"), QString(), QString(), QStringLiteral("http"));
        TranslateText(QStringLiteral("two"), QString(), QString(), QStringLiteral("http"));
        QTRY_COMPARE(window()->windowTitle(), QStringLiteral("Google translate"));
        QTest::qWait(200);
        QCOMPARE(window()->RTB2->Text(), QStringLiteral("TWO"));
    }

    void buttons()
    {
        TranslateText(QStringLiteral("house"), QStringLiteral("English"), QStringLiteral("German"),
                      QStringLiteral("http"));
        FrmTranslate *w = window();
        QTRY_COMPARE(w->RTB2->Text(), QStringLiteral("HOUSE"));
        w->CmbFrom->setCurrentText(QStringLiteral("English"));
        w->CmbTo->setCurrentText(QStringLiteral("German"));
        w->CmdReplaceLang_Click();
        QCOMPARE(w->CmbFrom->currentText(), QStringLiteral("German"));
        QCOMPARE(w->CmbTo->currentText(), QStringLiteral("English"));
        w->CmdReplace_Click();
        QCOMPARE(w->RTB1->Text(), QStringLiteral("HOUSE"));
        QCOMPARE(w->RTB2->Text(), QStringLiteral("house"));
        w->CmdReplace_Click();
        QCOMPARE(w->RTB1->Text(), QStringLiteral("house"));
        m_server->requests.clear();
        w->Ch1Https->setChecked(false);
        w->CmdTranslate_Click();
        QTRY_COMPARE(m_server->requests.size(), 1);
        QCOMPARE(queryOf(m_server->requests.first()).queryItemValue(QStringLiteral("sl")),
                 QStringLiteral("de"));
        QCOMPARE(queryOf(m_server->requests.first()).queryItemValue(QStringLiteral("tl")),
                 QStringLiteral("en"));
    }

    void keepsItsNormalPlace()
    {
        FrmTranslate *w = FrmTranslate::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setGeometry(90, 60, 600, 330);
        QTRY_COMPARE(w->geometry().size(), QSize(600, 330));
        const QRect normal = w->geometry();
        w->showMaximized();
        QTest::qWait(100);
        w->close();
        QCOMPARE(appState().TranslateWidth, 600 * 15);
        QCOMPARE(appState().TranslateHeight, 330 * 15);
        QCOMPARE(appState().TranslateLeft, normal.x() * 15);
        QCOMPARE(appState().TranslateTop, normal.y() * 15);
        QTRY_VERIFY(!window());
        FrmTranslate *again = FrmTranslate::instance();
        QCOMPARE(again->geometry().size(), QSize(600, 330));
        delete again;
        for (auto setter : {&AppState::SetTranslateHeight, &AppState::SetTranslateWidth,
                            &AppState::SetTranslateLeft, &AppState::SetTranslateTop})
            (appState().*setter)(0);
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("en") << "en" << false;
        QTest::newRow("en smallest") << "en" << true;
        QTest::newRow("fa") << "fa" << false;
        QTest::newRow("fa smallest") << "fa" << true;
    }

    void shots()
    {
        QFETCH(QString, language);
        QFETCH(bool, smallest);
        useShippedLanguage(language);
        TranslateText(QStringLiteral("The house is by the river."), QString(), QString(),
                      QStringLiteral("http"));
        FrmTranslate *w = window();
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Google translate"));
        if (smallest)
            w->resize(w->minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->layoutDirection(), language == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
        // Nothing falls outside the window.
        for (QWidget *c : {static_cast<QWidget *>(w->CmdOK), static_cast<QWidget *>(w->RTB2)}) {
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            QVERIFY2(w->rect().contains(r), qPrintable(c->objectName()));
        }
        shot(*w, QStringLiteral("frmtranslate-%1%2")
                     .arg(language, smallest ? QStringLiteral("-small") : QString()));
        useShippedLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TstTranslate)
#include "tst_translate.moc"
