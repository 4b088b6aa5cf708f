#pragma once

#include "core/languagetext.h"

// The interface text of a key, or the window's design text while the loaded table lacks the key.
inline QString designText(const QString &key, const QString &design)
{
    const QString text = GetLangText(key);
    return text.isEmpty() || text == QLatin1String("??") ? design : text;
}
