#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QList>

#include <functional>

// Another program's X selection (the clipboard, the primary selection), read through a connection
// of this class's own on a worker thread while the window's thread goes on painting (AsideWork):
// the user's input waits until the read is over, but Esc, taken from the X server by a grab on
// the program's windows while the read lasts, stops it. Each read ends by the deadline it is
// given, however slowly the owner hands its data over; a target's size is known before it is
// read whole (the length of the property the owner filled, or what it announces for a transfer
// in pieces), past the bound nothing more is taken, and a transfer in pieces that outgrows its
// announcement stops at the bound.
class SelectionReader
{
public:
    enum Outcome {
        NoConnection, // no connection of its own could be opened: nothing was asked
        Missing,      // no owner, or it offers none of the targets asked for
        Read,         // bytes holds the target's data
        TooLarge,     // size (at least) is past the bound; nothing more was taken
        NoAnswer,     // the owner handed nothing whole over before the deadline
        Stopped,      // the user pressed Esc, or the program began to quit
        BrokenOff,    // the owner went away during the read, or sent something other than bytes
        Refused,      // the owner refused every target asked for, or its list of targets, or sent
                      // as that list something other than targets
    };
    struct Result
    {
        Outcome outcome = NoConnection;
        QList<QByteArray> targets; // targets(): what the owner offers, the first MaxTargets of it
        QByteArray target;         // read(): the target read, or found too large
        QByteArray bytes;
        qint64 size = -1; // targets(): how many the owner offers
    };
    // More targets than any program offers: those past it are not read.
    static constexpr long MaxTargets = 1024;

    // The window that owns selection ("CLIPBOARD", "PRIMARY") now, asked of the X server alone;
    // 0 for none, or when no connection could be made.
    static unsigned long owner(const QByteArray &selection);
    // The targets the owner of selection offers.
    static Result targets(const QByteArray &selection, QDeadlineTimer deadline);
    // The first of targets that the owner gives (one it refuses is passed over), within maxBytes.
    // With give, each piece is handed to it on the worker as it comes instead of being kept (the
    // result's bytes stay empty), and the time it takes moves the deadline on; give returns false
    // to stop the read, which is then Read all the same.
    using Give = std::function<bool(QByteArrayView piece)>;
    static Result read(const QByteArray &selection, const QList<QByteArray> &targets, qint64 maxBytes,
                       QDeadlineTimer deadline, const Give &give = {});
};
