#pragma once

#include <QStringList>
#include <QTemporaryDir>

// A stand-in for the speech program: a small script that logs each start (mode, data folder and
// its process id) and the temp.txt it takes, then stays alive in speech mode (as long speech
// would) and leaves an empty tempr.wav in wave mode, unless told to hang.
class FakeSpeechProgram
{
public:
    FakeSpeechProgram();

    QString path() const;
    void setHang(bool hang); // wave mode then never ends by itself

    struct Call
    {
        QString mode;
        QString folder;
        qint64 pid = 0;
    };
    QList<Call> calls() const;
    QString texts() const; // every temp.txt taken, one after another

private:
    QTemporaryDir m_dir;
};
