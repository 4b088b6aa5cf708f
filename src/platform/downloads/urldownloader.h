#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The download control: asynchronous reads of addresses into memory, each under a key. Its
// events arrive on the user-interface thread.
class UrlDownloader : public QObject
{
    Q_OBJECT
public:
    explicit UrlDownloader(QObject *parent = nullptr);
    ~UrlDownloader() override;

    // Starts reading url; key defaults to url. A read still pending under the same key is
    // cancelled first (it reports nothing). Errors while starting are ignored; such a read
    // reports nothing. cacheMode is accepted for the callers' sake; nothing is cached.
    void start(const QString &url, int cacheMode = 0, const QString &key = QString());

    bool isPending(const QString &key) const;
    int pendingCount() const { return int(m_pending.size()); }
    // Cancels every pending read; none of them reports.
    void cancelAll();

    // A read that stalls this long ends as a failed read.
    static constexpr int TransferTimeoutMs = 30000;
    // A reply larger than this (announced, or as it arrives) is dropped at once and ends as a
    // failed read: well above a notice or splash picture, and a reply without end cannot fill
    // the memory.
    static constexpr qint64 MaxReplyBytes = 8 * 1024 * 1024;

Q_SIGNALS:
    // One read has ended. When bytes arrived, data holds them and str the same bytes as text;
    // a failed read (no network, an error status, a reply past MaxReplyBytes) gives both empty. The key is no
    // longer pending when this is emitted, so a handler may start another read under it.
    void Complete(const QString &url, const QString &str, const QString &key, const QByteArray &data);
    // bytesTotal is 0 or less when the server does not say; status is the HTTP status once known.
    void Progress(const QString &url, const QString &key, qint64 bytesDone, qint64 bytesTotal, int status);

private:
    void finished(QNetworkReply *reply, const QString &url, const QString &key, QByteArray data);
    // Drops a pending read that grew too large, reporting it as failed.
    void refuse(QNetworkReply *reply, const QString &url, const QString &key);

    QNetworkAccessManager *m_manager = nullptr;
    QHash<QString, QPointer<QNetworkReply>> m_pending;
};
