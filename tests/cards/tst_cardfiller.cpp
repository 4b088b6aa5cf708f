#include "cards/cardsideview.h"
#include "cards/flashcardside.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/settingsstore.h"
#include "support/testdatafolder.h"
#include "support_cards.h"

#include <QtTest>

namespace {
// Records every property set, in order; one property can be made to fail.
class RecordingView : public CardSideView
{
public:
    QStringList calls;
    QString failing;

    void setVisible(bool v) override { record("Visible", v ? "true" : "false"); }
    void setQnAns(int v) override { record("qnAns", QString::number(v)); }
    void setId(int v) override { record("id", QString::number(v)); }
    void setPercent(int v) override { record("Percent", QString::number(v)); }
    void setShow(int v) override { record("show", QString::number(v)); }
    void setTitle(const QString &v) override { record("title", v); }
    void setImgFiles(const QString &v) override { record("ImgFiles", v); }
    void setDetail1(const QString &v) override { record("detail1", v); }
    void setGuid(const QString &v) override { record("Guid", v); }
    void setTestMod(const QString &v) override { record("testMod", v); }
    void setFlashMod(int v) override { record("flashMod", QString::number(v)); }
    void setRTFText(const QString &v) override { record("RTFText", v); }
    void setLabel(const QString &v) override { record("label", v); }
    void setBoxNumber(int v) override { record("boxNumber", QString::number(v)); }
    void setLibraryID(int v) override { record("libraryID", QString::number(v)); }
    void setAudiofilename(const QString &v) override { record("Audiofilename", v); }
    void setImageFilename(const QString &v) override { record("ImageFilename", v); }
    void setVideofilename(const QString &v) override { record("Videofilename", v); }
    void setFlashtype(const QString &v) override { record("flashtype", v); }
    void setReadStatus(int v) override { record("ReadStatus", QString::number(v)); }
    void SetFocus() override { record("SetFocus", QString()); }

    QString value(const QString &name) const
    {
        QString last;
        for (const QString &c : calls) {
            if (c.startsWith(name + '='))
                last = c.mid(name.size() + 1);
        }
        return last;
    }

private:
    void record(const QString &name, const QString &value)
    {
        if (name == failing)
            throw std::runtime_error("write failed");
        calls << name + '=' + value;
    }
};
} // namespace

