// The audio page recording through a device that delivers a wave file's
// sound from a thread of its own: the live waveform and elapsed time, the
// silence stop, the recording settings it edits, and a system without an
// input device.
#include "app/core/status_bar.h"
#include "app/panels/toolbox_window.h"
#include "app/shell/main_frame.h"
#include "app/sound/audio_panel.h"
#include "app/sound/sound_devices.h"
#include "app_fixture.h"
#include "figures/editing/tool_ids.h"
#include "media/wave_file.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"
#include "scene/tool_manager.h"
#include "scene/undo_manager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

// Delivers its bytes once, in chunks, from its own thread.
class CWaveInput final : public ISoundInputDevice {
public:
    CWaveInput(std::vector<uint8_t> data, bool available, std::atomic<bool>& finished)
        : m_data(std::move(data)), m_available(available), m_finished(finished) {}
    ~CWaveInput() override { Stop(); }

    bool IsAvailable() const override { return m_available; }
    bool Start(const CWaveFormat&, CSoundRecorder& recorder, std::string&) override {
        m_thread = std::thread([this, &recorder] {
            for (size_t at = 0; at < m_data.size(); at += 1000)
                recorder.OnCapturedData(m_data.data() + at,
                                        std::min<size_t>(1000, m_data.size() - at));
            m_finished = true;
        });
        return true;
    }
    void Stop() override {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::vector<uint8_t> m_data;
    bool m_available;
    std::atomic<bool>& m_finished;
    std::thread m_thread;
};

class CWaveDevices final : public ISoundDeviceProvider {
public:
    std::vector<std::string> InputNames() override {
        if (!available)
            return {};
        return {"Line in", "Microphone"};
    }
    std::unique_ptr<ISoundInputDevice> MakeInput(int index) override {
        madeFor = index;
        return std::make_unique<CWaveInput>(data, available, finished);
    }

    std::vector<uint8_t> data;
    bool available = true;
    int madeFor = -1;
    std::atomic<bool> finished{false};
};

// 8000 Hz 16-bit mono: a full-scale 50 Hz sine for seconds.
std::vector<uint8_t> SineBytes(double seconds, double amplitude) {
    std::vector<uint8_t> bytes;
    const int count = int(8000 * seconds);
    for (int i = 0; i < count; ++i) {
        const auto v = int16_t(std::lround(amplitude * std::sin(2 * M_PI * 50 * i / 8000.0)));
        bytes.push_back(uint8_t(uint16_t(v)));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return bytes;
}

class AudioPanelTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        setup.SetChannelsIndex(0);
        setup.SetBitsIndex(1);
        setup.SetSampleRate(8000);
    }

    // Records the devices' data into path through the page; true when the
    // device delivered it all.
    bool Record(CAudioPanel& panel, const std::string& path) {
        scene->SetAudioPath(path);
        panel.UpdateData(false);
        panel.BeginRecording();
        if (!panel.Recorder() || !panel.Recorder()->StartCapture())
            return false;
        return QTest::qWaitFor([&] { return devices.finished.load(); }, 5000);
    }

    CRecordSetup setup;
    CWaveDevices devices;
};

