#include "urldownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

UrlDownloader::UrlDownloader(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

UrlDownloader::~UrlDownloader()
{
    cancelAll();
}

void UrlDownloader::start(const QString &url, int cacheMode, const QString &key)
{
    Q_UNUSED(cacheMode);
    const QString k = key.isEmpty() ? url : key;
    if (auto old = m_pending.take(k)) {
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    const QUrl address(url);
    // Only web addresses are read: a reply never makes the program read a local file.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    QNetworkRequest request(address);
    request.setTransferTimeout(TransferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_manager->get(request);
    if (!reply)
        return;
    m_pending.insert(k, reply);
    // The bytes are taken as they come, so that no more than the bound is ever held.
    auto received = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, url, k] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxReplyBytes)
            refuse(reply, url, k);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, url, k, received] {
        *received += reply->read(MaxReplyBytes + 1 - received->size());
        if (received->size() > MaxReplyBytes)
            refuse(reply, url, k);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, url, k](qint64 done, qint64 total) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Q_EMIT Progress(url, k, done, total, status);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, k, received] {
        *received += reply->read(MaxReplyBytes + 1 - received->size());
        finished(reply, url, k, std::exchange(*received, QByteArray()));
    });
}

void UrlDownloader::refuse(QNetworkReply *reply, const QString &url, const QString &key)
{
    if (m_pending.value(key) != reply)
        return;
    m_pending.remove(key);
    // The connection goes at once: the server's endless reply is not read any further.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Q_EMIT Complete(url, QString(), key, QByteArray());
}

void UrlDownloader::finished(QNetworkReply *reply, const QString &url, const QString &key, QByteArray data)
{
    reply->deleteLater();
    if (m_pending.value(key) != reply)
        return; // cancelled
    m_pending.remove(key);
    if (reply->error() != QNetworkReply::NoError || data.size() > MaxReplyBytes)
        data.clear();
    // The system's code page is UTF-8: the text is the bytes read as UTF-8.
    const QString str = data.isEmpty() ? QString() : QString::fromUtf8(data);
    Q_EMIT Complete(url, str, key, data);
}

bool UrlDownloader::isPending(const QString &key) const
{
    return m_pending.contains(key);
}

void UrlDownloader::cancelAll()
{
    const auto replies = m_pending.values();
    m_pending.clear();
    for (const auto &reply : replies) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}
