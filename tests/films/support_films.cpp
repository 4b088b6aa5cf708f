#include "support_films.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

bool makeClip(const QString &path)
{
    const QString launch = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (launch.isEmpty())
        return false;
    const QStringList pipeline =
        QStringLiteral(
            "-q videotestsrc num-buffers=100 ! video/x-raw,width=160,height=120,framerate=5/1 ! avenc_mpeg4 "
            "! "
            "avimux name=m ! filesink location=%1 audiotestsrc num-buffers=100 samplesperbuffer=8820 ! "
            "audio/x-raw,rate=44100 ! audioconvert ! lamemp3enc ! m.")
            .arg(path)
            .split(QLatin1Char(' '));
    return QProcess::execute(launch, pipeline) == 0 && QFileInfo(path).size() > 0;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}
