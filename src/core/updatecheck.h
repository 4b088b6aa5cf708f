#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class UrlDownloader;

// The program's online services at its maker's server: the update check at each start and what
// its reply asks for (the About window for a newer version, a new splash picture, a notice
// picture), and the addresses the About and message windows open. The server's base address is
// the global value ServiceKey; without one every service is off.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ServiceKey = "serviceurl";
    // Keys of the three kinds of read, which tell the replies apart.
    static constexpr const char *CheckKey = "checkupdate";
    static constexpr const char *SplashKey = "splashform";
    static constexpr const char *AdsKey = "ads";

    // The server's base address without a trailing "/": "https://" is put before an address
    // given without a scheme. "" when none is set or it is no web address.
    static QString ServiceAddress();
    // Says that the online services are not set up, when no address is set; true when one is.
    static bool servicesSetUpOrSaySo();
    // The base address followed by pathAndQuery; "" when the services are off.
    static QString serviceUrl(const QString &pathAndQuery);
    // A value as it stands in an address's query: every byte but letters, digits and "-._~"
    // escaped, so no value can add a key or end the query.
    static QString queryValue(const QString &value);
    // The update check's request address; "" when the services are off.
    static QString checkAddress();

    // What a reply to the update check says. An item is a key, its value and ">".
    struct Reply
    {
        bool hasUpdateLink = false;
        QString updateLink;
        bool notUpToDate = false;
        bool hasVersion = false;
        QString version; // the 5 characters after "Version "
        QString splash;
        bool hasAds = false;
        QString ads;
        bool hasAdsLink = false;
        QString adsLink;
    };
    // The value of the item key in str: from just after the key's first occurrence (letters
    // compared without regard to case) to the first ">" after it. *closed is false, and the
    // result empty, when the key is missing or no ">" ends it.
    static QString ReplyItem(const QString &str, const QString &key, bool *closed = nullptr);
    static Reply parseReply(const QString &str);
    // True for an absolute http or https address: the only kind a reply may make the program
    // read or open.
    static bool isWebAddress(const QString &address);

    explicit UpdateCheck(QObject *parent = nullptr);

    // Sends the update check; false (nothing sent) when the services are off.
    bool start();
    // The main window's start-up step: an update check owned by owner.
    static void startFor(QObject *owner);

    UrlDownloader *XDownloader1 = nullptr;

    // Handles a read that ended (the downloader's Complete).
    void complete(const QString &url, const QString &str, const QString &key, const QByteArray &data);

Q_SIGNALS:
    // A read's reply has been handled (tests wait for it).
    void handled(const QString &key);

private:
    void handleCheckReply(const QString &str);
    void storeSplash(const QString &url, const QByteArray &data);
    void showNotice(const QByteArray &data);
};
