#include "support_export.h"

#include "cards/pronunciationstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <cmath>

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
    writeFile(m_dir.filePath(QStringLiteral("tone.wav")), toneWave(300));
    QFile script(path());
    if (script.open(QIODevice::WriteOnly)) {
        script.write(
            QStringLiteral("#!/bin/sh\n"
                           "log='%1'\n"
                           "echo run >> \"$log/starts.log\"\n"
                           "if [ -f \"$2/temp.txt\" ]; then cat \"$2/temp.txt\" >> \"$log/texts.log\"; fi\n"
                           "[ -f \"$log/fail\" ] && exit 0\n"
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
        writeFile(marker, "1");
    else
        QFile::remove(marker);
}

int FakeWaveSpeech::starts() const
{
    return int(readFile(m_dir.filePath(QStringLiteral("starts.log"))).count('\n'));
}

QString FakeWaveSpeech::texts() const
{
    return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("texts.log"))));
}

void writeVoiceFile(const QString &path, const QList<QByteArray> &clips)
{
    QByteArray voice;
    for (const QByteArray &c : clips) {
        const QByteArray clip = c.leftJustified(VoiceClipSize, '\0', true);
        qsizetype at = 0;
        for (int run = 0; run < VoiceFullRuns; ++run, at += VoiceRunBytes)
            voice.append('#').append(clip.mid(at, VoiceRunBytes));
        voice.append(clip.mid(at, VoiceTailBytes));
    }
    writeFile(path, voice);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeZip(const QString &path, const ZipEntries &entries)
{
    archive *zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_zip_set_compression_store(zip);
    archive_write_open_filename(zip, QFile::encodeName(path).constData());
    for (const auto &[name, bytes] : entries) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name.toUtf8().constData());
        const bool folder = name.endsWith(QLatin1Char('/'));
        archive_entry_set_filetype(e, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, folder ? 0755 : 0644);
        archive_entry_set_size(e, bytes.size());
        archive_entry_set_mtime(e, 1700000000, 0);
        archive_write_header(zip, e);
        if (!folder)
            archive_write_data(zip, bytes.constData(), size_t(bytes.size()));
        archive_entry_free(e);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

ZipEntries readZip(const QString &path)
{
    ZipEntries out;
    archive *zip = archive_read_new();
    archive_read_support_format_zip(zip);
    bool ok = archive_read_open_filename(zip, QFile::encodeName(path).constData(), 65536) == ARCHIVE_OK;
    archive_entry *e = nullptr;
    int status = ARCHIVE_OK;
    while (ok && (status = archive_read_next_header(zip, &e)) == ARCHIVE_OK) {
        QByteArray bytes;
        char buffer[65536];
        la_ssize_t n = 0;
        while ((n = archive_read_data(zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        ok = n == 0;
        out.append({QString::fromUtf8(archive_entry_pathname(e)), bytes});
    }
    archive_read_free(zip);
    if (!ok || status != ARCHIVE_EOF)
        out.clear();
    return out;
}
