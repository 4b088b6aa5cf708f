// Reading and writing card texts as RTF: a card side of about 3000 characters and a document of
// about 300 KB, each as the program writes it and as a word processor writes it.

#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

const QString kEnglish =
    QStringLiteral("The quick brown fox jumps over the lazy dog while the teacher explains the new words. ");
const QString kPersian = QStringLiteral("امروز هوا آفتابی است و من به کتابخانه می‌روم تا کتاب "
                                        "بخوانم. ");

// RTF in the style of a word processor: a group with its own formats around every run.
QString wordProcessorRtf(int paragraphs)
{
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f1\\fnil\\fprq0\\fcharset0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
        "{\\stylesheet{\\s0\\snext0 Normal;}}{\\*\\generator Writer;}\n");
    auto escaped = [](const QString &text) {
        QString out;
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                out += c;
            else
                out += QStringLiteral("\\u%1\\'3f").arg(c.unicode());
        }
        return out;
    };
    for (int i = 0; i < paragraphs; ++i) {
        if (i % 2 == 0) {
            rtf += QStringLiteral("\\pard\\plain \\s0\\ltrpar\\ql{\\rtlch \\ltrch\\loch\\f0\\fs24 ") +
                   escaped(kEnglish) +
                   QStringLiteral("}{\\rtlch\\ab \\ltrch\\loch\\b\\cf2 bold words}{\\loch ") +
                   escaped(kEnglish) + QStringLiteral("}\n\\par ");
        } else {
            rtf += QStringLiteral("\\pard\\plain \\s0\\rtlpar\\qr{\\ltrch \\rtlch\\alang1065\\af1 ") +
                   escaped(kPersian) + QStringLiteral("}{\\ltrch \\rtlch\\ab\\af1 ") + escaped(kPersian) +
                   QStringLiteral("}\n\\par ");
        }
    }
    return rtf + QStringLiteral("}");
}

// The same text as the program writes it.
QString programRtf(int paragraphs)
{
    QTextDocument doc;
    RtfReader::read(wordProcessorRtf(paragraphs), &doc);
    return RtfWriter::write(&doc);
}

// About 3000 characters of text.
constexpr int kCardParagraphs = 20;
// About 300 KB of RTF as a word processor writes it.
constexpr int kLargeParagraphs = 500;

void readRtf(benchmark::State &state, const QString &rtf)
{
    QTextDocument doc;
    for (auto _ : state) {
        RtfReader::read(rtf, &doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["characters"] = doc.characterCount();
}

void writeRtf(benchmark::State &state, const QString &rtf)
{
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    qsizetype size = 0;
    for (auto _ : state) {
        const QString out = RtfWriter::write(&doc);
        size = out.size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// What converting a stored card costs: a fresh document, read, written.
void readWriteRtf(benchmark::State &state, const QString &rtf)
{
    for (auto _ : state) {
        QTextDocument doc;
        RtfReader::read(rtf, &doc);
        const QString out = RtfWriter::write(&doc);
        benchmark::DoNotOptimize(out.size());
    }
}

void BM_CardSide_Read(benchmark::State &state)
{
    readRtf(state, programRtf(kCardParagraphs));
}
void BM_CardSide_Write(benchmark::State &state)
{
    writeRtf(state, programRtf(kCardParagraphs));
}
void BM_CardSide_ReadWrite(benchmark::State &state)
{
    readWriteRtf(state, programRtf(kCardParagraphs));
}
void BM_CardSide_ReadWordProcessor(benchmark::State &state)
{
    readRtf(state, wordProcessorRtf(kCardParagraphs));
}
void BM_Large_Read(benchmark::State &state)
{
    readRtf(state, wordProcessorRtf(kLargeParagraphs));
}
void BM_Large_Write(benchmark::State &state)
{
    writeRtf(state, wordProcessorRtf(kLargeParagraphs));
}
void BM_Large_ReadProgram(benchmark::State &state)
{
    readRtf(state, programRtf(kLargeParagraphs));
}

BENCHMARK(BM_CardSide_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardSide_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardSide_ReadWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardSide_ReadWordProcessor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Large_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Large_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Large_ReadProgram)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
