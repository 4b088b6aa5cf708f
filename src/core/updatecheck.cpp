#include "updatecheck.h"

#include "appstate.h"
#include "frmabout.h"
#include "frmads.h"
#include "frmmsgbox.h"
#include "languagetext.h"
#include "platform/downloads/urldownloader.h"
#include "platform/files/wholefile.h"
#include "platform/pictures/picture.h"
#include "settingsstore.h"
#include "startup.h"
#include "valueutils.h"

#include <QLocale>
#include <QTime>
#include <QUrl>

QString UpdateCheck::ServiceAddress()
{
    QString base = GetDataValue(QLatin1String(ServiceKey)).trimmed();
    if (base.isEmpty())
        return QString();
    if (!base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return isWebAddress(base) ? base : QString();
}

bool UpdateCheck::servicesSetUpOrSaySo()
{
    if (!ServiceAddress().isEmpty())
        return true;
    ShowMsgBox(GetLangText(QStringLiteral("servicesoff")), 0, QString());
    return false;
}

QString UpdateCheck::serviceUrl(const QString &pathAndQuery)
{
    const QString base = ServiceAddress();
    return base.isEmpty() ? QString() : base + pathAndQuery;
}

QString UpdateCheck::checkAddress()
{
    const AppState &s = appState();
    const QString time = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    return serviceUrl(QStringLiteral("/quendalbox/checkupdate/?uid=") + queryValue(s.UniqueId) +
                      QStringLiteral("&s=auto&ver=") + queryValue(s.AppVersion) + QStringLiteral("&t=") +
                      queryValue(time));
}

QString UpdateCheck::queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool UpdateCheck::isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString UpdateCheck::ReplyItem(const QString &str, const QString &key, bool *closed)
{
    if (closed)
        *closed = false;
    const qsizetype at = str.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype end = str.indexOf(QLatin1Char('>'), at + 1);
    const qsizetype from = at + key.size();
    if (end < from)
        return QString();
    if (closed)
        *closed = true;
    return str.mid(from, end - from);
}

UpdateCheck::Reply UpdateCheck::parseReply(const QString &str)
{
    Reply r;
    r.updateLink = ReplyItem(str, QStringLiteral("UpdateLink="), &r.hasUpdateLink);
    r.notUpToDate = str.contains(QLatin1String("not up to date"), Qt::CaseInsensitive);
    const qsizetype v = str.indexOf(QLatin1String("Version "), 0, Qt::CaseInsensitive);
    if (v >= 0) {
        // The whole version, however many parts it has: its digits and points.
        r.hasVersion = true;
        qsizetype end = v + 8;
        while (end < str.size() && ((str.at(end) >= QLatin1Char('0') && str.at(end) <= QLatin1Char('9')) ||
                                    str.at(end) == QLatin1Char('.')))
            ++end;
        r.version = str.mid(v + 8, end - v - 8);
        while (r.version.endsWith(QLatin1Char('.')))
            r.version.chop(1);
    }
    r.splash = ReplyItem(str, QStringLiteral("splashform="));
    r.hasAds = str.contains(QLatin1String("ads="), Qt::CaseInsensitive);
    r.ads = ReplyItem(str, QStringLiteral("ads="));
    r.adsLink = ReplyItem(str, QStringLiteral("adslink="), &r.hasAdsLink);
    return r;
}

UpdateCheck::UpdateCheck(QObject *parent) : QObject(parent), XDownloader1(new UrlDownloader(this))
{
    connect(XDownloader1, &UrlDownloader::Complete, this, &UpdateCheck::complete);
}

bool UpdateCheck::start()
{
    const QString address = checkAddress();
    if (address.isEmpty())
        return false;
    XDownloader1->start(address, 0, QLatin1String(CheckKey));
    return true;
}

void UpdateCheck::startFor(QObject *owner)
{
    auto *check = new UpdateCheck(owner);
    if (!check->start())
        delete check;
}

void UpdateCheck::complete(const QString &url, const QString &str, const QString &key, const QByteArray &data)
{
    // The kind of a reply comes from the key of its read, never from its address, which may
    // hold any letters.
    if (key == QLatin1String(AdsKey))
        showNotice(data);
    else if (key == QLatin1String(SplashKey))
        storeSplash(url, data);
    else if (key == QLatin1String(CheckKey))
        handleCheckReply(str);
    Q_EMIT handled(key);
}

void UpdateCheck::showNotice(const QByteArray &data)
{
    const QImage picture = RasterFromBytes(data);
    if (picture.isNull())
        return;
    auto *notice = new FrmAds;
    notice->setPicture(picture);
    notice->show();
}

void UpdateCheck::storeSplash(const QString &url, const QByteArray &data)
{
    // Only a picture replaces the splash picture; a failed read leaves the old one and is
    // fetched again at the next start.
    if (RasterFromBytes(data).isNull())
        return;
    if (!WholeFile::writeFile(appState().DataFolder + QStringLiteral("conv.dll"),
                              Startup::scrambleSplash(data)))
        return;
    SetDataValue(QStringLiteral("splashform"), url);
}

void UpdateCheck::handleCheckReply(const QString &str)
{
    AppState &s = appState();
    const Reply r = parseReply(str);
    if (r.hasUpdateLink && (r.updateLink.isEmpty() || isWebAddress(r.updateLink)))
        s.UpdateLink = r.updateLink;
    if (r.notUpToDate && r.hasVersion && CompareVersions(r.version, s.NewestVersion) > 0) {
        s.NewestVersion = r.version;
        SetDataValue(QStringLiteral("newver"), r.version);
        FrmAbout::showModal(qobject_cast<QWidget *>(parent()));
    }
    if (!r.splash.isEmpty() && r.splash.toLower() != s.SplashForm.toLower()) {
        if (isWebAddress(r.splash)) {
            XDownloader1->start(r.splash, 0, QLatin1String(SplashKey));
            return;
        }
    }
    if (!r.hasAds)
        return;
    if (r.hasAdsLink && (r.adsLink.isEmpty() || isWebAddress(r.adsLink)))
        s.AdsLink = r.adsLink;
    if (!r.ads.isEmpty() && !s.AdsLink.isEmpty() && s.AdsLink.toLower() != s.LastAds.toLower() &&
        isWebAddress(r.ads))
        XDownloader1->start(r.ads, 0, QLatin1String(AdsKey));
}
