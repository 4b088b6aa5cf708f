#include "languagecodes.h"

#include <QComboBox>
#include <QListWidget>

namespace {
struct LanguageRow
{
    const char *name;
    const char *code;
};

// The list order; the names keep their mixed forms as the settings store them.
constexpr LanguageRow Languages[] = {
    {"detect", "auto"},  {"Urdu", "ur"},    {"Persian", "fa"},    {"Arabic", "ar"},   {"Hindi", "hi"},
    {"bulgarsk", "bg"},  {"danish", "da"},  {"English", "en"},    {"finsk", "fi"},    {"french", "fr"},
    {"greek", "el"},     {"dutch", "nl"},   {"italian", "it"},    {"japansk", "ja"},  {"kinisisk", "zh-cn"},
    {"norwegian", "no"}, {"polish", "pl"},  {"portuguese", "pt"}, {"romanian", "ro"}, {"russian", "ru"},
    {"spanish", "es"},   {"swedish", "sv"}, {"czech", "cs"},      {"german", "de"},   {"none", "auto"},
};

// Names the service knows that the list does not show.
constexpr LanguageRow Unlisted[] = {{"koreansk", "ko"}, {"auto", "auto"}};
} // namespace

QStringList LanguageNames()
{
    QStringList names;
    for (const LanguageRow &row : Languages)
        names.append(QLatin1String(row.name));
    return names;
}

QString GetLanguageCode(const QString &name)
{
    const QString lower = name.toLower();
    for (const LanguageRow &row : Languages) {
        if (lower == QLatin1String(row.name).toString().toLower())
            return QLatin1String(row.code);
    }
    for (const LanguageRow &row : Unlisted) {
        if (lower == QLatin1String(row.name))
            return QLatin1String(row.code);
    }
    return QStringLiteral("en");
}

QString GetLanguageName(const QString &code)
{
    for (const LanguageRow &row : Languages) {
        if (code.compare(QLatin1String(row.code), Qt::CaseInsensitive) == 0)
            return QLatin1String(row.name);
    }
    return code;
}

void FillLanguageList(QComboBox *list)
{
    if (!list)
        return;
    list->clear();
    list->addItems(LanguageNames());
}

void FillLanguageList(QListWidget *list)
{
    if (!list)
        return;
    list->clear();
    list->addItems(LanguageNames());
}
