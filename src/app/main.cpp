#include "app/wiring.h"
#include "core/frmflash.h"
#include "platform/clipboard/clipboardhandover.h"
#include "platform/widgets/foreigndatagate.h"
#include "platform/widgets/numberboxes.h"
#include "platform/widgets/toolkitlanguage.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Before the toolkit ends, whatever way the program ends: it would wait on the desktop's
    // clipboard manager.
    struct HandOverClipboard
    {
        ~HandOverClipboard() { ClipboardHandover::atProgramEnd(); }
    } handOverClipboard;
    QApplication::setApplicationName(QStringLiteral("Morvik Quendal"));
    QApplication::setOrganizationName(QStringLiteral("morvik"));
    KeepJoinedWordsWhole();
    FollowWidgetDirectionInPopups();
    ForeignDataGate::install();
    NumberBoxes::install();
    wireProgram();
    followEndSignals();

    FrmFlash splash(QApplication::arguments().mid(1));
    const FrmFlash::Outcome outcome = splash.load();
    if (outcome == FrmFlash::Outcome::Ended)
        return 0;
    if (outcome == FrmFlash::Outcome::Waiting) {
        splash.show();
    } else {
        // A film or the repair window took over; without either there is nothing to show.
        bool shown = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown = shown || w->isVisible();
        if (!shown)
            return 0;
    }
    return app.exec();
}
