// The picture's tone on the sound device.
#include "ui/PlotSound.h"

#include <QMetaObject>
#include <QPointer>

#include <pulse/simple.h>

#include <algorithm>

namespace {

// Written in pieces of 20 ms, so that a stop is heard within about that and the device's buffer.
constexpr int kPiecesPerSecond = 50;

class PulseOutput : public AudioOutput {
public:
    ~PulseOutput() override {
        if (m_stream != nullptr) pa_simple_free(m_stream);
    }

    bool Open(int sampleRate) override {
        const pa_sample_spec format{PA_SAMPLE_S16LE, std::uint32_t(sampleRate), 1};
        // A short buffer (about 100 ms): a stop silences the tone quickly.
        pa_buffer_attr buffer;
        buffer.maxlength = std::uint32_t(-1);
        buffer.tlength = std::uint32_t(sampleRate / 10 * 2);
        buffer.prebuf = std::uint32_t(-1);
        buffer.minreq = std::uint32_t(-1);
        buffer.fragsize = std::uint32_t(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, "Vextorin", PA_STREAM_PLAYBACK, nullptr, "函数图象", &format,
                                 nullptr, &buffer, &error);
        return m_stream != nullptr;
    }

    bool Write(std::span<const std::int16_t> samples) override {
        int error = 0;
        return pa_simple_write(m_stream, samples.data(), samples.size_bytes(), &error) == 0;
    }

    void Drain() override {
        int error = 0;
        pa_simple_drain(m_stream, &error);
    }

    void Discard() override {
        int error = 0;
        pa_simple_flush(m_stream, &error);
    }

private:
    pa_simple* m_stream = nullptr;
};

std::function<std::unique_ptr<AudioOutput>()> g_outputMaker;

}  // namespace

std::unique_ptr<AudioOutput> MakeAudioOutput() {
    if (g_outputMaker) return g_outputMaker();
    return std::make_unique<PulseOutput>();
}

void SetAudioOutputMaker(std::function<std::unique_ptr<AudioOutput>()> maker) {
    g_outputMaker = std::move(maker);
}

PlotSound::PlotSound(OutputFactory makeOutput, std::function<void(const QString&)> say, QObject* parent)
    : QObject(parent), m_makeOutput(std::move(makeOutput)), m_say(std::move(say)) {}

PlotSound::~PlotSound() {
    if (m_stop) m_stop->store(true);
    Join();
}

void PlotSound::Join() {
    if (m_thread.joinable()) m_thread.join();
}

void PlotSound::Play(std::vector<std::int16_t> samples, int sampleRate) {
    Stop();
    Join();
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_playing = true;
    const int tone = ++m_tone;
    QPointer<PlotSound> self(this);
    // The thread reports back through the event loop: the player may be gone by then.
    const auto report = [self, tone](Report what) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, tone, what] {
                if (self && self->m_tone == tone) self->Reported(what);
            },
            Qt::QueuedConnection);
    };
    m_thread = std::thread(
        [output = m_makeOutput(), samples = std::move(samples), sampleRate, stop = m_stop, report]() mutable {
            if (!output || !output->Open(sampleRate)) {
                report(Report::Failed);
                return;
            }
            report(Report::Started);
            const std::size_t piece = std::size_t(std::max(sampleRate / kPiecesPerSecond, 1));
            for (std::size_t at = 0; at < samples.size(); at += piece) {
                if (stop->load()) {
                    output->Discard();
                    return;
                }
                const std::size_t count = std::min(piece, samples.size() - at);
                if (!output->Write(std::span<const std::int16_t>(samples).subspan(at, count))) {
                    report(Report::Failed);
                    return;
                }
            }
            output->Drain();
            report(Report::Ended);
        });
}

bool PlotSound::Stop() {
    if (!m_playing) return false;
    m_stop->store(true);
    m_playing = false;
    ++m_tone;  // the stopped tone's own reports are dropped
    m_say(QStringLiteral("已停止播放"));
    return true;
}

void PlotSound::Reported(Report what) {
    switch (what) {
        case Report::Started: m_say(QStringLiteral("播放图象，Esc 停止")); return;
        case Report::Ended: m_say(QStringLiteral("播放结束")); break;
        case Report::Failed: m_say(QStringLiteral("没有可用的声音设备，无法播放")); break;
    }
    m_playing = false;
    Join();
}
