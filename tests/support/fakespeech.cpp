#include "fakespeech.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace {
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QByteArray toneWave(int milliseconds, int sampleRate, int channels)
{
    const qint64 frames = qint64(sampleRate) * milliseconds / 1000;
    QByteArray data;
    for (qint64 i = 0; i < frames; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440.0 * double(i) / sampleRate));
        for (int c = 0; c < channels; ++c) {
            char b[2];
            qToLittleEndian<qint16>(v, b);
            data.append(b, 2);
        }
    }
    QByteArray w("RIFF");
    char n[4];
    qToLittleEndian<quint32>(quint32(36 + data.size()), n);
    w.append(n, 4).append("WAVEfmt ");
    qToLittleEndian<quint32>(16, n);
    w.append(n, 4);
    char f[16];
    qToLittleEndian<quint16>(1, f);
    qToLittleEndian<quint16>(quint16(channels), f + 2);
    qToLittleEndian<quint32>(quint32(sampleRate), f + 4);
    qToLittleEndian<quint32>(quint32(sampleRate * channels * 2), f + 8);
    qToLittleEndian<quint16>(quint16(channels * 2), f + 12);
    qToLittleEndian<quint16>(16, f + 14);
    w.append(f, 16).append("data");
    qToLittleEndian<quint32>(quint32(data.size()), n);
    w.append(n, 4).append(data);
    return w;
}

FakeWaveSpeech::FakeWaveSpeech()
{
    writeBytes(m_dir.filePath(QStringLiteral("tone.wav")), toneWave(300));
    QFile script(path());
    if (script.open(QIODevice::WriteOnly)) {
        script.write(
            QStringLiteral("#!/bin/sh\n"
                           "log='%1'\n"
                           "echo run >> \"$log/starts.log\"\n"
                           "if [ -f \"$2/temp.txt\" ]; then cat \"$2/temp.txt\" >> \"$log/texts.log\"; fi\n"
                           "[ -f \"$log/fail\" ] && exit 0\n"
                           "n=0; [ -f \"$log/slow\" ] && n=$(cat \"$log/slow\")\n"
                           "while [ \"$n\" -gt 0 ]; do sleep 0.1; n=$((n-1)); done\n"
                           "cp \"$log/tone.wav\" \"$2/tempr.wav\"\n")
                .arg(m_dir.path())
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QString FakeWaveSpeech::path() const
{
    return m_dir.filePath(QStringLiteral("speech"));
}

void FakeWaveSpeech::setFailing(bool failing)
{
    const QString marker = m_dir.filePath(QStringLiteral("fail"));
    if (failing)
        writeBytes(marker, "1");
    else
        QFile::remove(marker);
}

void FakeWaveSpeech::setRenderTime(int tenths)
{
    const QString marker = m_dir.filePath(QStringLiteral("slow"));
    if (tenths > 0)
        writeBytes(marker, QByteArray::number(tenths));
    else
        QFile::remove(marker);
}

int FakeWaveSpeech::starts() const
{
    return int(readBytes(m_dir.filePath(QStringLiteral("starts.log"))).count('\n'));
}

QString FakeWaveSpeech::texts() const
{
    return QString::fromUtf8(readBytes(m_dir.filePath(QStringLiteral("texts.log"))));
}
