// The system's sound devices through Qt Multimedia: the input the recorder
// captures from and the output the wave player plays through. Without
// devices (a server without sound, a CI machine) they say so: the input is
// not available and the output does not open.
#pragma once

#include "media/sound_recorder.h"
#include "media/wave_player.h"

#include <memory>
#include <string>
#include <vector>

class QAudioSink;
class QAudioSource;

// What the audio panel asks of the system: the names of the inputs and a
// device for one of them (tests hand in their own).
class ISoundDeviceProvider {
public:
    virtual ~ISoundDeviceProvider() = default;
    virtual std::vector<std::string> InputNames() = 0;
    // index: into InputNames; out of range for the system's default.
    virtual std::unique_ptr<ISoundInputDevice> MakeInput(int index) = 0;
};

// The provider of the system's devices.
class CQtSoundDevices final : public ISoundDeviceProvider {
public:
    std::vector<std::string> InputNames() override;
    std::unique_ptr<ISoundInputDevice> MakeInput(int index) override;
};

// Captures in push mode: the source's data arrive on the thread this
// object lives in and go straight to the recorder.
class CQtSoundInput final : public ISoundInputDevice {
public:
    // index: of the system's inputs; out of range for the default one.
    explicit CQtSoundInput(int index);
    ~CQtSoundInput() override;

    bool IsAvailable() const override;
    bool Start(const CWaveFormat& format, CSoundRecorder& recorder, std::string& error) override;
    void Stop() override;

private:
    int m_index;
    std::unique_ptr<QAudioSource> m_source;
};

// Plays in pull mode: the sink reads the player through a stream that
// never ends.
class CQtSoundOutput final : public IWaveOutDevice {
public:
    CQtSoundOutput();
    ~CQtSoundOutput() override;

    bool Open(const CWaveFormat& format, CWavePlayer& player, std::string& error) override;
    void Close() override;
    int64_t PlayedMs() const override;

private:
    class CPullStream;
    std::unique_ptr<CPullStream> m_stream;
    std::unique_ptr<QAudioSink> m_sink;
};
