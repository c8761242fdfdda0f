/*
 * Opens Qt audio sources and sinks in the wave format the recorder or the player works with. Both
 * directions first pick a device, let CanUse refuse it with a message, and only then create the Qt
 * object and check its error after the start. Captured bytes are pushed to the recorder as they
 * arrive, while output is pulled from the player through CPullStream. Start and Open end whatever
 * ran before, so an object holds at most one running stream.
 */
#include "app/sound/sound_devices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>

namespace {

QAudioFormat ToQtFormat(const CWaveFormat& format) {
    QAudioFormat qt;
    qt.setSampleRate(int(format.samplesPerSec));
    qt.setChannelCount(format.channels);
    // 8-bit wave samples are unsigned, 16-bit ones signed; every depth other than 8 is treated as
    // 16.
    qt.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return qt;
}

// The device takes the format: false with the reason in error otherwise.
// missing: what to say without a device; verb: what it does with sound.
bool CanUse(const QAudioDevice& device, const CWaveFormat& format, const char* missing,
            const char* verb, std::string& error) {
    if (device.isNull()) {
        error = missing;
        return false;
    }
    if (device.isFormatSupported(ToQtFormat(format)))
        return true;
    // Reads like "Microphone does not record 44100 Hz, 16 bits, 2 channels".
    error = device.description().toStdString() + " does not " + verb + " " +
            std::to_string(format.samplesPerSec) + " Hz, " + std::to_string(format.bitsPerSample) +
            " bits, " + std::to_string(format.channels) + " channels";
    return false;
}

// The list is asked for anew at each call, so an index means whatever device has that place now.
// With two inputs, 0 and 1 pick from the list, while -1 or 2 gives the default, which is null when
// there is no input.
QAudioDevice InputDevice(int index) {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (index >= 0 && index < inputs.size())
        return inputs[index];
    return QMediaDevices::defaultAudioInput();
}

} // namespace

std::vector<std::string> CQtSoundDevices::InputNames() {
    std::vector<std::string> names;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        names.push_back(device.description().toStdString());
    return names;
}

std::unique_ptr<ISoundInputDevice> CQtSoundDevices::MakeInput(int index) {
    return std::make_unique<CQtSoundInput>(index);
}

CQtSoundInput::CQtSoundInput(int index) : m_index(index) {}

CQtSoundInput::~CQtSoundInput() {
    Stop();
}

bool CQtSoundInput::IsAvailable() const {
    return !InputDevice(m_index).isNull();
}

bool CQtSoundInput::Start(const CWaveFormat& format, CSoundRecorder& recorder, std::string& error) {
    Stop();
    const QAudioDevice device = InputDevice(m_index);
    if (!CanUse(device, format, "no input device", "record", error))
        return false;
    m_source = std::make_unique<QAudioSource>(device, ToQtFormat(format));
    QIODevice* stream = m_source->start();
    if (!stream || m_source->error() != QAudio::NoError) {
        error = device.description().toStdString() + " did not start";
        m_source.reset();
        return false;
    }
    // The source is the connection's context, so resetting m_source also drops this handler. The
    // recorder is held by reference and must outlive the capture.
    QObject::connect(stream, &QIODevice::readyRead, m_source.get(), [stream, &recorder] {
        const QByteArray bytes = stream->readAll();
        recorder.OnCapturedData(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                size_t(bytes.size()));
    });
    return true;
}

void CQtSoundInput::Stop() {
    if (!m_source)
        return;
    // Stopping disconnects the stream: no delivery follows.
    m_source->stop();
    m_source.reset();
}

// Hands the sink whatever it asks for; the player gives silence when it
// has nothing else.
class CQtSoundOutput::CPullStream final : public QIODevice {
public:
    explicit CPullStream(CWavePlayer& player) : m_player(player) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        // The base class counts only its own buffer; adding a buffer's worth keeps the stream from
        // ever looking empty to the sink.
        return CWavePlayer::kBufferSize + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 size) override {
        if (size <= 0)
            return 0;
        // The whole size is reported as read, so Pull has to fill every byte of it.
        m_player.Pull(reinterpret_cast<uint8_t*>(data), size_t(size));
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    CWavePlayer& m_player;
};

CQtSoundOutput::CQtSoundOutput() = default;

CQtSoundOutput::~CQtSoundOutput() {
    Close();
}

bool CQtSoundOutput::Open(const CWaveFormat& format, CWavePlayer& player, std::string& error) {
    Close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!CanUse(device, format, "no output device", "play", error))
        return false;
    m_stream = std::make_unique<CPullStream>(player);
    m_stream->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, ToQtFormat(format));
    m_sink->start(m_stream.get());
    if (m_sink->error() != QAudio::NoError) {
        error = device.description().toStdString() + " did not start";
        Close();
        return false;
    }
    return true;
}

void CQtSoundOutput::Close() {
    // The sink reads through a raw pointer to the stream, so it is stopped and destroyed before
    // the stream goes.
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_stream.reset();
}

int64_t CQtSoundOutput::PlayedMs() const {
    // Whole milliseconds: 1234567 microseconds give 1234.
    return m_sink ? int64_t(m_sink->processedUSecs() / 1000) : 0;
}
