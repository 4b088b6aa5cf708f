#include "ribbonicons.h"

#include "appstate.h"
#include "platform/widgets/imagelist.h"

#include <QDir>
#include <QHash>

namespace {
const QHash<QString, int> &normalPictures()
{
    static const QHash<QString, int> table{
        {QStringLiteral("Font Bold"), 1},       {QStringLiteral("Font Color"), 2},
        {QStringLiteral("Right Align"), 3},     {QStringLiteral("Left Align"), 4},
        {QStringLiteral("Center Align"), 5},    {QStringLiteral("Font Underline"), 6},
        {QStringLiteral("Image"), 7},           {QStringLiteral("Font Italic"), 8},
        {QStringLiteral("Font Name"), 10},      {QStringLiteral("Font Size"), 11},
        {QStringLiteral("Settings"), 22},       {QStringLiteral("Search"), 25},
        {QStringLiteral("Move"), 29},           {QStringLiteral("Save"), 30},
        {QStringLiteral("Add"), 31},            {QStringLiteral("Formula"), 33},
        {QStringLiteral("Help"), 36},           {QStringLiteral("Excel"), 37},
        {QStringLiteral("Mobile Update"), 38},  {QStringLiteral("Backup Update"), 39},
        {QStringLiteral("Import QDP"), 39},     {QStringLiteral("Don't Know List"), 40},
        {QStringLiteral("All List"), 41},       {QStringLiteral("Today Asked"), 42},
        {QStringLiteral("List"), 42},           {QStringLiteral("Export QDT"), 43},
        {QStringLiteral("Export Qdp"), 44},     {QStringLiteral("Export JAR"), 45},
        {QStringLiteral("Report"), 46},         {QStringLiteral("Movies Folder"), 47},
        {QStringLiteral("Fonts"), 48},          {QStringLiteral("Link"), 49},
        {QStringLiteral("Theme"), 51},          {QStringLiteral("Back"), 58},
        {QStringLiteral("Font RTL"), 59},       {QStringLiteral("Font LTR"), 60},
        {QStringLiteral("Position"), 61},       {QStringLiteral("Print"), 62},
        {QStringLiteral("Export MP3"), 63},     {QStringLiteral("Test Mode"), 64},
        {QStringLiteral("Group"), 65},          {QStringLiteral("Label"), 66},
        {QStringLiteral("Player"), 70},
    };
    return table;
}

const QHash<QString, int> &pressedPictures()
{
    static const QHash<QString, int> table{
        {QStringLiteral("Font Bold"), 52},   {QStringLiteral("Center Align"), 53},
        {QStringLiteral("Left Align"), 54},  {QStringLiteral("Font Italic"), 55},
        {QStringLiteral("Right Align"), 56}, {QStringLiteral("Font Underline"), 57},
    };
    return table;
}

constexpr int OtherPicture = 20;
constexpr int IconSize = 32;
} // namespace

int GetRibbonIcon(const QString &buttonId, int state)
{
    if (state == 0) {
        if (buttonId == QLatin1String("Accent"))
            return appState().Lang == 1 ? 34 : 35;
        return normalPictures().value(buttonId, OtherPicture);
    }
    if (state == 1)
        return pressedPictures().value(buttonId, OtherPicture);
    return 0;
}

// Outside any namespace, as the resource initialiser must be.
static void initRibbonIconResources()
{
    Q_INIT_RESOURCE(ribbonicons);
}

const ImageList &ribbonImageList()
{
    static const ImageList list = [] {
        initRibbonIconResources();
        ImageList l;
        const QDir dir(QStringLiteral(":/ribbon"));
        for (const QString &name : dir.entryList({QStringLiteral("I*.svg")}, QDir::Files))
            l.addSvg(name.chopped(4), dir.filePath(name), IconSize);
        return l;
    }();
    return list;
}
