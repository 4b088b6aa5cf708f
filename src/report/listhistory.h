#pragma once

#include <QString>

// The card list's back history: positions 1 to 99 hold the keys of the lists shown with the
// default order; position() is the list shown now (0: none recorded). The 100th list is written
// at position 1 again; going back never wraps.
class ListHistory
{
public:
    static constexpr int Slots = 99;

    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    QString key(int position) const;

    // Records the key of a new list at the next position.
    void record(const QString &key);
    // One position down (a recorded list that turned out empty); never below 0.
    void dropLast();
    // The key Back shows (two positions down, then recorded again by the showing), or nothing
    // when Back closes the window (position below 2). Moves the position down by two.
    bool stepBack(QString &key);
    void clear() { m_position = 0; }

private:
    int m_position = 0;
    QString m_keys[Slots + 2];
};
