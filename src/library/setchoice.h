#pragma once

#include <QList>
#include <QString>

class QComboBox;

// The user and set lists of the windows that pick a set of any user: two combo boxes with the
// ids of their items beside them.
class SetChoice
{
public:
    SetChoice() = default;
    SetChoice(QComboBox *users, QComboBox *sets) : m_users(users), m_sets(sets) {}

    void addUser(int id, const QString &name);
    // The sets of the chosen user, by id, the first one chosen.
    void fillSets();
    // Chooses the user and then the set; false when either is not in the lists.
    bool choose(int userId, int setId);

    int userId() const; // 0 when none is chosen
    int setId() const;
    const QList<int> &userIds() const { return m_userIds; }
    const QList<int> &setIds() const { return m_setIds; }

private:
    QComboBox *m_users = nullptr;
    QComboBox *m_sets = nullptr;
    QList<int> m_userIds; // parallel to the users' box
    QList<int> m_setIds;  // parallel to the sets' box
};
