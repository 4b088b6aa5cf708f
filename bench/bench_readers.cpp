// Readers of outside bytes on the inputs that once cost them seconds or gigabytes: a tiny picture
// claiming a huge size, the markers of a version-1 set's media map against a long side B, and
// subtitle cues full of markup.

#include "films/htmltortf.h"
#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfreader.h"
#include "setfiles/setfilev1import.h"

#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

void BM_Picture_ClaimedHuge(benchmark::State &state)
{
    // A GIF of 35 bytes whose screen and frame claim 48,896 by 16,448 pixels.
    const QByteArray gif("GIF89a\x00\xBF\x40\x40\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                         "\x2C\x00\x00\x00\x00\x00\xBF\x40\x40\x00\x02\x02\x4C\x01\x00\x3B",
                         35);
    for (auto _ : state)
        benchmark::DoNotOptimize(PictureFromBytes(gif));
}

// Side B of about 60,000 characters, a bold and a red word every so often, with the markers
// "<s001>" to "<s099>" spread over it; 2,000 entries of log.bin naming them and others.
void BM_V1Markers(benchmark::State &state)
{
    RichTextBox box;
    box.setText(QString());
    for (int i = 0; box.Text().size() < 60000; ++i) {
        box.setSelStart(int(box.Text().size()));
        box.setSelText(QStringLiteral("plain words of the answer "));
        box.setSelBold(true);
        box.setSelText(QStringLiteral("bold "));
        box.setSelBold(false);
        box.setSelColor(255);
        box.setSelText(QStringLiteral("red "));
        box.setSelColor(0);
        if (i % 10 == 0 && i / 10 < 99)
            box.setSelText(QStringLiteral("<s%1> ").arg(i / 10 + 1, 3, 10, QLatin1Char('0')));
    }
    const QString rtf = box.TextRTF();
    QList<SetFileV1Import::MapEntry> entries;
    for (int i = 0; i < 2000; ++i)
        entries << SetFileV1Import::MapEntry{
            1, QStringLiteral("<s%1>").arg(i % 150 + 1, 3, 10, QLatin1Char('0')),
            QStringLiteral("clip%1.mp3").arg(i), SetFileV1Import::ClipType};
    for (auto _ : state) {
        QList<SetFileV1Import::Clip> clips;
        RichTextBox work;
        benchmark::DoNotOptimize(SetFileV1Import::convertMarkers(work, rtf, entries, clips));
    }
}

// A cue of the given length, italic, bold and coloured words, in a box shown as the subtitle
// band is (a shown box lays out what changes).
void BM_HtmlCue(benchmark::State &state)
{
    QString cue;
    while (cue.size() < state.range(0))
        cue += QStringLiteral("<i>so</i> <b>we</b> <font color=\"#ff0000\">meet</font> again ");
    cue.truncate(state.range(0));
    for (auto _ : state) {
        RichTextBox box;
        box.resize(1000, 160);
        box.show();
        box.setText(cue);
        box.selectAll();
        box.setSelColor(0xFFFFFF);
        box.setSelStart(0);
        HtmlToRtf(box);
        benchmark::DoNotOptimize(box.Text());
    }
}

// Broken RTF that a reader slow in its nesting or its control words would take long over: 200,000
// groups opened and closed, 100,000 left open, a control word of 5,000 letters, a \bin claiming
// 100 GB.
void BM_Rtf_Malformed(benchmark::State &state)
{
    const QByteArray inputs[] = {
        "{\\rtf1 abc" + QByteArray(200000, '{') + "def" + QByteArray(200000, '}') + "ghi}",
        "{\\rtf1 " + QByteArray(100000, '{') + "abc",
        "{\\rtf1 abc\\" + QByteArray(5000, 'x') + " def}",
        "{\\rtf1 abc\\bin99999999999 def}",
    };
    const QByteArray &rtf = inputs[state.range(0)];
    for (auto _ : state) {
        QTextDocument doc;
        RtfReader::read(QByteArrayView(rtf), &doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

BENCHMARK(BM_Picture_ClaimedHuge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_V1Markers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HtmlCue)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(1000)
    ->Arg(9000)
    ->Arg(18000)
    ->Arg(36000);
BENCHMARK(BM_Rtf_Malformed)->Unit(benchmark::kMillisecond)->DenseRange(0, 3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