TEST_F(AudioPanelTest, ChosenNamesBecomeWaveFiles) {
    const struct {
        const char* chosen;
        const char* name;
    } cases[] = {
        {"/takes/take.mp3", "/takes/take.wav"}, {"/takes/take", "/takes/take.wav"},
        {"/takes/take.wav", "/takes/take.wav"}, {"/takes/take.wave", "/takes/take.wave.wav"},
        {"/takes/a.b", "/takes/a.b.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAudioPanel::WaveFileName(c.chosen), c.name);
}

TEST_F(AudioPanelTest, FormatControlsEditTheRecordingSettings) {
    CAudioPanel panel(*scene, devices, setup);
    panel.show();
    auto* device = panel.findChild<QComboBox*>(QStringLiteral("Device"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->count(), 2);
    const struct {
        const char* radio;
        int channels;
        int bits;
    } cases[] = {{"Stereo", 2, 16}, {"8 bit", 2, 8}, {"Mono", 1, 8}, {"16 Bit", 1, 16}};
    for (const auto& c : cases) {
        for (QRadioButton* radio : panel.findChildren<QRadioButton*>())
            if (radio->text() == QLatin1String(c.radio))
                radio->click();
        const CWaveFormat format = setup.GetFormat();
        EXPECT_EQ(format.channels, c.channels) << c.radio;
        EXPECT_EQ(format.bitsPerSample, c.bits) << c.radio;
        EXPECT_EQ(format.avgBytesPerSec, 8000u * c.channels * c.bits / 8) << c.radio;
    }
}

TEST_F(AudioPanelTest, RecordingDrawsTheWaveformAndWritesTheFile) {
    devices.data = SineBytes(1.2, 32767);
    CAudioPanel panel(*scene, devices, setup);
    panel.resize(300, 400);
    panel.show();
    const std::string path = TempPath("take.wav");
    ASSERT_TRUE(Record(panel, path));
    EXPECT_FALSE(panel.isEnabled());
    auto* waveform = panel.findChild<QWidget*>(QStringLiteral("Waveform"));
    auto* time = panel.findChild<QLabel*>(QStringLiteral("ElapsedTime"));
    ASSERT_TRUE(waveform && time);
    // The queued updates of the last buffers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return time->text() == QLatin1String("00 : 01"); }, 2000));
    QApplication::processEvents();
    const QImage image = waveform->grab().toImage();
    // A full-scale sine reaches the top and the bottom rows, green on black.
    int top = image.height();
    int bottom = -1;
    int greenColumns = 0;
    for (int x = 0; x < image.width(); ++x) {
        bool green = false;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == qRgb(0, 255, 0)) {
                green = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            } else {
                ASSERT_EQ(pixel, qRgb(0, 0, 0)) << x << "," << y;
            }
        }
        greenColumns += green;
    }
    EXPECT_LE(top, 1);
    EXPECT_GE(bottom, image.height() - 2);
    EXPECT_GE(greenColumns, image.width() - 1);

    panel.EndRecording();
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_EQ(panel.Recorder(), nullptr);
    EXPECT_EQ(panel.GetAudioFilePath(), path);
    // Black again once the recording is over.
    const QImage after = waveform->grab().toImage();
    EXPECT_EQ(after.pixel(after.width() / 2, after.height() / 2), qRgb(0, 0, 0));
    CWaveMmioFile wave;
    ASSERT_TRUE(wave.Open(path, nullptr, WaveMode::Read)) << wave.GetError();
    EXPECT_EQ(wave.GetSize(), devices.data.size());
    EXPECT_EQ(wave.GetFormat().samplesPerSec, 8000u);
}

// A recording whose file cannot be written at its end says so instead of
// ending as if the take were kept.
TEST_F(AudioPanelTest, ARecordingThatCannotBeWrittenIsReported) {
    devices.data = SineBytes(0.5, 8000);
    CAudioPanel panel(*scene, devices, setup);
    panel.Observer().Attach(scene);
    const std::string path = TempPath("take.wav");
    ASSERT_TRUE(Record(panel, path));
    // The name is taken by a folder meanwhile: the take cannot go there.
    std::filesystem::create_directories(path + "/inside");
    panel.EndRecording();
    EXPECT_EQ(panel.Recorder(), nullptr);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text.rfind("The recorded sound could not be written: " + path, 0),
              0u)
        << reports.entries[0].text;
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
}

