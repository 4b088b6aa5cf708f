#include "languagetext.h"

#include "appstate.h"

QString LanguageText::value(const QString &key) const
{
    const QString lower = key.toLower();
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i) == lower)
            return m_texts.at(i);
    }
    return key.contains(QLatin1Char('%')) ? QStringLiteral("??") : key;
}

void LanguageText::setValue(const QString &key, const QString &text)
{
    const QString lower = key.toLower();
    const qsizetype i = m_keys.indexOf(lower);
    if (i >= 0) {
        m_texts[i] = text;
        return;
    }
    m_keys.append(lower);
    m_texts.append(text);
}

void LanguageText::clear()
{
    m_keys.clear();
    m_texts.clear();
}

QString GetLangText(const QString &key)
{
    return appState().languageText.value(key);
}

void ApplyLanguage(QWidget *window, const QString &windowName)
{
    Q_UNUSED(window);
    Q_UNUSED(windowName);
}
