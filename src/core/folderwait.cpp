#include "folderwait.h"

#include "platform/widgets/textdirection.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int LookMs = 20;

class Window : public QWidget
{
public:
    explicit Window(const FolderWait::Texts &texts) : QWidget(nullptr, Qt::Dialog), m_texts(texts)
    {
        setObjectName(QStringLiteral("FolderWait"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(texts.title);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("Label1"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        m_label->setMinimumWidth(360);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *end = new QPushButton(texts.end, this);
        end->setObjectName(QStringLiteral("CmdEnd"));
        end->setDefault(true);
        connect(end, &QPushButton::clicked, this, &QWidget::close);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(end);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addLayout(buttons);
        end->setFocus();
    }

    void showFolder(const QString &folder)
    {
        const QString text = QString(m_texts.waiting)
                                 .replace(QLatin1String("%1"), isolatePath(QDir::toNativeSeparators(folder)));
        if (m_label->text() != text)
            m_label->setText(text);
    }
    bool ended() const { return m_ended; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        m_ended = true;
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(event);
    }

private:
    FolderWait::Texts m_texts;
    QLabel *m_label = nullptr;
    bool m_ended = false;
};
} // namespace

bool FolderWait::waitFor(const std::function<bool()> &done, const std::function<QString()> &folder,
                         const Texts &texts)
{
    if (done())
        return true;
    std::unique_ptr<Window> window;
    QElapsedTimer since;
    since.start();
    // Its own loop rather than an event loop's: one would not run at all once the application
    // was told to quit before (a start that ended in the same process).
    QTimer wake;
    wake.start(LookMs);
    while (!(window && window->ended()) && !done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!window && since.elapsed() >= ShownAfterMs) {
            window = std::make_unique<Window>(texts);
            window->showFolder(folder());
            window->show();
            window->activateWindow();
        } else if (window) {
            window->showFolder(folder());
        }
    }
    const bool ended = window && window->ended();
    if (window)
        window->hide();
    return !ended;
}