TEST_F(AudioPanelTest, SilenceAfterSoundStopsTheRecordingOnce) {
    // Half a second of sound, then seven of silence: the stop comes once
    // the silence has lasted more than five whole seconds.
    devices.data = SineBytes(0.5, 20000);
    const std::vector<uint8_t> silence = SineBytes(7.0, 0);
    devices.data.insert(devices.data.end(), silence.begin(), silence.end());
    CAudioPanel panel(*scene, devices, setup);
    QSignalSpy stops(&panel, &CAudioPanel::silenceStop);
    ASSERT_TRUE(Record(panel, TempPath("quiet.wav")));
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_EQ(stops.count(), 1);
    panel.EndRecording();
}

TEST_F(AudioPanelTest, WithoutAnInputDeviceNothingIsRecorded) {
    devices.available = false;
    CAudioPanel panel(*scene, devices, setup);
    panel.show();
    auto* device = panel.findChild<QComboBox*>(QStringLiteral("Device"));
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->isEnabled());
    EXPECT_FALSE(Record(panel, TempPath("none.wav")));
    EXPECT_EQ(panel.GetRecordError(), "no input device");
    panel.EndRecording();
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(TempPath("none.wav")));
}

} // namespace

namespace {

// This machine may have sound devices or none (a CI runner): either way the
// system's devices answer at once, and a missing one says so.
TEST_F(AudioPanelTest, SystemDevicesAnswerWhetherOrNotThereAreAny) {
    const std::string path = TempPath("system.wav");
    CSoundRecorder recorder(std::make_unique<CQtSoundInput>(0));
    if (!CQtSoundInput(0).IsAvailable()) {
        EXPECT_FALSE(recorder.Prepare(path, setup.GetFormat()));
        EXPECT_EQ(recorder.GetError(), "no input device");
        EXPECT_FALSE(recorder.StartCapture());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    CWaveFormat format = setup.GetFormat();
    CWaveMmioFile wave;
    size_t done = 0;
    const std::vector<uint8_t> sound = SineBytes(0.1, 1000);
    ASSERT_TRUE(wave.Open(path, &format, WaveMode::Write));
    ASSERT_TRUE(wave.Write(sound.data(), sound.size(), done));
    ASSERT_TRUE(wave.Close());
    CWavePlayer player(std::make_unique<CQtSoundOutput>());
    if (!player.Play(path, 0.0f)) {
        EXPECT_FALSE(player.GetError().empty());
        EXPECT_EQ(player.GetPositionMs(), 0);
    }
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

// "Record sound" on a machine without an input device says so and does
// not start playback.
TEST_F(AudioPanelTest, RecordingWithoutAnInputDeviceIsReported) {
    if (CQtSoundInput(0).IsAvailable())
        GTEST_SKIP() << "this machine has an input device";
    BuildSampleProject(*scene);
    scene->SetAudioPath(TempPath("take.wav"));
    CMainFrame frame(*scene, context);
    frame.RecordSound();
    EXPECT_FALSE(frame.IsPlaying());
    EXPECT_EQ(frame.AudioPanel()->Recorder(), nullptr);
    EXPECT_TRUE(frame.AudioPanel()->isEnabled());
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "The sound cannot be recorded: no input device");
    EXPECT_FALSE(std::filesystem::exists(TempPath("take.wav")));
}

// Choosing the audio tool brings up the audio page, where the project's
// sound file is set; a page closed while the tool stays current stays
// closed, and choosing the tool again brings it back.
TEST_F(AudioPanelTest, ChoosingTheAudioToolShowsTheAudioPage) {
    BuildSampleProject(*scene);
    CMainFrame frame(*scene, context);
    // The page shows on the attribute panel, in its dock.
    auto* dock = frame.findChild<QDockWidget*>(QStringLiteral("AttributePanelDock"));
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(dock->isAncestorOf(frame.AudioPanel()));
    const auto shown = [&] { return !dock->isHidden() && frame.AudioPanel()->isVisibleTo(dock); };
    ASSERT_FALSE(shown());
    CToolManager& tools = scene->GetToolManager();
    const int audio = tools.FindToolIndex(kToolAudio);
    const int selection = tools.FindToolIndex(kToolSelection);
    ASSERT_GE(audio, 0);
    ASSERT_GE(selection, 0);

    ASSERT_TRUE(frame.Toolbox()->SelectToolByIndex(selection));
    EXPECT_FALSE(shown());
    ASSERT_TRUE(frame.Toolbox()->SelectToolByIndex(audio));
    EXPECT_TRUE(shown());
    dock->hide();
    scene->NotifyObservers(kHintAll);
    EXPECT_FALSE(shown());
    ASSERT_TRUE(frame.Toolbox()->SelectToolByIndex(selection));
    ASSERT_TRUE(frame.Toolbox()->SelectToolByIndex(audio));
    EXPECT_TRUE(shown());
    // A new project goes back to the selection tool without a notice of
    // its own; the idle update sees it, so the audio tool chosen next
    // shows the page again.
    dock->hide();
    scene->ResetProject();
    frame.UpdateFrame();
    ASSERT_TRUE(frame.Toolbox()->SelectToolByIndex(audio));
    EXPECT_TRUE(shown());
}

// A sound file that does not play leaves playback to the system clock and
// says why in the status bar, whether or not the machine has an output.
TEST_F(AudioPanelTest, PlaybackSaysWhenItsSoundDoesNotPlay) {
    BuildSampleProject(*scene);
    CWaveFormat format;
    format.bitsPerSample = 24;
    format.samplesPerSec = 8000;
    format.blockAlign = 3;
    format.avgBytesPerSec = 24000;
    CWaveMmioFile wave;
    ASSERT_TRUE(wave.Open(TempPath("deep.wav"), &format, WaveMode::Write));
    const std::vector<uint8_t> data(24000, 0);
    size_t done = 0;
    ASSERT_TRUE(wave.Write(data.data(), data.size(), done));
    ASSERT_TRUE(wave.Close());
    scene->SetAudioPath(TempPath("deep.wav"));
    CMainFrame frame(*scene, context);
    frame.AudioPanel()->UpdateData(false);
    frame.Play();
    ASSERT_TRUE(frame.IsPlaying());
    const std::string status = frame.StatusBar()->StatusText().toStdString();
    EXPECT_NE(status.find("The sound does not play: "), std::string::npos) << status;
    EXPECT_NE(status.find("deep.wav: cannot play format tag 1 with 24 bits"), std::string::npos)
        << status;
    frame.StopPlay();
    EXPECT_FALSE(frame.IsPlaying());
}

// Each edit of the sound file path is one undo step, which the page follows
// back and forth; an edit that keeps the path makes no step.
TEST_F(AudioPanelTest, SoundPathEditsUndoAndRedoOneByOne) {
    CAudioPanel panel(*scene, devices, setup);
    panel.Observer().Attach(scene);
    auto* edit = panel.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    CComandmanger& undo = scene->GetUndoManager();
    const std::string first = TempPath("first.wav"), second = TempPath("second.wav");
    for (const std::string& path : {first, second, second}) {
        edit->setText(QString::fromStdString(path));
        edit->setModified(true);
        emit edit->editingFinished();
    }
    EXPECT_EQ(scene->GetAudioPath(), second);
    // Each step is a before and an after record.
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 4);

    const struct {
        bool undo;
        std::string path;
    } steps[] = {{true, first}, {true, ""}, {false, first}, {false, second}};
    for (const auto& step : steps) {
        ASSERT_EQ(step.undo ? undo.Undo() : undo.Redo(), 1) << step.path;
        EXPECT_EQ(scene->GetAudioPath(), step.path);
        EXPECT_EQ(edit->text().toStdString(), step.path);
    }
    EXPECT_FALSE(undo.CanRedo());
    // Leaving the field without typing keeps the project's path.
    scene->SetAudioPath(first);
    emit edit->editingFinished();
    EXPECT_EQ(scene->GetAudioPath(), first);
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 4);
}

} // namespace
