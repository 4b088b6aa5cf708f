#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/richtext/support_richtext.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QtTest>

// Reads the RTF fixtures with random damage: the reader must not crash, and whatever it reads must
// survive writing and reading again. Seed and count are fixed, so every run reads the same
// documents and a failure can be repeated; QUENDAL_FUZZ_SEED and QUENDAL_FUZZ_CASES change them.
// How long one document may take is the fuzzer's to find (scripts/fuzz.sh), not this test's.
class TestRtfFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mutatedFixtures();
};

namespace {

const char *const kTokens[] = {
    "{",
    "}",
    "\\",
    "\\'",
    "\\'e",
    "\\'c4",
    "\\u",
    "\\u-",
    "\\u-10179",
    "\\uc0",
    "\\uc5",
    "\\bin",
    "\\bin12 ",
    "\\bin99999",
    "\\par",
    "\\pard",
    "\\plain",
    "\\*",
    "{\\*\\",
    "{\\pict\\pngblip ",
    "{\\pict\\jpegblip ",
    "{\\fonttbl",
    "{\\colortbl",
    "{\\listtable",
    "{\\*\\pn\\pnlvlblt}",
    "\\ls1",
    "\\ilvl9",
    "\\rtlpar",
    "\\qr",
    "\\qj",
    "\\f",
    "\\fs",
    "\\cf",
    "\\highlight",
    "\\li",
    "\\fi-",
    "99999999999",
    "-",
    "\\line",
    "\\tab",
    "\\ansicpg936",
    "\\ansicpg1256",
    "\\rtlch\\ab\\af",
    "\\v",
    "\\~",
    "\\\n",
    "\xff",
    "\x00",
    "{\\rtf1",
    "\\trowd\\cell\\row",
};

QByteArray mutate(QByteArray data, QRandomGenerator &rng)
{
    const int count = rng.bounded(1, 9);
    for (int m = 0; m < count && !data.isEmpty(); ++m) {
        const int pos = rng.bounded(int(data.size()));
        switch (rng.bounded(6)) {
        case 0:
            data[pos] = char(rng.bounded(256));
            break;
        case 1: {
            const char *token = kTokens[rng.bounded(int(std::size(kTokens)))];
            data.insert(pos, QByteArray(token, token[0] ? qsizetype(strlen(token)) : 1));
            break;
        }
        case 2:
            data.remove(pos, rng.bounded(1, 65));
            break;
        case 3:
            data.insert(pos, data.mid(rng.bounded(int(data.size())), rng.bounded(1, 200)));
            break;
        case 4:
            data.truncate(pos);
            break;
        default:
            for (int k = rng.bounded(1, 8); k > 0; --k)
                data.insert(pos, char(rng.bounded(256)));
            break;
        }
    }
    return data;
}

} // namespace

void TestRtfFuzz::mutatedFixtures()
{
    QList<QByteArray> corpus;
    for (const QString &f : QDir(fixtureDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        corpus.append(fixtureRtf(f.chopped(4)));
    QVERIFY(!corpus.isEmpty());
    const quint32 seed = qEnvironmentVariableIsSet("QUENDAL_FUZZ_SEED")
                             ? quint32(qEnvironmentVariableIntValue("QUENDAL_FUZZ_SEED"))
                             : 20240611u;
    const int count = qEnvironmentVariableIsSet("QUENDAL_FUZZ_CASES")
                          ? qEnvironmentVariableIntValue("QUENDAL_FUZZ_CASES")
                          : 2000;
    QRandomGenerator rng(seed);
    RichTextBox box;
    for (int cases = 0; cases < count; ++cases) {
        const QByteArray input = mutate(corpus.at(rng.bounded(int(corpus.size()))), rng);
        // A failing case is kept for repeating it by hand.
        const QString saved = QDir::temp().filePath(QStringLiteral("rtffuzz-failure.rtf"));
        const QString where = QStringLiteral("seed %1, case %2, input in %3").arg(seed).arg(cases).arg(saved);
        auto keep = qScopeGuard([&] {
            QFile f(saved);
            if (f.open(QIODevice::WriteOnly))
                f.write(input);
        });
        QTextDocument doc;
        RtfReader::read(QByteArrayView(input), &doc);
        QTextDocument asText;
        RtfReader::read(QString::fromLatin1(input), &asText);
        const QString written = RtfWriter::write(&doc);
        QTextDocument again;
        RtfReader::read(written, &again);
        QVERIFY2(documentText(again) == documentText(doc), qPrintable(where));
        QVERIFY2(documentSignature(again) == documentSignature(doc), qPrintable(where));
        // The box, with its selection inside the damaged text.
        box.setTextRTF(QString::fromLatin1(input));
        box.setSelStart(int(rng.bounded(box.Text().size() + 1)));
        box.setSelLength(int(rng.bounded(20)));
        const QString before = box.Text();
        box.setSelRTF(box.SelRTF());
        QVERIFY2(box.Text() == before, qPrintable(where));
        keep.dismiss();
    }
}

QTEST_MAIN(TestRtfFuzz)
#include "tst_rtffuzz.moc"
