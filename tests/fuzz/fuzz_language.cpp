// An interface-language file as the program takes it from the data folder: the prompts, a
// window's captions and tooltips, and the ribbon's.

#include "fuzzsupport.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "platform/widgets/acpribbon.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QString folder = Fuzz::dataFolder();
    if (folder.isEmpty())
        return 0;
    const QString languages = folder + QStringLiteral("settings/languages");
    QDir().mkpath(languages);
    // Fields in the plain form are the texts themselves, written as the files hold them.
    if (!Fuzz::writeFile(languages, QStringLiteral("xx.dat"),
                         Fuzz::codedFile(Fuzz::bytes(data, size), 0, true)))
        return 0;
    appState().setLanguageMember(QStringLiteral("xx"));
    appState().languageText.clear();

    ApplyLanguage(nullptr, QStringLiteral("prompt"));
    GetLangText(QStringLiteral("%1%"));

    // The windows are made once: making them costs more than reading the file.
    static QWidget *window = [] {
        auto *w = new QWidget;
        const auto named = [](QObject *o, const char *name) { o->setObjectName(QLatin1String(name)); };
        named(new QPushButton(w), "CmdOK");
        named(new QLabel(w), "Label1");
        auto *frame = new QGroupBox(w);
        named(frame, "Frame1");
        named(new QCheckBox(frame), "ChkA");
        for (int i = 0; i < 3; ++i)
            named(new QPushButton(w), "CmdBox");
        auto *menu = new QMenu(w);
        named(menu, "MnuFile");
        named(menu->addAction(QStringLiteral("Open")), "MnuOpen");
        return w;
    }();
    ApplyLanguage(window, QStringLiteral("FrmTest"));
    static QWidget *host = [] {
        auto *w = new QWidget;
        new ACPRibbon(w);
        return w;
    }();
    ApplyLanguage(host, QStringLiteral("ACPRibbon"));
    return 0;
}
