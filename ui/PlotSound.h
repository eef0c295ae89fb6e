// The picture heard: its tone played on the sound device from a thread of its own, stoppable at
// any time; a missing or busy device is a spoken notice.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

/// Where the samples go: a sound device, or a fake in the tests. Used from the playing thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Opens the device for signed 16-bit mono samples at sampleRate; false when there is none or
    /// it cannot be had (busy, refused).
    virtual bool Open(int sampleRate) = 0;
    /// Plays the samples, blocking while the device's buffer is full; false when the device failed.
    virtual bool Write(std::span<const std::int16_t> samples) = 0;
    /// Waits until everything written has been heard.
    virtual void Drain() = 0;
    /// Drops what was written and not heard yet.
    virtual void Discard() = 0;
};

/// The program's sound device: the sound server of the desktop (PulseAudio, or PipeWire's
/// PulseAudio service), through its simple playback interface; or what SetAudioOutputMaker gave.
std::unique_ptr<AudioOutput> MakeAudioOutput();
/// Replaces the sound device (the tests' fakes); an empty function restores the desktop's.
void SetAudioOutputMaker(std::function<std::unique_ptr<AudioOutput>()> maker);

/// Plays one tone at a time. What it has to tell the user it says through `say`, on the thread the
/// player lives on: that the tone plays (once the device has taken it), that it ended or was
/// stopped, or that no device took it.
class PlotSound : public QObject {
    Q_OBJECT
public:
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

    PlotSound(OutputFactory makeOutput, std::function<void(const QString&)> say, QObject* parent = nullptr);
    /// Stops the tone and waits for its thread.
    ~PlotSound() override;

    /// Plays the samples (at sampleRate), stopping a tone that is still playing first.
    void Play(std::vector<std::int16_t> samples, int sampleRate);
    /// Stops the tone at once; true when one was playing.
    bool Stop();
    bool Playing() const { return m_playing; }

private:
    enum class Report { Started, Ended, Failed };

    void Join();
    void Reported(Report what);

    OutputFactory m_makeOutput;
    std::function<void(const QString&)> m_say;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_playing = false;
    int m_tone = 0;  // counts the tones, so that a stopped one's late report is dropped
};
