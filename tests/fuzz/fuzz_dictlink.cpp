// A message from the dictionary program as it comes: the input is written on a connection to the
// program's link and the connection is closed; the cards it asks for are taken by a stand-in.

#include "fuzzsupport.h"

#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/dictionarylink.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QWidget>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    static QWidget *window = [] {
        // A card is asked for only by a user with a set open.
        if (Fuzz::dataFolder().isEmpty())
            return static_cast<QWidget *>(nullptr);
        appState().SetUserId(1);
        appState().SetLibraryId(1);
        auto *w = new QWidget;
        w->setWindowTitle(QStringLiteral("quendal-fuzz-link-%1").arg(QCoreApplication::applicationPid()));
        return HookWindow(w) ? w : nullptr;
    }();
    if (!window)
        return 0;
    Fuzz::answerQuestions();
    coreHooks().addCardFromLink = [](const QString &a, const QString &b) {
        if (a.size() + b.size() > qsizetype(LinkMaxPayload))
            std::abort();
    };

    QLocalSocket socket;
    socket.connectToServer(window->windowTitle());
    if (!socket.waitForConnected(1000))
        return 0;
    socket.write(reinterpret_cast<const char *>(data), qint64(size));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
    }
    // The link reads what came and answers a whole message; a message cut short waits for more,
    // and is dropped when the connection closes.
    for (int round = 0; round < 4 && socket.bytesAvailable() == 0; ++round) {
        QCoreApplication::processEvents();
        socket.waitForReadyRead(0);
    }
    socket.abort();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
