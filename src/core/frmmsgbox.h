#pragma once

#include <QString>

// The program's own message box. buttons: 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No, anything
// else a single OK. Returns 1 OK, 2 Cancel, 6 Yes, 7 No.
int ShowMsgBox(const QString &prompt, int buttons = 0, const QString &title = QString());
