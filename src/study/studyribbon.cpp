#include "studyribbon.h"

#include "quendal.h"
#include "studycommandhost.h"
#include "studycommands.h"

#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/languagetext.h"
#include "core/ribboncode.h"
#include "core/ribbonicons.h"
#include "core/settingsstore.h"

#include "platform/widgets/acpribbon.h"

#include <cmath>

namespace {
const QString CloseTab = QStringLiteral("Close");

struct Category
{
    const char *id;
    const char *tab;
};

constexpr Category Categories[] = {
    {"Insert", "Home"}, {"Misc", "Home"},   {"Test", "Home"}, {"Help", "Home"},
    {"Import", "Data"}, {"Export", "Data"}, {"Move", "Data"}, {"Settings", "Settings"},
};
} // namespace

const QList<StudyRibbonButton> &studyRibbonButtons()
{
    static const QList<StudyRibbonButton> buttons{
        {QStringLiteral("Add"), QStringLiteral("Insert"), QStringLiteral("Add"), false,
         QStringLiteral("Add new flashcard")},
        {QStringLiteral("List"), QStringLiteral("Misc"), QStringLiteral("List"), true,
         QStringLiteral("List")},
        {QStringLiteral("Accent"), QStringLiteral("Misc"), QStringLiteral("Accent"), true,
         QStringLiteral("Change pronontiation")},
        {QStringLiteral("Print"), QStringLiteral("Misc"), QStringLiteral("Print"), false,
         QStringLiteral("Print flashcards.")},
        {QStringLiteral("Player"), QStringLiteral("Misc"), QStringLiteral("Movie Player"), false,
         QStringLiteral("Watch movie")},
        {QStringLiteral("Help"), QStringLiteral("Help"), QStringLiteral("Help"), true,
         QStringLiteral("Help")},
        {QStringLiteral("Report"), QStringLiteral("Misc"), QStringLiteral("Report"), false,
         QStringLiteral("Report and FlashCard Settings.")},
        {QStringLiteral("Excel"), QStringLiteral("Import"), QStringLiteral("Excel"), false,
         QStringLiteral("Insert data from excel.\n(Copied to clipboard)")},
        {QStringLiteral("Import QDP"), QStringLiteral("Import"), QStringLiteral("File"), false,
         QStringLiteral("Insert data from QDP file.")},
        {QStringLiteral("Export Qdp"), QStringLiteral("Export"), QStringLiteral("Qdp"), false,
         QStringLiteral("Export all flashcards as Morvik Quendal flashcard set (qdp2 file)")},
        {QStringLiteral("Export JAR"), QStringLiteral("Export"), QStringLiteral("Mobile"), false,
         QStringLiteral("Make Java file to install in mobile phone (jar file)")},
        {QStringLiteral("Export QDT"), QStringLiteral("Export"), QStringLiteral("Backup"), false,
         QStringLiteral("Export backup file to move flashcards with boxnumbers to another computer.")},
        {QStringLiteral("Export MP3"), QStringLiteral("Export"), QStringLiteral("MP3&&Text"), false,
         QStringLiteral("Export text and mp3 files to review flashcards on other devices like Ipad.")},
        {QStringLiteral("Move"), QStringLiteral("Move"), QStringLiteral("Move"), false,
         QStringLiteral("Move this flashcard or all flashcards to other flashcardset.")},
        {QStringLiteral("Settings"), QStringLiteral("Settings"), QStringLiteral("Settings"), false,
         QStringLiteral("Settings")},
        {QStringLiteral("Movies Folder"), QStringLiteral("Settings"), QStringLiteral("Movies Folder"), false,
         QStringLiteral("Select a directory to search for srt files and find words in its.")},
        {QStringLiteral("Fonts"), QStringLiteral("Settings"), QStringLiteral("Fonts"), false, QString()},
        {QStringLiteral("Theme"), QStringLiteral("Settings"), QStringLiteral("Theme"), false,
         QStringLiteral("Select theme.")},
        {QStringLiteral("Position"), QStringLiteral("Settings"), QStringLiteral("Position"), true,
         QStringLiteral("Change FlashCards view")},
        {QStringLiteral("Test Mode"), QStringLiteral("Test"), QStringLiteral("Test Mode"), true,
         QStringLiteral("Change first side")},
        {QStringLiteral("Group"), QStringLiteral("Test"), QStringLiteral("Group"), false,
         QStringLiteral("Show groups.")},
        {QStringLiteral("Label"), QStringLiteral("Test"), QStringLiteral("Set Tag"), false,
         QStringLiteral("Test flashcards with a tag.")},
    };
    return buttons;
}

