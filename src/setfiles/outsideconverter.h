#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The outside converter: a separate program, not shipped with this one, that turns another
// program's card file into a set file. It is started with the input's full path as its only
// argument and is expected to leave the set file beside the input, named like it with the
// extension replaced by "qdp2" (or "qdp"), in any capitals. Its path and time-out are settings.
class OutsideConverter
{
public:
    static constexpr const char *PathSetting = "converterpath";
    static constexpr const char *TimeoutSetting = "convertertimeout"; // seconds

    enum class Outcome {
        Converted,
        NotConfigured,
        NotStarted,
        TimedOut,
        Cancelled,
        TooLarge,       // its set file grew past the limit while it ran: it was stopped
        OutputTooLarge, // it ended with a set file past the limit, which was removed
        Failed,
        NoOutput
    };
    struct Result
    {
        Outcome outcome = Outcome::NotConfigured;
        QString setFile; // the set file it wrote, when Converted
    };

    // The converter's program, a relative path taken from the data folder; "" when not set.
    static QString program();
    static int timeoutSeconds();

    // Runs the converter on input, keeping the windows painted. The run, and every process the
    // converter starts, ends when the converter ends, when the time-out passes, when cancelled()
    // (asked every 50 ms) says so, when its set file grows past the largest set file read, and
    // when this program ends. Only a set file it wrote during this run counts: one left by an
    // earlier run is not taken for its work; one this run left unfinished, or too large to be
    // read, is removed.
    static Result convert(const QString &input, const std::function<bool()> &cancelled = {});

    // The set file names the converter may leave for an input: the path up to its last "."
    // followed by "qdp2", then by "qdp". None when the file name has no ".".
    static QStringList outputNames(const QString &input);

    // What went wrong, for an outcome other than Converted; message() adds the files' names
    // (one a line).
    static QString reason(Outcome outcome);
    static QString message(Outcome outcome, const QStringList &fileNames);
};
