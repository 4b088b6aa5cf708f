#pragma once

// The settings of the logged-in user, read from the per-user store at each login.
class UserSettings
{
public:
    // Puts every per-user setting of the program state back to its value at program start, so
    // that nothing of an earlier user's settings carries over to the next login.
    static void resetToStart();
    // Reads the current user's stored settings into the program state. Each recognised value is
    // set through its setter, which writes it back under the setter's own name.
    static void load();
};
