// A recording made in the card view is the side's sound in every export that carries sound: the
// Anki package, the phone application and the card list with its clips.
#include "support_export.h"

#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "cardview/flashcardhost.h"
#include "core/appstate.h"
#include "core/database.h"
#include "export/frmandroid.h"
#include "export/jarexport.h"
#include "export/mp3export.h"
#include "platform/files/pathutils.h"
#include "platform/widgets/prompt.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A window holding the card view, as the study view does.
class Host : public QWidget, public FlashCardHost
{
public:
    void SetIKnow(int) override {}
    void SetFlashMod(int) override {}
    void ShowWord(const QString &) override {}
    qint16 hostWindowState() const override { return 0; }
    void setHostWindowState(qint16) override {}
    QWidget *hwnd() const override { return const_cast<Host *>(this); }
};

// The phone application's template: a manifest and a class.
ZipEntries jarTemplate()
{
    return {{"META-INF/", {}},
            {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMIDlet-1: Cards, , Cards\r\n\r\n"},
            {"Cards.class", QByteArray(64, 'c')}};
}

QByteArray entry(const ZipEntries &entries, const QString &name)
{
    for (const auto &[n, bytes] : entries) {
        if (n == name)
            return bytes;
    }
    return "(missing)";
}

// A file of an Anki package, found through its media map.
QByteArray ankiFile(const ZipEntries &package, const QString &name)
{
    const QJsonObject media = QJsonDocument::fromJson(entry(package, QStringLiteral("media"))).object();
    for (auto it = media.begin(); it != media.end(); ++it) {
        if (it.value().toString() == name)
            return entry(package, it.key());
    }
    return "(missing)";
}
} // namespace

class TstOwnRecording : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (FrmAndroid *w = FrmAndroid::instance())
            delete w;
        Prompt::setAnswerer({});
        Prompt::clear();
    }

    void reachesEveryExport()
    {
        TestDataFolder data;
        data.addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
        appState().Lang = 2; // no pronunciation could stand in for a recording
        appState().MaxAudioFileSize = 10000000;
        FlashCardRecord c;
        c.userid = appState().UserId();
        c.libraryid = appState().LibraryId();
        c.guid = NewGuid();
        c.qnrtext = QStringLiteral("{\\rtf1 house}");
        c.ansrtext = QStringLiteral("{\\rtf1 a building}");
        c.qntext = QStringLiteral("house");
        c.anstext = QStringLiteral("a building");
        const int id = c.insert();

        // Each side recorded in the card view.
        const QByteArray recordings[2] = {QByteArray(300, 'A'), QByteArray(400, 'B')};
        QTemporaryDir out;
        int side = 0;
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal && q.text == QLatin1String("FrmRecord")) {
                writeFile(q.extra.toString(), recordings[side]);
                return {};
            }
            if (q.kind == Prompt::SaveFile)
                return out.filePath(QStringLiteral("cards.apkg"));
            return 1;
        });
        Host host;
        for (side = 0; side < 2; ++side) {
            FlashCard view(&host);
            FlashCardSide s = FlashCardRecord::load(id)->side(side);
            s.reveal = true;
            s.silent = true;
            ShowFlashCardSide(view, s);
            view.RecAudioMnu_Click();
        }
        const FlashCardRecord stored = *FlashCardRecord::load(id);
        QCOMPARE(stored.qnaudio, MediaStore::mediaFileName(0, MediaStore::AudioClip, c.guid, ".mp3"));
        QCOMPARE(stored.ansaudio, MediaStore::mediaFileName(1, MediaStore::AudioClip, c.guid, ".mp3"));
        // Stale recordings of the exports' spelling beside them are not taken: the name the column
        // holds wins.
        for (const char *stale : {"qnaudio", "ansaudio"}) {
            const QString name = QLatin1String(stale) + c.guid + QStringLiteral(".mp3");
            QVERIFY(name != stored.qnaudio && name != stored.ansaudio);
            writeFile(MediaStore::folderPath(stored.libraryid, MediaStore::Audio) + name,
                      QByteArray(500, 'S'));
        }

        // The Anki package.
        FrmAndroid *anki = FrmAndroid::open(nullptr);
        anki->ChkAudioA->setChecked(true);
        anki->ChkAudioB->setChecked(true);
        anki->CmdPrint_Click();
        const ZipEntries package = readZip(out.filePath(QStringLiteral("cards.apkg")));
        QCOMPARE(ankiFile(package, "a" + c.guid + ".mp3"), recordings[0]);
        QCOMPARE(ankiFile(package, "b" + c.guid + ".mp3"), recordings[1]);

        // The phone application.
        writeZip(data.path() + QStringLiteral("dd3.dat"), jarTemplate());
        JarExport::Options phone;
        phone.audioA = phone.audioB = true;
        const QString jarPath = out.filePath(QStringLiteral("cards.jar"));
        QCOMPARE(JarExport::MakeJar(
                     phone, QDateTime::currentDateTime(), [] { return 0.0; }, [&] { return jarPath; })
                     .outcome,
                 JarExport::Written);
        const ZipEntries jar = readZip(jarPath);
        QCOMPARE(entry(jar, QStringLiteral("Data/sound/q1.mp3")), recordings[0]);
        QCOMPARE(entry(jar, QStringLiteral("Data/sound/a1.mp3")), recordings[1]);

        // The card list with its clips.
        Mp3Export::Options list;
        list.list = Mp3Export::AllCards;
        list.soundA = list.soundB = true;
        const QString listPath = out.filePath(QStringLiteral("list.htm"));
        QVERIFY(Mp3Export::write(list, listPath, QDateTime::currentDateTime()).written);
        QCOMPARE(readFile(out.filePath(QStringLiteral("list_Files/0001a.mp3"))), recordings[0]);
        QCOMPARE(readFile(out.filePath(QStringLiteral("list_Files/0001b.mp3"))), recordings[1]);
    }
};

QTEST_MAIN(TstOwnRecording)
#include "tst_ownrecording.moc"
