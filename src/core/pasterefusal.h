#pragma once

#include "platform/clipboard/pasteddata.h"

#include <QString>

// What the program says of a paste it refused, in the interface language: what was offered and
// the bound it passed.
QString PasteRefusalText(const PastedData::Refusal &refusal);

// Makes every refused paste said in a message box read as an alert, and a paste that waits for
// another program shown to be under way while it waits; done with the interface language's texts.
void TellRefusedPastes();
