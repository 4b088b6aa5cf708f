#include "setchoice.h"

#include "core/database.h"

#include <QComboBox>
#include <QSqlQuery>

void SetChoice::addUser(int id, const QString &name)
{
    m_userIds.append(id);
    m_users->addItem(name);
}

void SetChoice::fillSets()
{
    m_sets->clear();
    m_setIds.clear();
    const int user = userId();
    if (user == 0)
        return;
    Database::OpenDB();
    QSqlQuery q = Database::query(QStringLiteral("SELECT id, libraryname FROM libraries WHERE userid=? ORDER BY id"),
                                  {user});
    while (q.next()) {
        m_setIds.append(q.value(0).toInt());
        m_sets->addItem(q.value(1).toString());
    }
    if (!m_setIds.isEmpty())
        m_sets->setCurrentIndex(0);
}

bool SetChoice::choose(int userId, int setId)
{
    const int u = int(m_userIds.indexOf(userId));
    if (u < 0)
        return false;
    m_users->setCurrentIndex(u);
    fillSets();
    const int s = int(m_setIds.indexOf(setId));
    m_sets->setCurrentIndex(s);
    return s >= 0;
}

int SetChoice::userId() const
{
    const int i = m_users->currentIndex();
    return i >= 0 && i < m_userIds.size() ? m_userIds.at(i) : 0;
}

int SetChoice::setId() const
{
    const int i = m_sets->currentIndex();
    return i >= 0 && i < m_setIds.size() ? m_setIds.at(i) : 0;
}
