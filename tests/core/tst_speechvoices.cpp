#include "core/speechvoices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstSpeechVoices : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private Q_SLOTS:
    // Voices come from the language files of the data folder: the first "language" line is the
    // id, "name" the readable name; a file without a language and a second file of the same id
    // add nothing; the list is sorted by name.
    void readsDataFolder()
    {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/espeak-ng-data");
        write(data + QStringLiteral("/lang/gmw/en-US"),
              "name English (America)\nlanguage en-us 2\nlanguage en 3\n");
        write(data + QStringLiteral("/lang/ira/fa"), "name Persian\nlanguage fa\n");
        write(data + QStringLiteral("/lang/ira/fa-copy"), "name Persian again\nlanguage fa\n");
        write(data + QStringLiteral("/lang/zle/none"), "name Nothing\n");
        write(data + QStringLiteral("/lang/roa/an"), "language an\n");
        const QList<SpeechVoices::Voice> voices =
            SpeechVoices::list({dir.path() + QStringLiteral("/missing"), data});
        QStringList got;
        for (const auto &v : voices)
            got << v.id + QLatin1Char('|') + v.name;
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(0), QStringLiteral("an|an"));
        QCOMPARE(got.at(1), QStringLiteral("en-us|English (America)"));
        QVERIFY(got.at(2).startsWith(QLatin1String("fa|Persian")));
    }

    // The installed speech data offers the two interface languages.
    void installedVoices()
    {
        QStringList ids;
        for (const auto &v : SpeechVoices::list())
            ids << v.id;
        if (ids.isEmpty())
            QSKIP("no espeak-ng data installed");
        QVERIFY(ids.contains(QStringLiteral("fa")));
        QVERIFY(ids.contains(QStringLiteral("en-us")) || ids.contains(QStringLiteral("en")));
    }
};

QTEST_MAIN(TstSpeechVoices)
#include "tst_speechvoices.moc"
