#include "printoptions.h"

double PrintOptions::readScale(const QString &text)
{
    bool ok = false;
    const double s = text.trimmed().toDouble(&ok);
    if (!ok || s <= 0 || s - 100 >= 50)
        return 100;
    return s;
}

int PrintOptions::readNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}
