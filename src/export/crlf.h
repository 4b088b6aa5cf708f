#pragma once

#include <QString>

// The line end of the phone's files and of the audio list.
inline const QString CrLf = QStringLiteral("\r\n");
