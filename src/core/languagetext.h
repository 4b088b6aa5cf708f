#pragma once

#include <QList>
#include <QString>

class QWidget;

// The interface texts of the chosen language, addressed by keys such as "%109%".
class LanguageText
{
public:
    // The text of a key; "??" for a missing key, and a text that is no key yields itself.
    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &text);
    int Count() const { return int(m_keys.size()); }
    void clear();

private:
    QList<QString> m_keys; // lower case
    QList<QString> m_texts;
};

// The text of a key in the loaded table.
QString GetLangText(const QString &key);

// With no window: fills the text table from the "prompt" rows of the language file. With a
// window: sets the captions and tooltips of its controls from the rows of windowName.
void ApplyLanguage(QWidget *window, const QString &windowName);
