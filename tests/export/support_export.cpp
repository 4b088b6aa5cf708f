#include "support_export.h"

#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/frmdelay.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <cmath>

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

void writeZip(const QString &path, const ZipEntries &entries, bool deflate)
{
    archive *zip = archive_write_new();
    archive_write_set_format_zip(zip);
    if (deflate)
        archive_write_zip_set_compression_deflate(zip);
    else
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

Mp3Decoding decodeMp3(const QString &path)
{
    Mp3Decoding d;
    const QString mpg123 = QStandardPaths::findExecutable(QStringLiteral("mpg123"));
    if (mpg123.isEmpty())
        return d;
    QProcess test;
    test.start(mpg123, {QStringLiteral("-v"), QStringLiteral("-t"), path});
    if (!test.waitForFinished(60000) || test.exitCode() != 0)
        return d;
    const QString log = QString::fromUtf8(test.readAllStandardError() + test.readAllStandardOutput());
    static const QRegularExpression format(QStringLiteral("MPEG \\d\\.\\d L I+ \\S+ (\\d+) (\\S+)"));
    for (auto it = format.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        d.formats << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    d.patchedTogether = log.contains(QLatin1String("Frankenstein"));

    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("out.wav"));
    QProcess decode;
    decode.start(mpg123, {QStringLiteral("-q"), QStringLiteral("-w"), wave, path});
    if (!decode.waitForFinished(60000) || decode.exitCode() != 0)
        return d;
    const QByteArray bytes = readFile(wave);
    if (bytes.size() <= 44)
        return d;
    d.decoded = true;
    d.channels = qFromLittleEndian<quint16>(bytes.constData() + 22);
    d.rate = int(qFromLittleEndian<quint32>(bytes.constData() + 24));
    d.seconds = double(bytes.size() - 44) / qFromLittleEndian<quint32>(bytes.constData() + 28);
    return d;
}

bool askStopDuringSpeech(QWidget *window, QAbstractButton *button, StopBy by,
                         const std::function<void()> &run)
{
    bool asked = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, window, [&] {
        const bool speechStep =
            IsSpeechRunning() || qobject_cast<FrmDelay *>(QApplication::activeModalWidget());
        if (asked || !speechStep)
            return;
        asked = true;
        switch (by) {
        case StopBy::ScreenReader:
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            break;
        case StopBy::Click:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case StopBy::Escape:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        }
    });
    watch.start();
    run();
    return asked;
}
