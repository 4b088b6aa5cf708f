#include "registry.h"

#include <QSettings>

QVariant ReadRegistryValue(RegistryRoot root, const QString &key, const QString &valueName,
                           const QVariant &defaultValue)
{
    QSettings ini(QSettings::IniFormat,
                  root == RegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope,
                  QStringLiteral("morvik"), QStringLiteral("quendal"));
    QString path = key;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ini.value(path + QLatin1Char('/') + valueName, defaultValue);
}
