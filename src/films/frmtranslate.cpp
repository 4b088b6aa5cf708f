#include "frmtranslate.h"

#include "cards/pronunciationstore.h"
#include "cards/richtexthelpers.h"
#include "core/appstate.h"
#include "core/languagecodes.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "core/textencoders.h"
#include "core/windowlook.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <utility>

namespace {

QPointer<FrmTranslate> &openTranslate()
{
    static QPointer<FrmTranslate> window;
    return window;
}

// Design places in twips.
constexpr int Gap = 120;
constexpr int PanelHeight = 795;
constexpr int MinWidthTwips = 6000;
constexpr int MinHeightTwips = 3000;

// A button picture drawn from an arrow character of the interface font.
QIcon glyphIcon(const QString &glyph, const QFont &font)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f = font;
    f.setPixelSize(17);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// A redirect is followed on the service's host alone, and never from https down to http.
bool mayFollow(const QUrl &from, const QUrl &to)
{
    const QString scheme = to.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        scheme != QLatin1String("https"))
        return false;
    return to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

QString tooLarge()
{
    return GetLangText(QStringLiteral("translatetoolarge")).arg(FrmTranslate::maxReplyBytes / 1024);
}

// What went wrong, without the request's address: that holds the text being translated. The
// network's own error comes first: a status kept from an earlier answer (a redirect, or a reply
// refused while it was unpacked) says nothing of it.
QString failureText(QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return GetLangText(QStringLiteral("translatenoconnect")).arg(isolateLeftToRight(reply->url().host()));
    case QNetworkReply::UnknownContentError:
        // A compressed reply that unpacks beyond the network's own bound.
        if (reply->hasRawHeader("Content-Encoding"))
            return tooLarge();
        break;
    default:
        break;
    }
    const QString failed = GetLangText(QStringLiteral("translatefailed"));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return failed + QStringLiteral("HTTP %1").arg(status);
    QString detail = reply->errorString();
    for (const QUrl &url : {reply->url(), reply->request().url()}) {
        for (const QString &form : {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString()})
            if (!form.isEmpty())
                detail.replace(form, url.host());
    }
    if (detail.contains(QLatin1String("text=")) || detail.contains(QLatin1String("translate_t")))
        return failed + QString::number(int(reply->error()));
    return failed + detail;
}

} // namespace

int FrmTranslate::timeoutMs = FrmTranslate::RequestTimeoutMs;
qint64 FrmTranslate::maxReplyBytes = FrmTranslate::MaxReplyBytes;

void TranslateText(const QString &text, const QString &from, const QString &to, const QString &scheme)
{
    const AppState &s = appState();
    QString f = from.isEmpty() ? s.TranslateFrom : from;
    QString t = to.isEmpty() ? s.TranslateTo : to;
    if (t.isEmpty())
        t = QStringLiteral("fa");
    if (f.isEmpty())
        f = QStringLiteral("auto");
    FrmTranslate::instance()->request(text.left(FrmTranslate::MaxText), FrmTranslate::languageCode(f),
                                      FrmTranslate::languageCode(t), scheme);
}

FrmTranslate *FrmTranslate::openWindow()
{
    return openTranslate();
}

FrmTranslate *FrmTranslate::instance()
{
    if (!openTranslate()) {
        auto *window = new FrmTranslate;
        window->setAttribute(Qt::WA_DeleteOnClose);
        openTranslate() = window;
    }
    return openTranslate();
}

QString FrmTranslate::languageCode(const QString &value)
{
    const QString v = value.trimmed();
    // Two letters are a code as they stand; other values only when they are a known code.
    if (v.size() == 2 && v.at(0).isLetter() && v.at(1).isLetter() && v.at(0).unicode() < 128 &&
        v.at(1).unicode() < 128)
        return v;
    static const QStringList known = [] {
        QStringList codes;
        for (const QString &name : LanguageNames())
            codes << GetLanguageCode(name);
        return codes;
    }();
    for (const QString &code : known)
        if (v.compare(code, Qt::CaseInsensitive) == 0)
            return code;
    return GetLanguageCode(v);
}

