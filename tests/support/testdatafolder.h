#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh data folder with a new database for one test; the program's state points at it and is
// reset when the folder goes.
class TestDataFolder
{
public:
    TestDataFolder();
    ~TestDataFolder();

    bool isValid() const { return m_dir.isValid() && m_open; }
    QString path() const; // ends with "/"
    // Adds a user and a set owned by it, and makes both current.
    int addUserAndSet(const QString &userName = QStringLiteral("tester"),
                      const QString &setName = QStringLiteral("Words"));

private:
    QTemporaryDir m_dir;
    bool m_open = false;
};
