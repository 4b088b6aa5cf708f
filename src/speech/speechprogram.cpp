#include "speechprogram.h"

#include "speechtext.h"
#include "wavefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <espeak-ng/speak_lib.h>
#include <soxr.h>

#include <cstring>
#include <vector>

namespace {
std::vector<int16_t> *g_samples = nullptr; // where the synthesis callback collects

int collectSamples(short *wav, int count, espeak_EVENT *)
{
    if (wav && count > 0 && g_samples)
        g_samples->insert(g_samples->end(), wav, wav + count);
    return 0;
}

// Speaks each run of the text in its script's voice (or in the chosen one), synchronously.
bool synthesize(const QString &text, const QString &voice)
{
    QList<SpeechText::Run> runs = SpeechText::SplitByScript(text);
    if (!voice.isEmpty()) {
        SpeechText::Run whole = runs.value(0);
        whole.text = text;
        whole.voice = voice;
        runs = {whole};
    }
    for (const SpeechText::Run &run : runs) {
        if (espeak_SetVoiceByName(run.voice.toLatin1().constData()) != EE_OK)
            return false;
        const QByteArray utf8 = run.text.toUtf8();
        if (espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                         nullptr, nullptr) != EE_OK)
            return false;
    }
    return espeak_Synchronize() == EE_OK;
}

// The engine's mono output at its own rate, resampled to the wave file's rate.
std::vector<int16_t> resample(const std::vector<int16_t> &in, int inRate)
{
    if (in.empty() || inRate == WaveFile::SampleRate)
        return in;
    std::vector<int16_t> out(size_t(double(in.size()) * WaveFile::SampleRate / inRate) + 64);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t produced = 0;
    const soxr_error_t error = soxr_oneshot(inRate, WaveFile::SampleRate, 1, in.data(), in.size(), nullptr,
                                            out.data(), out.size(), &produced, &io, &quality, nullptr);
    if (error)
        return {};
    out.resize(produced);
    return out;
}
} // namespace

SpeechProgram::SpeechProgram(const QString &folder, const QString &voice)
    : m_folder(folder)
{
    // Voice names are short identifiers such as "en-us" or "fa"; anything else is ignored.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_+-]{1,40}$"));
    if (name.match(voice).hasMatch())
        m_voice = voice;
}

QString SpeechProgram::path(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

int SpeechProgram::run(const QString &mode)
{
    const bool ok = mode == QLatin1String("speech") ? setSpeech() : setWave();
    espeak_Terminate();
    return ok ? 0 : 1;
}

QString SpeechProgram::readRequestText()
{
    QFile file(path(QStringLiteral("temp.txt")));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        // No more than the first MaxCharacters characters are spoken: UTF-8 gives each at most
        // four bytes.
        bytes = file.read(qint64(SpeechText::MaxCharacters) * 4);
        file.close();
        file.remove();
    }
    return QString::fromUtf8(bytes);
}

bool SpeechProgram::setSpeech()
{
    const QString text = SpeechText::Replace1(SpeechText::CutToLimit(readRequestText()));
    // Without an audio device the engine refuses to start or to speak: the request just ends.
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCH_PLAYBACK, 0, nullptr, 0) <= 0)
        return false;
    return synthesize(text, m_voice);
}

bool SpeechProgram::setWave()
{
    // The wave file comes first: when it cannot be created, temp.txt stays untouched.
    WaveFile wave;
    if (!wave.open(path(QStringLiteral("tempr.wav"))))
        return false;
    const QString text = SpeechText::Replace1(SpeechText::CutToLimit(readRequestText()));
    std::vector<int16_t> samples;
    bool ok = false;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate > 0) {
        espeak_SetSynthCallback(collectSamples);
        g_samples = &samples;
        ok = synthesize(text, m_voice);
        g_samples = nullptr;
    }
    if (ok)
        ok = wave.appendMono(resample(samples, rate));
    return wave.finish() && ok;
}
