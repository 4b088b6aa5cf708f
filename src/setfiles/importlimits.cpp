#include "importlimits.h"

#include <QLocale>

ImportLimits &ImportLimits::active()
{
    static ImportLimits limits;
    return limits;
}

QString ImportLimits::sizeText(qint64 bytes)
{
    // Round limits read without a fraction; others with one.
    qint64 unit = 1;
    while (unit < (qint64(1) << 40) && bytes >= unit * 1024)
        unit *= 1024;
    const int precision = bytes % unit == 0 ? 0 : 1;
    return QLocale::c().formattedDataSize(bytes, precision, QLocale::DataSizeTraditionalFormat);
}
