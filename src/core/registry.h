#pragma once

#include <QString>
#include <QVariant>

// Values that other installations leave for the program (the previous version's folder) are read
// from an INI file: the machine-wide one for HKEY_LOCAL_MACHINE, the user's for HKEY_CURRENT_USER.
enum class RegistryRoot { LocalMachine, CurrentUser };

QVariant ReadRegistryValue(RegistryRoot root, const QString &key, const QString &valueName,
                           const QVariant &defaultValue = QVariant());