QString FrmTranslate::requestUrl(const QString &text, const QString &fromCode, const QString &toCode,
                                 const QString &scheme)
{
    QString base = GetDataValue(QLatin1String(ServiceKey)).trimmed();
    if (base.isEmpty())
        base = QLatin1String(DefaultService);
    if (!base.contains(QLatin1String("://")))
        base.prepend(scheme + QStringLiteral("://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/translate_t?sl=") + fromCode + QStringLiteral("&tl=") + toCode +
           QStringLiteral("&text=") + UrlEncode(text);
}

std::optional<QString> FrmTranslate::parseReply(const QByteArray &page)
{
    static const QByteArray marker("translated_text=");
    const qsizetype at = page.toLower().indexOf(marker);
    // The marker at the very start is no translation: the page holds nothing before it.
    if (at <= 0 || at + marker.size() >= page.size())
        return std::nullopt;
    const qsizetype start = at + marker.size() + 1; // after the opening quote, whatever it is
    const qsizetype end = page.indexOf('\'', start);
    if (end < 0)
        return std::nullopt;
    QByteArray t = page.mid(start, end - start);
    // The page's escapes, each once, in this order.
    t.replace("\\r\\x3cbr\\x3e", "\r\n");
    t.replace("\\x26#39;", "'");
    t.replace("\\x26amp;", "&");
    t.replace("\\x26quot;", "\"");
    t.replace("\\x26gt;", ">");
    t.replace("\\x26lt;", "<");
    return DecodeUtf8(t);
}

FrmTranslate::FrmTranslate(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmTranslate"));
    setWindowTitle(QStringLiteral("Google Translate"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(twipsToPixels(MinWidthTwips), twipsToPixels(MinHeightTwips));
    const QFont font = tahomaFont(9.75);
    setFont(font);

    RTB1 = new RichTextBox(this);
    RTB1->setObjectName(QStringLiteral("RTB1"));
    RTB2 = new RichTextBox(this);
    RTB2->setObjectName(QStringLiteral("RTB2"));
    // Tab moves on too, rather than type a TAB.
    for (RichTextBox *box : {RTB1, RTB2})
        box->setTabChangesFocus(true);
    LblStatus = new QLabel(this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setWordWrap(true);
    LblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblStatus->setStyleSheet(QStringLiteral("color: #a00000"));
    LblStatus->hide();
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // Made in the order they stand, which is the order Tab takes: the swap button lies between
    // the two languages.
    CmbFrom = new QComboBox(Picture1);
    CmbFrom->setObjectName(QStringLiteral("CmbFrom"));
    CmdReplaceLang =
        kitIconButton(Picture1, QStringLiteral("CmdReplaceLang"), glyphIcon(QStringLiteral("⇄"), font),
                      QStringLiteral("Swap the languages"));
    CmbTo = new QComboBox(Picture1);
    CmbTo->setObjectName(QStringLiteral("CmbTo"));
    for (QComboBox *box : {CmbFrom, CmbTo}) {
        box->setEditable(true);
        FillLanguageList(box);
    }
    QStyle *st = style();
    CmdPlay = kitIconButton(Picture1, QStringLiteral("CmdPlay"), st->standardIcon(QStyle::SP_MediaVolume),
                            QStringLiteral("Listen"));
    CmdReplace = kitIconButton(Picture1, QStringLiteral("CmdReplace"), glyphIcon(QStringLiteral("⇆"), font),
                               QStringLiteral("Swap the texts"));
    Ch1Https = new QCheckBox(QStringLiteral("Https"), Picture1);
    Ch1Https->setObjectName(QStringLiteral("Ch1Https"));
    CmdTranslate = kitButton(Picture1, QStringLiteral("CmdTranslate"), QStringLiteral("&Translate"));
    CmdOK = kitButton(Picture1, QStringLiteral("CmdOK"), QStringLiteral("&Close"));

    connect(CmdTranslate, &QPushButton::clicked, this, &FrmTranslate::CmdTranslate_Click);
    connect(CmdPlay, &QPushButton::clicked, this, &FrmTranslate::CmdPlay_Click);
    connect(CmdReplace, &QPushButton::clicked, this, &FrmTranslate::CmdReplace_Click);
    connect(CmdReplaceLang, &QPushButton::clicked, this, &FrmTranslate::CmdReplaceLang_Click);
    connect(CmdOK, &QPushButton::clicked, this, &QWidget::close);

    m_network = new QNetworkAccessManager(this);
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        stop(GetLangText(QStringLiteral("translatetimeout")).arg(double(timeoutMs) / 1000.0));
    });

    // The load step.
    SetTopMost(this, true);
    const AppState &s = appState();
    SetLanguageListName(CmbFrom, s.TranslateFrom);
    SetLanguageListName(CmbTo, s.TranslateTo);
    if (s.TranslateHeight != 0) {
        setGeometry(twipsToPixels(s.TranslateLeft), twipsToPixels(s.TranslateTop),
                    twipsToPixels(s.TranslateWidth), twipsToPixels(s.TranslateHeight));
    } else {
        resize(twipsToPixels(7455), twipsToPixels(4605));
        centreOnScreen(this);
    }
    ApplyLanguage(this, QStringLiteral("FrmTranslate"));
}

FrmTranslate::~FrmTranslate()
{
    if (openTranslate() == this)
        openTranslate() = nullptr;
}

void FrmTranslate::request(const QString &text, const QString &fromCode, const QString &toCode,
                           const QString &scheme)
{
    // A reply to an earlier request would show a translation of another text: it is dropped.
    stop();
    const QUrl address(requestUrl(text, fromCode, toCode, scheme));
    QNetworkRequest req(address);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setMaximumRedirectsAllowed(MaxRedirects);
    QNetworkReply *reply = m_network->get(req);
    m_pending = reply;
    m_reply.clear();
    connect(reply, &QNetworkReply::redirected, this, [this, reply, address](const QUrl &to) {
        const QUrl target = address.resolved(to);
        if (mayFollow(address, target))
            Q_EMIT reply->redirectAllowed();
        else
            stop(GetLangText(QStringLiteral("translateredirect")).arg(isolateLeftToRight(target.host())));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxReplyBytes)
            stop(tooLarge());
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_reply += reply->read(maxReplyBytes + 1 - m_reply.size());
        if (m_reply.size() > maxReplyBytes)
            stop(tooLarge());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    m_deadline->start(timeoutMs);

    show();
    setWindowTitle(GetLangText(QStringLiteral("translateconnecting")));
    showStatus(QString());
    // The boxes show the languages the request uses, the settings' or the defaults included.
    SetLanguageListName(CmbFrom, GetLanguageName(fromCode));
    SetLanguageListName(CmbTo, GetLanguageName(toCode));
    RTB1->clear();
    RTB2->clear();
    RTB1->setText(text);
    SetTextDirection(*RTB1);
}

void FrmTranslate::stop(const QString &message)
{
    m_deadline->stop();
    if (QNetworkReply *reply = m_pending) {
        m_pending = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_reply.clear();
    if (!message.isEmpty())
        fail(message);
}

void FrmTranslate::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_pending)
        return;
    m_pending = nullptr;
    m_deadline->stop();
    m_reply += reply->read(maxReplyBytes + 1 - m_reply.size());
    const QByteArray page = std::exchange(m_reply, QByteArray());
    if (page.size() > maxReplyBytes) {
        fail(tooLarge());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(failureText(reply));
        return;
    }
    const std::optional<QString> translation = parseReply(page);
    if (!translation) {
        fail(GetLangText(QStringLiteral("translateunreadable")));
        return;
    }
    RTB2->clear();
    RTB2->setText(*translation);
    SetTextDirection(*RTB2);
    setWindowTitle(GetLangText(QStringLiteral("translatecaption")));
    show();
    raise();
    activateWindow();
}

void FrmTranslate::fail(const QString &message)
{
    setWindowTitle(GetLangText(QStringLiteral("translatecaption")));
    showStatus(message);
}

void FrmTranslate::showStatus(const QString &message)
{
    LblStatus->setText(InInterfaceDigits(message));
    LblStatus->setVisible(!message.isEmpty());
    layOut();
}

void FrmTranslate::CmdTranslate_Click()
{
    TranslateText(RTB1->Text(), LanguageListName(CmbFrom), LanguageListName(CmbTo),
                  Ch1Https->isChecked() ? QStringLiteral("https") : QStringLiteral("http"));
}

void FrmTranslate::CmdPlay_Click()
{
    PronounceWord(RTB1->Text(), true);
}

void FrmTranslate::CmdReplace_Click()
{
    const QString source = RTB1->Text();
    RTB1->setText(RTB2->Text());
    RTB2->setText(source);
}

void FrmTranslate::CmdReplaceLang_Click()
{
    const QString from = CmbFrom->currentText();
    CmbFrom->setCurrentText(CmbTo->currentText());
    CmbTo->setCurrentText(from);
}

void FrmTranslate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void FrmTranslate::layOut()
{
    if (isMinimized())
        return;
    const int w = pixelsToTwips(width());
    const int h = pixelsToTwips(height());
    const int boxWidth = (w - 3 * Gap) / 2;
    // A message takes the lines it needs between the boxes and the buttons, three at most.
    int statusHeight = 0;
    if (!LblStatus->isHidden()) {
        const int wrapped = LblStatus->heightForWidth(twipsToPixels(w - 2 * Gap));
        statusHeight = pixelsToTwips(std::min(wrapped, 3 * LblStatus->fontMetrics().lineSpacing() + 2));
    }
    const int boxHeight = h - PanelHeight - 3 * Gap - (statusHeight > 0 ? statusHeight + Gap / 2 : 0);
    placeTwips(RTB1, Gap, Gap, boxWidth, boxHeight);
    placeTwips(RTB2, 2 * Gap + boxWidth, Gap, boxWidth, boxHeight);
    if (statusHeight > 0)
        placeTwips(LblStatus, Gap, 2 * Gap + boxHeight - Gap / 2, w - 2 * Gap, statusHeight);
    placeTwips(Picture1, Gap, h - PanelHeight - Gap, w - 2 * Gap, PanelHeight);
    placeTwips(CmbFrom, 0, 0, 1275, 360);
    placeTwips(CmdReplaceLang, 1320, 0, 375, 315);
    placeTwips(CmbTo, 1740, 0, 1335, 360);
    placeTwips(CmdPlay, 3120, 0, 285, 315);
    const int replaceLeft = std::max(w / 2 - 375 / 2 - Gap, 3120 + 285 + 60);
    placeTwips(CmdReplace, replaceLeft, 0, 375, 315);
    placeTwips(Ch1Https, 0, 480, 1275, 255);
    placeTwips(CmdTranslate, 1740, 420, 1275, 375);
    placeTwips(CmdOK, w - 1275 - 2 * Gap, 420, 1275, 375);
}

void FrmTranslate::keyPressEvent(QKeyEvent *event)
{
    // Esc closes it, as it closes the other tool windows.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmTranslate::closeEvent(QCloseEvent *event)
{
    stop();
    // The normal place, also when the window is closed maximised or minimised.
    const QRect r = (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry() : geometry();
    AppState &s = appState();
    s.SetTranslateHeight(pixelsToTwips(r.height()));
    s.SetTranslateWidth(pixelsToTwips(r.width()));
    s.SetTranslateLeft(pixelsToTwips(r.x()));
    s.SetTranslateTop(pixelsToTwips(r.y()));
    QWidget::closeEvent(event);
}
