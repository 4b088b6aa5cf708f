#include "frmtranslate.h"

#include "cards/pronunciationstore.h"
#include "cards/richtexthelpers.h"
#include "core/appstate.h"
#include "core/languagecodes.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "core/textencoders.h"
#include "core/windowlook.h"
#include "platform/richtextbox.h"
#include "platform/windowutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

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

QPushButton *iconButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &toolTip)
{
    QPushButton *b = kitButton(parent, name, QString());
    b->setIcon(icon);
    b->setToolTip(toolTip);
    return b;
}

} // namespace

int FrmTranslate::timeoutMs = 20000;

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
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    CmbFrom = new QComboBox(Picture1);
    CmbFrom->setObjectName(QStringLiteral("CmbFrom"));
    CmbTo = new QComboBox(Picture1);
    CmbTo->setObjectName(QStringLiteral("CmbTo"));
    for (QComboBox *box : {CmbFrom, CmbTo}) {
        box->setEditable(true);
        FillLanguageList(box);
    }
    QStyle *st = style();
    CmdReplaceLang = iconButton(Picture1, QStringLiteral("CmdReplaceLang"),
                                glyphIcon(QStringLiteral("⇄"), font), QStringLiteral("Swap the languages"));
    CmdPlay = iconButton(Picture1, QStringLiteral("CmdPlay"), st->standardIcon(QStyle::SP_MediaVolume),
                         QStringLiteral("Listen"));
    CmdReplace = iconButton(Picture1, QStringLiteral("CmdReplace"), glyphIcon(QStringLiteral("⇆"), font),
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

    // The load step.
    SetTopMost(this, true);
    const AppState &s = appState();
    CmbFrom->setCurrentText(s.TranslateFrom);
    CmbTo->setCurrentText(s.TranslateTo);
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
    if (QNetworkReply *earlier = m_pending) {
        m_pending = nullptr;
        earlier->abort();
    }
    QNetworkRequest req(QUrl(requestUrl(text, fromCode, toCode, scheme)));
    req.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(req);
    m_pending = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });

    show();
    setWindowTitle(QStringLiteral("Connecting..."));
    RTB1->clear();
    RTB2->clear();
    RTB1->setText(text);
    SetTextDirection(*RTB1);
}

void FrmTranslate::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_pending)
        return;
    m_pending = nullptr;
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        fail(QStringLiteral("translatetimeout"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("translatefailed"), reply->errorString());
        return;
    }
    const std::optional<QString> translation = parseReply(reply->readAll());
    if (!translation) {
        fail(QStringLiteral("translateunreadable"));
        return;
    }
    RTB2->clear();
    RTB2->setText(*translation);
    SetTextDirection(*RTB2);
    setWindowTitle(QStringLiteral("Google translate"));
    show();
    raise();
    activateWindow();
}

void FrmTranslate::fail(const QString &messageKey, const QString &detail)
{
    setWindowTitle(GetLangText(messageKey) + detail);
}

void FrmTranslate::CmdTranslate_Click()
{
    TranslateText(RTB1->Text(), CmbFrom->currentText(), CmbTo->currentText(),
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
    if (isMinimized())
        return;
    const int w = pixelsToTwips(width());
    const int h = pixelsToTwips(height());
    const int boxWidth = (w - 3 * Gap) / 2;
    const int boxHeight = h - PanelHeight - 3 * Gap;
    placeTwips(RTB1, Gap, Gap, boxWidth, boxHeight);
    placeTwips(RTB2, 2 * Gap + boxWidth, Gap, boxWidth, boxHeight);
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

void FrmTranslate::closeEvent(QCloseEvent *event)
{
    if (QNetworkReply *pending = m_pending) {
        m_pending = nullptr;
        pending->abort();
    }
    // The normal place, also when the window is closed maximised or minimised.
    const QRect r = (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry() : geometry();
    AppState &s = appState();
    s.SetTranslateHeight(pixelsToTwips(r.height()));
    s.SetTranslateWidth(pixelsToTwips(r.width()));
    s.SetTranslateLeft(pixelsToTwips(r.x()));
    s.SetTranslateTop(pixelsToTwips(r.y()));
    QWidget::closeEvent(event);
}
