#include "films/frmtranslate.h"

#include "core/appstate.h"
#include "core/settingsstore.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"
#include "support/fakehttpserver.h"
#include "support/hangguard.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTcpServer>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

namespace {
// How long a wait on an event may last before the test gives up: far beyond what the event takes
// on a busy machine, so that only an event that never comes fails.
constexpr int Patience = 120000;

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
        FrmTranslate::timeoutMs = FrmTranslate::RequestTimeoutMs;
        FrmTranslate::maxReplyBytes = FrmTranslate::MaxReplyBytes;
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
        // The language boxes show the languages used.
        QTest::addColumn<QString>("boxFrom");
        QTest::addColumn<QString>("boxTo");
        QTest::newRow("defaults") << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "auto"
                                  << "fa"
                                  << "detect"
                                  << "Persian";
        QTest::newRow("name and default") << "English"
                                          << ""
                                          << ""
                                          << ""
                                          << "en"
                                          << "fa"
                                          << "English"
                                          << "Persian";
        QTest::newRow("settings") << ""
                                  << ""
                                  << "German"
                                  << "French"
                                  << "de"
                                  << "fr"
                                  << "german"
                                  << "french";
        QTest::newRow("given codes") << "zh-cn"
                                     << "de"
                                     << "English"
                                     << "French"
                                     << "zh-cn"
                                     << "de"
                                     << "kinisisk"
                                     << "german";
        QTest::newRow("unlisted code") << "ko"
                                       << "xx"
                                       << ""
                                       << ""
                                       << "ko"
                                       << "xx"
                                       << "ko"
                                       << "xx";
    }

    void translatesThroughTheService()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, settingFrom);
        QFETCH(QString, settingTo);
        QFETCH(QString, sl);
        QFETCH(QString, tl);
        QFETCH(QString, boxFrom);
        QFETCH(QString, boxTo);
        appState().TranslateFrom = settingFrom;
        appState().TranslateTo = settingTo;
        TranslateText(QStringLiteral("café"), from, to, QStringLiteral("http"));
        FrmTranslate *w = window();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Connecting..."));
        QCOMPARE(w->RTB1->Text(), QStringLiteral("café"));
        QCOMPARE(w->CmbFrom->currentText(), boxFrom);
        QCOMPARE(w->CmbTo->currentText(), boxTo);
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

    // A request that brings no translation says why in the window, its bound included, and
    // neither the caption nor the message holds the text sent. Time and size are bounded over
    // the whole reply, whatever pace it comes at; no redirect leaves the service's host.
    void failuresSaySo_data()
    {
        QTest::addColumn<QString>("serve"); // how the server answers
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("bound"); // what the message holds, as the interface writes it
        QTest::newRow("error") << "500"
                               << "translatefailed"
                               << "HTTP 500";
        // A host is kept as it is written, left to right.
        QTest::newRow("nobody listens") << "closed"
                                        << "translatenoconnect" << isolateLeftToRight("127.0.0.1");
        QTest::newRow("redirect to a closed port") << "closedredirect"
                                                   << "translatenoconnect" << isolateLeftToRight("127.0.0.1");
        QTest::newRow("no answer") << "hang"
                                   << "translatetimeout"
                                   << "1.5";
        QTest::newRow("a byte now and then") << "trickle"
                                             << "translatetimeout"
                                             << "1.5";
        QTest::newRow("streams for ever") << "endless"
                                          << "translatetoolarge"
                                          << "64";
        QTest::newRow("too large, its length said") << "large"
                                                    << "translatetoolarge"
                                                    << "64";
        QTest::newRow("too large unpacked") << "inflated"
                                            << "translatetoolarge"
                                            << "64";
        QTest::newRow("redirect to another host") << "elsewhere"
                                                  << "translateredirect" << isolateLeftToRight("127.0.0.2");
        // In a Persian interface the seconds are written in its digits.
        QTest::newRow("no answer, Persian") << "hang"
                                            << "translatetimeout" << QStringLiteral("۱٫۵");
        QTest::newRow("unreadable") << "page"
                                    << "translateunreadable"
                                    << "";
    }

    void failuresSaySo()
    {
        QFETCH(QString, serve);
        QFETCH(QString, key);
        QFETCH(QString, bound);
        const bool persian = QString(QTest::currentDataTag()).endsWith(QLatin1String("Persian"));
        if (persian)
            useShippedLanguage(QStringLiteral("fa"));
        const auto english = qScopeGuard([persian] {
            if (persian)
                useShippedLanguage(QStringLiteral("en"));
        });
        FrmTranslate::timeoutMs = 1500;
        FrmTranslate::maxReplyBytes = 64 * 1024;
        FakeHttpServer elsewhere(
            [](const QString &) {
                return FakeHttpServer::Response{200, page("FROM ELSEWHERE"), false};
            },
            QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY(elsewhere.isListening());
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        // 20 MB of zeros in 20 kB, which the network refuses while it unpacks them (a slow build
        // takes its time over them).
        QByteArray inflated;
        if (serve == QLatin1String("inflated")) {
            inflated = qCompress(QByteArray(20 << 20, '\0'), 9).mid(4);
            FrmTranslate::timeoutMs = 30000;
        }
        m_server->setHandler([&](const QString &) {
            FakeHttpServer::Response r;
            if (serve == QLatin1String("500"))
                r = {500, "oops"};
            else if (serve == QLatin1String("hang"))
                r.hang = true;
            else if (serve == QLatin1String("trickle"))
                r = {200, page("LATE"), false, false, 200};
            else if (serve == QLatin1String("endless"))
                r.endless = true;
            else if (serve == QLatin1String("large"))
                r.body = QByteArray(80 * 1024, 'x') + page("BIG");
            else if (serve == QLatin1String("elsewhere"))
                r = {302, {}, false, false, 0, (elsewhere.base() + QStringLiteral("/translate_t")).toUtf8()};
            else if (serve == QLatin1String("closedredirect"))
                r = {302,   {}, false,
                     false, 0,  QStringLiteral("http://127.0.0.1:%1/translate_t").arg(closedPort).toUtf8()};
            else if (serve == QLatin1String("inflated"))
                r = {200, inflated, false, false, 0, {}, "Content-Encoding: deflate\r\n"};
            else
                r.body = "<html>another page</html>";
            return r;
        });
        if (serve == QLatin1String("closed"))
            SetDataValue(QLatin1String(FrmTranslate::ServiceKey),
                         QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        const QString text = QStringLiteral("secretword");
        TranslateText(text, QString(), QString(), QStringLiteral("http"));
        FrmTranslate *w = window();
        const QString message = GetLangText(key);
        QVERIFY(!message.isEmpty() && message != QLatin1String("??"));
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(bound) : message + bound;
        QTRY_VERIFY_WITH_TIMEOUT(!w->LblStatus->text().isEmpty(), HangGuardMs);
        SetDataValue(QLatin1String(FrmTranslate::ServiceKey), m_server->base());
        if (bound.isEmpty())
            QVERIFY2(w->LblStatus->text().startsWith(expected), qPrintable(w->LblStatus->text()));
        else
            QCOMPARE(w->LblStatus->text(), expected);
        QVERIFY(w->LblStatus->isVisible());
        QCOMPARE(w->windowTitle(), GetLangText(QStringLiteral("translatecaption")));
        for (const QString &shown : {w->windowTitle(), w->LblStatus->text()}) {
            QVERIFY2(!shown.contains(text) && !shown.contains(QLatin1String("%73%65%63")), qPrintable(shown));
        }
        QVERIFY(elsewhere.requests.isEmpty());
        QCOMPARE(w->RTB2->Text(), QString());
        QCOMPARE(w->RTB1->Text(), text);
        // The refused reply's connection is dropped, whatever the server was still sending.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, Patience);

        // The next request that succeeds clears the message.
        m_server->setHandler([](const QString &) {
            return FakeHttpServer::Response{200, page("OK"), false};
        });
        w->CmdTranslate_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w->RTB2->Text(), QStringLiteral("OK"), Patience);
        QVERIFY(w->LblStatus->isHidden());
    }

    // A redirect on the service's own host is followed.
    void followsRedirectOnItsHost()
    {
        m_server->setHandler([this](const QString &target) {
            if (target.startsWith(QLatin1String("/moved")))
                return FakeHttpServer::Response{200, page("MOVED"), false};
            return FakeHttpServer::Response{
                301, {}, false, false, 0, (m_server->base() + QStringLiteral("/moved")).toUtf8()};
        });
        TranslateText(QStringLiteral("word"), QString(), QString(), QStringLiteral("http"));
        QTRY_COMPARE(window()->RTB2->Text(), QStringLiteral("MOVED"));
        QCOMPARE(m_server->requests.size(), 2);
    }

    // Tab and Ctrl+Tab leave the source box without typing into it; Esc closes the window.
    void keys()
    {
        FrmTranslate *w = FrmTranslate::instance();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            w->RTB1->setText(QStringLiteral("ab"));
            w->RTB1->setFocus();
            QTRY_VERIFY(w->RTB1->hasFocus());
            QTest::keyClick(w->RTB1, Qt::Key_Tab, modifiers);
            QCOMPARE(w->RTB1->Text(), QStringLiteral("ab"));
            QVERIFY(!w->RTB1->hasFocus());
        }
        w->RTB1->setFocus();
        QTest::keyClick(w->RTB1, Qt::Key_Escape);
        QTRY_VERIFY(!window());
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
        QTRY_COMPARE_WITH_TIMEOUT(window()->RTB2->Text(), QStringLiteral("TWO"), HangGuardMs);
        QTest::qWait(200); // a late answer to the first request changes nothing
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

    // In Persian the language boxes name every language in Persian and the icon buttons are named
    // for screen readers; the request and the settings still go by the listed names and codes.
    void persianWindow()
    {
        useShippedLanguage(QStringLiteral("fa"));
        TranslateText(QStringLiteral("house"), QString(), QStringLiteral("German"), QStringLiteral("http"));
        FrmTranslate *w = window();
        QTRY_COMPARE(w->RTB2->Text(), QStringLiteral("HOUSE"));
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QCOMPARE(w->CmbFrom->count(), 25);
        for (QComboBox *box : {w->CmbFrom, w->CmbTo}) {
            for (int i = 0; i < box->count(); ++i)
                QVERIFY2(!box->itemText(i).contains(latin), qPrintable(box->itemText(i)));
        }
        QCOMPARE(w->CmbFrom->currentText(), QStringLiteral("خودکار")); // "detect"
        QCOMPARE(w->CmbTo->currentText(), QStringLiteral("آلمانی"));
        for (QPushButton *b : {w->CmdReplaceLang, w->CmdPlay, w->CmdReplace}) {
            QVERIFY2(!b->accessibleName().isEmpty() && !b->accessibleName().contains(latin),
                     qPrintable(b->objectName() + ": " + b->accessibleName()));
            QCOMPARE(b->accessibleName(), b->toolTip());
        }
        // A language chosen by its Persian name, or typed by its listed name, is asked for by code.
        w->CmbFrom->setCurrentIndex(w->CmbFrom->findText(QStringLiteral("انگلیسی")));
        w->CmbTo->setEditText(QStringLiteral("French"));
        m_server->requests.clear();
        w->CmdTranslate_Click();
        QTRY_COMPARE(m_server->requests.size(), 1);
        const QUrlQuery q = queryOf(m_server->requests.first());
        QCOMPARE(q.queryItemValue(QStringLiteral("sl")), QStringLiteral("en"));
        QCOMPARE(q.queryItemValue(QStringLiteral("tl")), QStringLiteral("fr"));
        QCOMPARE(w->CmbTo->currentText(), QStringLiteral("فرانسوی"));
        useShippedLanguage(QStringLiteral("en"));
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
        QTRY_VERIFY(w->geometry() != normal);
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

    // In either language, at the default and the smallest size, with a translation or a message:
    // every text comes from the language, and nothing lies outside the window or over another.
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("smallest");
        QTest::addColumn<bool>("failed");
        for (const QString language : {QStringLiteral("en"), QStringLiteral("fa")}) {
            for (const bool smallest : {false, true}) {
                for (const bool failed : {false, true}) {
                    const QString name = language + (smallest ? QStringLiteral("-small") : QString()) +
                                         (failed ? QStringLiteral("-failed") : QString());
                    QTest::newRow(qPrintable(name)) << language << smallest << failed;
                }
            }
        }
    }

    void shots()
    {
        QFETCH(QString, language);
        QFETCH(bool, smallest);
        QFETCH(bool, failed);
        useShippedLanguage(language);
        if (failed)
            m_server->setHandler([](const QString &) {
                return FakeHttpServer::Response{503, "busy", false};
            });
        TranslateText(QStringLiteral("The house is by the river."), QString(), QString(),
                      QStringLiteral("http"));
        FrmTranslate *w = window();
        QCOMPARE(w->windowTitle(), GetLangText(QStringLiteral("translateconnecting")));
        if (failed)
            QTRY_VERIFY(w->LblStatus->isVisible());
        else
            QTRY_COMPARE(w->RTB2->Text(), QStringLiteral("THE HOUSE IS BY THE RIVER."));
        QCOMPARE(w->windowTitle(), GetLangText(QStringLiteral("translatecaption")));
        if (language == QLatin1String("fa"))
            QVERIFY(w->windowTitle().contains(QChar(0x06AF))); // "گ"
        if (smallest)
            w->resize(w->minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->layoutDirection(), language == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
        const auto rectOf = [w](QWidget *c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
        QList<QWidget *> shown{w->CmdOK, w->RTB1, w->RTB2, w->Picture1};
        if (failed)
            shown << w->LblStatus;
        for (QWidget *c : shown)
            QVERIFY2(w->rect().contains(rectOf(c)), qPrintable(c->objectName()));
        if (failed) {
            for (QWidget *c : {static_cast<QWidget *>(w->RTB1), static_cast<QWidget *>(w->RTB2), w->Picture1})
                QVERIFY2(!rectOf(c).intersects(rectOf(w->LblStatus)), qPrintable(c->objectName()));
            // The whole message fits its lines.
            QCOMPARE_GE(w->LblStatus->height(), w->LblStatus->heightForWidth(w->LblStatus->width()));
        }
        shot(*w, QStringLiteral("frmtranslate-%1%2%3")
                     .arg(language, smallest ? QStringLiteral("-small") : QString(),
                          failed ? QStringLiteral("-failed") : QString()));
        useShippedLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TstTranslate)
#include "tst_translate.moc"