class TstCardFiller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The properties come in their fixed order; qnAns and id first, the reveal last.
    void order()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int set = data.addUserAndSet();
        const QString guid = QStringLiteral("ABCDEFGHIJKLMNOP");
        FlashCardSide side;
        side.id = 12;
        side.rtfText = "{\\rtf1 hi}";
        side.audio = "AnsAudio" + guid + ".mp3";
        side.image = "ansImage" + guid + ".png";
        side.video = "";
        side.reveal = true;
        side.boxNumber = 4;
        side.label = "Side B 7";
        side.qnAns = 1;
        side.flashtype = 5;
        side.guid = guid;
        side.testMod = "Day{1}";
        side.flashMod = 3;
        side.detail = "<Creator Name=Ann>";
        side.percent = 15;
        side.readStatus = 1;
        side.title = "Hello";
        side.imgFiles = "1|a.png|G|1|";
        RecordingView view;
        ShowFlashCardSide(view, side);
        const QString media = data.path() + QStringLiteral("data/(%1)/").arg(set);
        const QStringList expected{"Visible=false",
                                   "qnAns=1",
                                   "id=12",
                                   "Percent=15",
                                   "show=0",
                                   "title=Hello",
                                   "ImgFiles=1|a.png|G|1|",
                                   "detail1=<Creator Name=Ann>",
                                   "Guid=" + guid,
                                   "testMod=Day{1}",
                                   "flashMod=3",
                                   "RTFText={\\rtf1 hi}",
                                   "label=Side B 7",
                                   "boxNumber=4",
                                   "libraryID=" + QString::number(set),
                                   "Audiofilename=" + media + "audio/" + side.audio,
                                   "ImageFilename=" + media + "image/" + side.image,
                                   "Videofilename=",
                                   "flashtype=5",
                                   "ReadStatus=1",
                                   "show=-1",
                                   "Visible=true",
                                   "SetFocus="};
        QCOMPARE(view.calls, expected);
    }

    // A property that fails is skipped and the rest still runs.
    void failingStepSkipped()
    {
        RecordingView view;
        view.failing = "testMod";
        ShowFlashCardSide(view, FlashCardSide());
        QCOMPARE(view.calls.size(), 22);
        QVERIFY(!view.calls.join(' ').contains("testMod"));
        QCOMPARE(view.calls.last(), QString("SetFocus="));
    }

    void revealAndPercent_data()
    {
        QTest::addColumn<int>("qnAns");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("reveal");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("expectedPercent");
        QTest::addColumn<int>("expectedShow");
        QTest::newRow("side A default, reveal and read") << 0 << 0 << true << false << -30 << -1;
        QTest::newRow("side B default, reveal silently") << 1 << 0 << true << true << 70 << -3;
        QTest::newRow("covered") << 0 << -95 << false << false << -95 << 0;
        QTest::newRow("covered and silent") << 1 << 40 << false << true << 40 << -2;
    }
    void revealAndPercent()
    {
        QFETCH(int, qnAns);
        QFETCH(int, percent);
        QFETCH(bool, reveal);
        QFETCH(bool, silent);
        FlashCardSide side;
        side.qnAns = qnAns;
        side.percent = percent;
        side.reveal = reveal;
        side.silent = silent;
        RecordingView view;
        ShowFlashCardSide(view, side);
        QTEST(view.value("Percent").toInt(), "expectedPercent");
        QTEST(view.value("show").toInt(), "expectedShow");
    }

    // "File" (exactly) reads the side's text file of the card's set, or of the current set for
    // set 0; names that are not bare give no path.
    void filesOfTheSide_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<bool>("otherSet");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("expectedRtf");
        QTest::addColumn<bool>("audioPath");
        QTest::newRow("text file of the current set") << "File" << false << "a.mp3"
                                                      << "current" << true;
        QTest::newRow("text file of another set") << "File" << true << "a.mp3"
                                                  << "other" << true;
        QTest::newRow("lower case is no indirection") << "file" << false << ""
                                                      << "file" << false;
        QTest::newRow("crafted audio name") << "{x}" << false << "../../quendal2.db"
                                            << "{x}" << false;
        QTest::newRow("absolute audio name") << "{x}" << false << "/etc/passwd"
                                             << "{x}" << false;
    }
    void filesOfTheSide()
    {
        QFETCH(QString, rtf);
        QFETCH(bool, otherSet);
        QFETCH(QString, audio);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int current = data.addUserAndSet();
        const int other = AddLibrary("Other", appState().UserId(), "Day{1}", QString());
        const QString guid = QStringLiteral("QWERTYUIOPASDFGH");
        QVERIFY(MediaStore::makeSetFolders(current) && MediaStore::makeSetFolders(other));
        QVERIFY(MediaStore::writeTextFile(MediaStore::textFilePath(current, 1, guid), "current"));
        QVERIFY(MediaStore::writeTextFile(MediaStore::textFilePath(other, 1, guid), "other"));
        FlashCardSide side;
        side.qnAns = 1;
        side.guid = guid;
        side.rtfText = rtf;
        side.audio = audio;
        side.libraryId = otherSet ? other : 0;
        RecordingView view;
        ShowFlashCardSide(view, side);
        QTEST(view.value("RTFText"), "expectedRtf");
        QCOMPARE(view.value("libraryID").toInt(), otherSet ? other : current);
        QFETCH(bool, audioPath);
        QCOMPARE(view.value("Audiofilename"),
                 audioPath ? MediaStore::folderPath(otherSet ? other : current, MediaStore::Audio) + audio
                           : QString());
    }

    // ReadSideRtf always reads the current set's text file; "File" when it cannot.
    void readSideRtf_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        const QString guid = QStringLiteral("ZXCVBNMLKJHGFDSA");
        QTest::newRow("column text") << "{\\rtf1 a}" << guid << "qn"
                                     << "{\\rtf1 a}";
        QTest::newRow("text file") << "File" << guid << "ans"
                                   << "long side B";
        QTest::newRow("missing file") << "File" << guid << "qn"
                                      << "File";
        QTest::newRow("no guid") << "File"
                                 << "../ZXCVBNMLKJHGFD"
                                 << "ans"
                                 << "File";
        QTest::newRow("bad prefix") << "File" << guid << "../ans"
                                    << "File";
    }
    void readSideRtf()
    {
        QFETCH(QString, value);
        QFETCH(QString, guid);
        QFETCH(QString, prefix);
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int set = data.addUserAndSet();
        QVERIFY(MediaStore::makeSetFolders(set));
        QVERIFY(
            MediaStore::writeTextFile(MediaStore::textFilePath(set, 1, "ZXCVBNMLKJHGFDSA"), "long side B"));
        QTEST(ReadSideRtf(value, guid, prefix), "expected");
    }

    // A stored card with every kind of media reaches the view with the paths of its files.
    void storedCardShown()
    {
        TestDataFolder data;
        QVERIFY(data.isValid());
        const int set = data.addUserAndSet();
        const FlashCardRecord card = makeMediaCard(set, appState().UserId());
        for (int qnAns : {0, 1}) {
            RecordingView view;
            ShowFlashCardSide(view, card.side(qnAns));
            for (const char *name : {"Audiofilename", "ImageFilename", "Videofilename"})
                QVERIFY2(QFile::exists(view.value(name)), name);
            QCOMPARE(view.value("RTFText"), qnAns == 0 ? card.qnrtext : longRtf());
            QCOMPARE(view.value("flashtype"), QString::number(qnAns == 0 ? 5 : 3));
        }
    }
};

QTEST_MAIN(TstCardFiller)
#include "tst_cardfiller.moc"
