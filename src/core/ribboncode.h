#pragma once

// Hands the ribbon kit the program's own code: button pictures by id (GetRibbonIcon), texts in
// the interface language (the "acpribbon" rows; right to left for Persian and Arabic), and the
// colour themes (ApplyRibbonTheme). Safe to call more than once.
void installRibbonCode();
