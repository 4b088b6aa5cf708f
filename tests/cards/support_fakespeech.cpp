#include "support_fakespeech.h"

#include <QFile>

FakeSpeechProgram::FakeSpeechProgram()
{
    const QString dir = m_dir.path();
    QFile script(path());
    if (script.open(QIODevice::WriteOnly)) {
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "log='%1'\n"
                                    "printf '%s|%s|%s\\n' \"$1\" \"$2\" \"$$\" >> \"$log/calls.log\"\n"
                                    "if [ -f \"$2/temp.txt\" ]; then cat \"$2/temp.txt\" >> "
                                    "\"$log/texts.log\"; rm -f \"$2/temp.txt\"; fi\n"
                                    "if [ \"$1\" = speech ] || [ -f \"$log/hang\" ]; then exec sleep 30; fi\n"
                                    ": > \"$2/tempr.wav\"\n")
                         .arg(dir)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QString FakeSpeechProgram::path() const
{
    return m_dir.filePath(QStringLiteral("speech"));
}

void FakeSpeechProgram::setHang(bool hang)
{
    const QString marker = m_dir.filePath(QStringLiteral("hang"));
    if (hang) {
        QFile f(marker);
        f.open(QIODevice::WriteOnly);
    } else {
        QFile::remove(marker);
    }
}

QList<FakeSpeechProgram::Call> FakeSpeechProgram::calls() const
{
    QList<Call> list;
    QFile f(m_dir.filePath(QStringLiteral("calls.log")));
    if (!f.open(QIODevice::ReadOnly))
        return list;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() == 3)
            list.append({parts[0], parts[1], parts[2].toLongLong()});
    }
    return list;
}

QString FakeSpeechProgram::texts() const
{
    QFile f(m_dir.filePath(QStringLiteral("texts.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