QStringList studyRibbonCommands()
{
    QStringList ids;
    for (const StudyRibbonButton &b : studyRibbonButtons())
        ids.append(b.id);
    return ids;
}

void buildStudyRibbon(ACPRibbon *ribbon)
{
    installRibbonCode();
    setStudyTheme(ribbon, QString::number(appState().Theme));
    ribbon->setImageList(&ribbonImageList());
    ribbon->setButtonCenter(false);

    ribbon->AddTab(CloseTab, QStringLiteral("^"));
    ribbon->setTabName(CloseTab, GetLangText(QStringLiteral("ribboncollapse"))); // drawn as a chevron
    ribbon->AddTab(QStringLiteral("Home"), GetLangText(QStringLiteral("%118%")));
    ribbon->AddTab(QStringLiteral("Data"), GetLangText(QStringLiteral("%70%")));
    ribbon->AddTab(QStringLiteral("Settings"), GetLangText(QStringLiteral("%168%")));
    for (const Category &c : Categories)
        ribbon->AddCat(QLatin1String(c.id), QLatin1String(c.tab), QLatin1String(c.id), false);
    for (const StudyRibbonButton &b : studyRibbonButtons())
        ribbon->AddButton(b.id, b.category, b.caption, QString(), b.more, b.toolTip);

    // The collapse tab: the ribbon opens itself on any other tab after raising TabClick.
    QObject::connect(ribbon, &ACPRibbon::TabClick, ribbon, [ribbon](const QString &id, const QString &) {
        if (id == CloseTab)
            ribbon->setExpanded(false);
    });

    // Text dropped onto the ribbon becomes side A of a new card; the main window stays as it is.
    QObject::connect(ribbon, &ACPRibbon::TextDropped, ribbon, [](const QString &text) {
        if (text.isEmpty() || !coreHooks().showAddCard)
            return;
        AddCardOpening opening;
        opening.sideA = text;
        coreHooks().showAddCard(opening);
    });

    ribbon->Refresh();
    ribbon->setExpanded(false);
    ribbon->SetLang();
    StudyCommands::markUnavailable(ribbon);

    // The study view's commands and menus are made with its ribbon, so that its menus take their
    // texts and its drop targets work from the start; the theme applied above repaints the view's
    // card views and bars as well.
    if (auto *view = qobject_cast<Quendal *>(ribbon->parentWidget()))
        studyCommandsOf(*view).host().repaintBackColor();
}

void setStudyTheme(ACPRibbon *ribbon, const QString &value)
{
    // The number the text begins with, as the setting is typed; anything else is 0.
    const QString text = value.trimmed();
    bool ok = false;
    int theme = text.toInt(&ok);
    if (!ok) {
        const double d = text.toDouble(&ok);
        theme = ok && std::abs(d) < 1e9 ? int(std::lround(d)) : 0;
    }
    // The user's value is kept as given; the ribbon takes 0 for one it has no colours for, and
    // that is what the user's row keeps.
    appState().SetTheme(theme);
    ribbon->setTheme(theme);
    SetUserSetting(QStringLiteral("theme"), ribbon->Theme());
    ribbon->Refresh();
}

void changeStudyTheme(ACPRibbon *ribbon)
{
    const int next = (appState().Theme + 1) % 3;
    setStudyTheme(ribbon, QString::number(next));
    appState().SetTheme(next);
}
