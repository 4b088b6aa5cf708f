// The speech program: reads one text aloud or renders it into a wave file for the main program.
//
//   speech <mode> [<folder> [<voice>]]
//
// <mode> exactly "speech" speaks temp.txt aloud (returns when the speaking ends, so ending the
// process stops the speech); any other mode, the main program's "wave" included, renders it into
// tempr.wav (PCM 44,100 Hz, 16-bit, stereo). temp.txt (UTF-8) is read whole and deleted; at most
// its first 3000 characters are spoken. <folder> is the main program's data folder, which holds
// both files; the main program always passes it. Without it the program's own folder is used.
// <voice>, when given, is the espeak-ng voice for the whole text; otherwise each stretch of the
// text is read in the voice of its script (English or Persian).
// The program shows no window and no message; its output channels carry nothing of use.

#include "speechprogram.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    const QString folder = args.size() > 2 ? args.at(2) : QCoreApplication::applicationDirPath();
    return SpeechProgram(folder, args.value(3)).run(mode);
}
