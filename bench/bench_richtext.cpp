// Reading and writing card texts as RTF: a card side of about 3000 characters and a document of
// about 300 KB, each as the program writes it and as a word processor writes it.

#include "platform/clipboard/pastedhtml.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

const QString kEnglish =
    QStringLiteral("The quick brown fox jumps over the lazy dog while the teacher explains the new words. ");
const QString kPersian = QStringLiteral(
    "امروز هوا آفتابی است و من به کتابخانه می‌روم تا کتاب "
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

// Paragraphs of one list: as the program writes a bullet list (old-style paragraph numbering),
// as a word processor writes a numbered one (a list table, then \\ls on each paragraph), and the
// same paragraphs in no list.
enum class ListKind { Bullets, Numbered, None };
QString listRtf(int items, ListKind kind)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                                 "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
                                 "\\levelstartat1}\\listid7}}{\\*\\listoverridetable{\\listoverride"
                                 "\\listid7\\ls1}}\n");
    for (int i = 0; i < items; ++i) {
        switch (kind) {
        case ListKind::Bullets:
            rtf += QStringLiteral("\\pard{\\pntext \\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}"
                                  "\\fi-240\\li240 item %1\\par\n")
                       .arg(i);
            break;
        case ListKind::Numbered:
            rtf += QStringLiteral("\\pard\\ls1\\fi-240\\li240 item %1\\par\n").arg(i);
            break;
        case ListKind::None:
            rtf += QStringLiteral("\\pard\\fi-240\\li240 item %1\\par\n").arg(i);
            break;
        }
    }
    return rtf + QStringLiteral("}");
}

// HTML a browser hands over alone: list items one after another, or each in a list of its own
// inside the one before.
QByteArray listHtml(int items, bool nested)
{
    QByteArray html = "<html><body>";
    for (int i = 0; i < items; ++i)
        html += nested ? "<ul><li>a" : "<li>a";
    for (int i = 0; nested && i < items; ++i)
        html += "</ul>";
    return html + "</body></html>";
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

void BM_List_Read(benchmark::State &state, ListKind kind)
{
    readRtf(state, listRtf(int(state.range(0)), kind));
    state.counters["items"] = double(state.range(0));
}

// A paste of HTML alone: converted (on a worker in the program), then read into the text.
void BM_List_PasteHtml(benchmark::State &state, bool nested)
{
    const QByteArray html = listHtml(int(state.range(0)), nested);
    QTextDocument doc;
    for (auto _ : state) {
        RtfReader::read(PastedHtml::toRtf(html), &doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * html.size());
    state.counters["blocks"] = doc.blockCount();
}

#define LIST_ROWS ->Unit(benchmark::kMillisecond)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)
BENCHMARK_CAPTURE(BM_List_Read, bullets, ListKind::Bullets) LIST_ROWS;
BENCHMARK_CAPTURE(BM_List_Read, numbered, ListKind::Numbered) LIST_ROWS;
BENCHMARK_CAPTURE(BM_List_Read, none, ListKind::None) LIST_ROWS;
BENCHMARK_CAPTURE(BM_List_PasteHtml, items, false) LIST_ROWS;
BENCHMARK_CAPTURE(BM_List_PasteHtml, nested, true) LIST_ROWS;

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
