// The "Audio" page: the project's sound file, the recording format of the
// recording settings, the input device, and while recording the elapsed
// time and a live waveform of the last buffers. Playback begins and ends
// the recording (BeginRecording, EndRecording); silence after sound stops
// it through silenceStop.
//
// The system's mixer (recording source lines and their volumes) has no
// counterpart in Qt Multimedia: the page has no source-line controls, and
// the silence test takes the line volume as 0.
#pragma once

#include "media/record_setup.h"
#include "media/sound_recorder.h"
#include "ui/option_panel.h"

#include <QWidget>

#include <memory>
#include <string>

class ISoundDeviceProvider;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Black, with the first channel of the last buffers in green while there
// are any.
class CWaveformView final : public QWidget {
    Q_OBJECT

public:
    explicit CWaveformView(QWidget* parent);
    void SetData(const CWaveFormat& format, std::vector<uint8_t> data);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CWaveFormat m_format;
    std::vector<uint8_t> m_data;
};

class CAudioPanel final : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 102;

    // devices: not owned; setup: the recording settings the page edits.
    CAudioPanel(CSceneManager& scene, ISoundDeviceProvider& devices, CRecordSetup& setup,
                QWidget* parent = nullptr);
    ~CAudioPanel() override;

    // The sound file when it names an existing file, else "".
    std::string GetAudioFilePath() const;
    // The name a chosen file gets: a three-letter extension becomes "wav",
    // a name without one gets ".wav".
    static std::string WaveFileName(const std::string& chosen);

    // Prepares the recorder (asking for a file first when there is none)
    // and disables the page. The capture starts with Recorder()->StartCapture.
    void BeginRecording();
    // Stops and closes the recorder, whatever state it is in, and enables
    // the page.
    void EndRecording();
    // Null while not recording.
    CSoundRecorder* Recorder() const { return m_recorder.get(); }
    // The reason the last recording could not be prepared.
    const std::string& GetRecordError() const { return m_recordError; }

    void LoadFromFigure(CGraph* figure) override;

signals:
    // Silence has followed sound for long enough.
    void silenceStop(SilenceMode mode);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void showEvent(QShowEvent* event) override;

private:
    class CDataSink;

    void PrepareRecording();
    void ChooseFile();
    void OnFormatChanged();
    void OnPathEdited();
    void FillDevices();
    void OnRecordedData(bool draw, bool stop, const QString& elapsed);

    ISoundDeviceProvider& m_devices;
    CRecordSetup& m_setup;
    QLineEdit* m_path = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_edit = nullptr;
    QComboBox* m_device = nullptr;
    QComboBox* m_rate = nullptr;
    QButtonGroup* m_bits = nullptr;
    QButtonGroup* m_channels = nullptr;
    QLabel* m_time = nullptr;
    CWaveformView* m_waveform = nullptr;
    bool m_devicesFilled = false;
    int m_deviceIndex = 0;
    CWaveFormat m_format;
    std::unique_ptr<CDataSink> m_sink;
    std::unique_ptr<CSoundRecorder> m_recorder;
    std::string m_recordError;
};
