#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTimer;
class RichTextBox;

// Starts the online translation of a text and shows the translation window with it. from and to
// are language names or codes, empty for the user's settings (then "auto" and "fa"); scheme is
// "http" or "https" and applies when the service's address names none.
void TranslateText(const QString &text, const QString &from, const QString &to, const QString &scheme);

// "Google Translate": the source text beside its translation, one always-on-top window per
// program. The translation service's address is the global value ServiceKey.
class FrmTranslate : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *ServiceKey = "translateurl";
    static constexpr const char *DefaultService = "translate.google.com";
    static constexpr int MaxText = 2000;
    // A reply is bounded in time, from the request to its last byte, and in size: a page of the
    // service with a translation of MaxText characters is well under a tenth of MaxReplyBytes.
    static constexpr int RequestTimeoutMs = 20000;
    static constexpr qint64 MaxReplyBytes = 2 * 1024 * 1024;
    // Redirects are followed on the service's own host only, and this many at most.
    static constexpr int MaxRedirects = 5;
    // The bounds in force; tests make them small.
    static int timeoutMs;
    static qint64 maxReplyBytes;

    // The open window, made (and its load step run) when there is none.
    static FrmTranslate *instance();
    static FrmTranslate *openWindow(); // nullptr when none is open

    // The language code of a name or code: a known code of any length (and any two letters)
    // unchanged, a listed name as its code, anything else "en".
    static QString languageCode(const QString &value);
    // The request address for text between two codes.
    static QString requestUrl(const QString &text, const QString &fromCode, const QString &toCode,
                              const QString &scheme);
    // The translation a reply page holds, nullopt when it holds none.
    static std::optional<QString> parseReply(const QByteArray &page);

    explicit FrmTranslate(QWidget *parent = nullptr);
    ~FrmTranslate() override;

    // Sends the request for text, dropping any pending one, and shows the text as the source.
    void request(const QString &text, const QString &fromCode, const QString &toCode, const QString &scheme);

    void CmdTranslate_Click();
    void CmdPlay_Click();
    void CmdReplace_Click();
    void CmdReplaceLang_Click();

    RichTextBox *RTB1 = nullptr;
    RichTextBox *RTB2 = nullptr;
    QWidget *Picture1 = nullptr;
    QComboBox *CmbFrom = nullptr;
    QComboBox *CmbTo = nullptr;
    QPushButton *CmdReplaceLang = nullptr;
    QPushButton *CmdPlay = nullptr;
    QPushButton *CmdReplace = nullptr;
    QCheckBox *Ch1Https = nullptr;
    QPushButton *CmdTranslate = nullptr;
    QPushButton *CmdOK = nullptr;
    // Why the last request brought no translation; hidden when there is nothing to say.
    QLabel *LblStatus = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void replyFinished(QNetworkReply *reply);
    // Ends the pending request unheard, and says why when message is given.
    void stop(const QString &message = QString());
    void fail(const QString &message);
    void showStatus(const QString &message);
    void layOut();

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_pending;
    QByteArray m_reply;
    QTimer *m_deadline = nullptr;
};
