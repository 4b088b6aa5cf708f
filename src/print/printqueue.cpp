#include "printqueue.h"

#include "core/languagetext.h"

#include <QPrinter>

#include <cups/cups.h>

namespace {
PrintQueue::Answerer &answerer()
{
    static PrintQueue::Answerer a;
    return a;
}

// The queue's state as the print system reports it; nothing when it does not know the printer.
struct QueueState
{
    bool known = false;
    bool accepting = true;
    bool stopped = false;
    QString message;
};

// The words the printer's keeper left on its state (why it is stopped or takes no jobs).
QString stateMessage(const char *printerUri)
{
    if (!printerUri || !*printerUri)
        return {};
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString text;
    if (response) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            text = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
        ippDelete(response);
    }
    return text;
}

QueueState queueState(const QString &printerName)
{
    // A name may carry a local instance after "/"; the queue is the part before it.
    const QByteArray name = printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray instance = printerName.section(QLatin1Char('/'), 1).toLocal8Bit();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    QueueState state;
    if (!dest)
        return state;
    auto option = [dest](const char *key) {
        return QString::fromUtf8(cupsGetOption(key, dest->num_options, dest->options));
    };
    state.known = true;
    state.accepting = option("printer-is-accepting-jobs") != QLatin1String("false");
    state.stopped = option("printer-state").toInt() == IPP_PSTATE_STOPPED;
    if (state.stopped || !state.accepting)
        state.message =
            stateMessage(cupsGetOption("printer-uri-supported", dest->num_options, dest->options));
    cupsFreeDests(1, dest);
    return state;
}

bool asksPrintSystem(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}
} // namespace

void PrintQueue::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

PrintQueue::Answer PrintQueue::beforeJob(const QPrinter &printer)
{
    if (answerer())
        return answerer()(printer.printerName(), true);
    if (!asksPrintSystem(printer))
        return {};
    // This request also leaves a fresh answer on the thread, so that afterJob reads the job's and
    // not one of an earlier request.
    const QueueState state = queueState(printer.printerName());
    if (state.known && !state.accepting) {
        QString reason = GetLangText(QStringLiteral("printnotaccepting"));
        if (!state.message.isEmpty())
            reason += QLatin1Char('\n') + state.message;
        return {Refused, reason};
    }
    return {};
}

PrintQueue::Answer PrintQueue::afterJob(const QPrinter &printer)
{
    if (answerer())
        return answerer()(printer.printerName(), false);
    if (!asksPrintSystem(printer))
        return {};
    // The toolkit hands the job over on this thread and keeps the answer to itself; the library
    // keeps the last answer of each thread. Read it before any request of ours replaces it.
    const ipp_status_t status = cupsLastError();
    if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE)
        return {Refused, QString::fromUtf8(cupsLastErrorString())};
    // A stopped printer keeps the jobs it takes in its queue: nothing has printed yet.
    const QueueState state = queueState(printer.printerName());
    if (state.stopped)
        return {Waiting, state.message};
    return {};
}
