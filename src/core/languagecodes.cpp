#include "languagecodes.h"

#include "languagetext.h"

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

QString LanguageDisplayName(const QString &name)
{
    const QString key = QStringLiteral("languagename") + name.toLower();
    const QString shown = GetLangText(key);
    return shown.isEmpty() || shown == key ? name : shown;
}

void FillLanguageList(QComboBox *list)
{
    if (!list)
        return;
    list->clear();
    for (const QString &name : LanguageNames())
        list->addItem(LanguageDisplayName(name), name);
}

void FillLanguageList(QListWidget *list)
{
    if (!list)
        return;
    list->clear();
    for (const QString &name : LanguageNames()) {
        auto *item = new QListWidgetItem(LanguageDisplayName(name), list);
        item->setData(Qt::UserRole, name);
    }
}

QString LanguageListName(const QComboBox *list)
{
    if (!list)
        return QString();
    const QString text = list->currentText();
    const int i = list->findText(text, Qt::MatchFixedString);
    const QString name = i >= 0 ? list->itemData(i).toString() : QString();
    return name.isEmpty() ? text : name;
}

void SetLanguageListName(QComboBox *list, const QString &name)
{
    if (!list)
        return;
    const int i = list->findData(name, Qt::UserRole, Qt::MatchFixedString);
    if (i >= 0)
        list->setCurrentIndex(i);
    else if (list->isEditable())
        list->setEditText(name);
    else
        list->setCurrentIndex(-1);
}
