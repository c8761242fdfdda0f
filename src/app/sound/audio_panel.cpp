/*
 * Lets the user pick the sound file, recording format and input device, and runs the recorder
 * while showing its progress. DoDataExchange moves values both ways between the controls and the
 * shared recording settings, while the path goes to the scene through OnPathEdited. BeginRecording
 * builds the recorder and then its sink; buffers reach the sink on the delivering thread and cross
 * to the page's thread as queued calls to OnRecordedData. EndRecording unhooks the sink before it
 * stops and frees the recorder, and late queued calls find no recorder and do nothing.
 */
#include "app/sound/audio_panel.h"

#include "app/sound/sound_devices.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "media/sound_levels.h"
#include "scene/audio_path_cmd.h"
#include "scene/scene_manager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <algorithm>

namespace {

// The name under which ChooseFile both loads and saves the last used folder.
constexpr const char* kFolderBlock = "OpenDir";

} // namespace

CWaveformView::CWaveformView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(60);
}

// Takes the samples by value so that a caller can move them in. An empty vector clears the view to
// black.
void CWaveformView::SetData(const CWaveFormat& format, std::vector<uint8_t> data) {
    m_format = format;
    m_data = std::move(data);
    update();
}

void CWaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_data.empty())
        return;
    // Worked out on each paint, because it depends on the current width.
    const int step = WaveformStep(m_format, m_data.size(), width());
    const std::vector<CWaveColumn> columns =
        WaveformColumns(m_format, m_data.data(), m_data.size(), 0, 0, width(), height(), step);
    painter.setPen(QPen(QColor(0, 255, 0), 0));
    // The trace starts at the middle of the left edge, and each column is joined to the end of the
    // one before, so it has no gaps.
    QPoint previous(0, height() / 2);
    for (const CWaveColumn& column : columns) {
        const QPoint from(column.x, column.from);
        const QPoint to(column.x, column.to);
        painter.drawLine(previous, from);
        painter.drawLine(from, to);
        previous = to;
    }
}

// Runs on the thread that delivers the sound: measures the silence there
// and hands what the page shows to the page's thread.
class CAudioPanel::CDataSink final : public IRecordDataSink {
public:
    CDataSink(CAudioPanel& panel, const CRecordSetup& setup, const CWaveFormat& format,
              CSoundRecorder& recorder)
        : m_panel(panel), m_format(format), m_monitor(setup, m_format), m_recorder(recorder) {}

    void OnData(const uint8_t* samples, size_t byteCount, bool draw) override {
        const bool stop =
            m_monitor.OnBuffer(samples, byteCount, 0) == CSilenceMonitor::Verdict::Stop;
        const QString elapsed = QString::fromStdString(m_recorder.GetElapsedText());
        // The queued call captures the page and not this sink, because EndRecording may destroy
        // the sink before the call runs.
        CAudioPanel* panel = &m_panel;
        // Dropped when the page is gone before it runs.
        QMetaObject::invokeMethod(
            panel, [panel, draw, stop, elapsed] { panel->OnRecordedData(draw, stop, elapsed); },
            Qt::QueuedConnection);
    }

private:
    CAudioPanel& m_panel;
    // Must stay declared before m_monitor, which is built from it: members are initialised in the
    // order of their declaration.
    CWaveFormat m_format;
    CSilenceMonitor m_monitor;
    CSoundRecorder& m_recorder;
};

CAudioPanel::CAudioPanel(CSceneManager& scene, ISoundDeviceProvider& devices, CRecordSetup& setup,
                         QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_devices(devices), m_setup(setup) {
    setWindowTitle(QStringLiteral("Audio"));
    auto* grid = new QGridLayout(this);
    // Advanced by the last widget of each row, so new rows can be put in without renumbering.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Audio File"), this), row++, 0, 1, 3);
    m_path = new QLineEdit(this);
    m_choose = new QPushButton(QStringLiteral("..."), this);
    m_edit = new QPushButton(QStringLiteral("Edit"), this);
    grid->addWidget(m_path, row, 0);
    grid->addWidget(m_choose, row, 1);
    grid->addWidget(m_edit, row++, 2);

    grid->addWidget(new QLabel(QStringLiteral("Device"), this), row, 0);
    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("Device"));
    grid->addWidget(m_device, row++, 1, 1, 2);

    m_bits = new QButtonGroup(this);
    m_channels = new QButtonGroup(this);
    // The ids are the values DoDataExchange passes to the settings: 0 and 1 for 8 and 16 bit, and
    // 0 and 1 for mono and stereo.
    const struct {
        QButtonGroup* group;
        const char* text;
        int id;
    } radios[] = {{m_bits, "8 bit", 0},
                  {m_bits, "16 Bit", 1},
                  {m_channels, "Mono", 0},
                  {m_channels, "Stereo", 1}};
    auto* formats = new QHBoxLayout;
    for (const auto& radio : radios) {
        auto* button = new QRadioButton(QString::fromLatin1(radio.text), this);
        radio.group->addButton(button, radio.id);
        formats->addWidget(button);
    }
    grid->addLayout(formats, row++, 0, 1, 3);
    m_rate = new QComboBox(this);
    // The entries follow the table's order, because saving uses the combo box index to look up the
    // same table.
    for (uint32_t rate : CRecordSetup::kSampleRates)
        m_rate->addItem(QStringLiteral("%1 Hz").arg(rate));
    grid->addWidget(m_rate, row++, 0, 1, 3);

    m_time = new QLabel(QStringLiteral("00 : 00"), this);
    m_time->setObjectName(QStringLiteral("ElapsedTime"));
    m_time->setAlignment(Qt::AlignCenter);
    QFont font = m_time->font();
    font.setItalic(true);
    m_time->setFont(font);
    m_time->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255)"));
    grid->addWidget(m_time, row++, 0, 1, 3);
    m_waveform = new CWaveformView(this);
    m_waveform->setObjectName(QStringLiteral("Waveform"));
    grid->addWidget(m_waveform, row++, 0, 1, 3);
    // The empty row after the last takes the spare height, keeping the controls at the top.
    grid->setRowStretch(row, 1);

    UpdateData(false);
    connect(m_choose, &QPushButton::clicked, this, &CAudioPanel::ChooseFile);
    connect(m_edit, &QPushButton::clicked, this, [this] {
        const std::string path = GetAudioFilePath();
        if (!path.empty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    });
    // The edit also finishes when it merely loses the focus: only a typed
    // change may replace the project's path.
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        if (!m_path->isModified())
            return;
        m_path->setModified(false);
        OnPathEdited();
    });
    // idClicked and activated fire only on the user's action, so filling the controls from the
    // settings does not write them back.
    connect(m_bits, &QButtonGroup::idClicked, this, &CAudioPanel::OnFormatChanged);
    connect(m_channels, &QButtonGroup::idClicked, this, &CAudioPanel::OnFormatChanged);
    connect(m_rate, &QComboBox::activated, this, &CAudioPanel::OnFormatChanged);
    connect(m_device, &QComboBox::activated, this, &CAudioPanel::OnFormatChanged);
}

// Stops a running recording while the page's widgets still exist; they are deleted later, by the
// base class.
CAudioPanel::~CAudioPanel() {
    EndRecording();
}

void CAudioPanel::showEvent(QShowEvent* event) {
    // The system's devices are asked for only once the page shows.
    FillDevices();
    COptionPanel::showEvent(event);
}

// Runs once, so a device attached after the first showing is not listed. The index is clamped to
// the list: 3 with two devices selects entry 1.
void CAudioPanel::FillDevices() {
    if (m_devicesFilled)
        return;
    m_devicesFilled = true;
    for (const std::string& name : m_devices.InputNames())
        m_device->addItem(QString::fromStdString(name));
    if (m_device->count() == 0) {
        m_device->addItem(QStringLiteral("no input device"));
        // The disabled state also tells DoDataExchange not to take the placeholder for a device
        // choice.
        m_device->setEnabled(false);
    }
    m_device->setCurrentIndex(std::clamp(m_deviceIndex, 0, m_device->count() - 1));
}

void CAudioPanel::DoDataExchange(CDataExchange& dx) {
    if (dx.IsSaving()) {
        // checkedId is -1 when no button is checked; that counts as the first choice.
        m_setup.SetChannelsIndex(std::max(m_channels->checkedId(), 0));
        m_setup.SetSampleRate(
            CRecordSetup::kSampleRates[size_t(std::max(m_rate->currentIndex(), 0))]);
        m_setup.SetBitsIndex(m_bits->checkedId());
        // While the box is disabled the earlier device index is kept.
        if (m_device->isEnabled())
            m_deviceIndex = std::max(m_device->currentIndex(), 0);
        return;
    }
    if (QAbstractButton* button = m_channels->button(m_setup.GetChannelsIndex()))
        button->setChecked(true);
    if (QAbstractButton* button = m_bits->button(m_setup.Is16Bit() ? 1 : 0))
        button->setChecked(true);
    m_rate->setCurrentIndex(m_setup.GetSampleRateIndex());
    // setText clears the edit's modified flag, so a path loaded here is not mistaken for a typed
    // one when the edit loses the focus.
    m_path->setText(QString::fromStdString(Scene().GetAudioPath()));
    m_edit->setEnabled(!GetAudioFilePath().empty());
}

void CAudioPanel::LoadFromFigure(CGraph*) {
    UpdateData(false);
}

void CAudioPanel::OnFormatChanged() {
    UpdateData(true);
}

void CAudioPanel::OnPathEdited() {
    ChangeAudioPath(Scene(), m_path->text().toStdString());
    m_edit->setEnabled(!GetAudioFilePath().empty());
}

std::string CAudioPanel::GetAudioFilePath() const {
    const QString path = m_path->text();
    // isFile is false for a folder as well as for a missing file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return path.toStdString();
}

std::string CAudioPanel::WaveFileName(const std::string& chosen) {
    // Only a dot exactly four characters from the end counts: "a.mp3" becomes "a.wav", but
    // "song.flac" becomes "song.flac.wav". The length test comes first because the unsigned
    // subtraction would wrap for shorter names.
    if (chosen.size() >= 4 && chosen[chosen.size() - 4] == '.')
        return chosen.substr(0, chosen.size() - 3) + "wav";
    return chosen + ".wav";
}

void CAudioPanel::ChooseFile() {
    std::vector<uint8_t> block;
    QString folder;
    // The block has no closing zero, so its size is passed along. If nothing can be loaded the
    // folder stays empty and the dialog chooses where to open.
    if (LoadDataFile(kFolderBlock, block))
        folder = QString::fromUtf8(reinterpret_cast<const char*>(block.data()), int(block.size()));
    const QString chosen =
        QFileDialog::getSaveFileName(this, QString(), folder, QStringLiteral("Wave File (*.wav)"));
    // Cancelling changes neither the path nor the remembered folder.
    if (chosen.isEmpty())
        return;
    const QString path = QString::fromStdString(WaveFileName(chosen.toStdString()));
    m_path->setText(path);
    // Called directly, since setText does not emit editingFinished.
    OnPathEdited();
    const QByteArray chosenFolder = (QFileInfo(path).absolutePath() + QLatin1Char('/')).toUtf8();
    SaveDataFile(kFolderBlock, chosenFolder.constData(), size_t(chosenFolder.size()));
}

// The page is disabled even when the preparation failed, so each call needs an EndRecording to
// enable it again.
void CAudioPanel::BeginRecording() {
    PrepareRecording();
    setEnabled(false);
}

void CAudioPanel::PrepareRecording() {
    // A second call while a recorder exists leaves it as it is.
    if (m_recorder)
        return;
    m_recordError.clear();
    if (m_path->text().isEmpty())
        ChooseFile();
    if (m_path->text().isEmpty()) {
        m_recordError = "no sound file chosen";
        return;
    }
    // Hands over a path that was typed but whose edit has not finished yet.
    OnPathEdited();
    // One copy of the format serves the recorder, the sink and the waveform, so they agree for the
    // whole recording.
    m_format = m_setup.GetFormat();
    m_recorder = std::make_unique<CSoundRecorder>(m_devices.MakeInput(m_deviceIndex));
    // Built after the recorder, because it keeps a reference to it.
    m_sink = std::make_unique<CDataSink>(*this, m_setup, m_format, *m_recorder);
    m_recorder->SetSink(m_sink.get());
    m_time->setText(QString::fromStdString(ElapsedText(m_format, 0)));
    // A recorder that cannot prepare stays: starting its capture fails.
    if (!m_recorder->Prepare(m_path->text().toStdString(), m_format))
        m_recordError = m_recorder->GetError();
}

void CAudioPanel::EndRecording() {
    if (m_recorder) {
        // Unhooked first, before the sink is freed below.
        m_recorder->SetSink(nullptr);
        // A recording that never started was reported by its starter.
        const bool capturing = m_recorder->IsCapturing();
        if (!m_recorder->Stop() && capturing)
            ReportMessage(m_recorder->IsCutShort() ? m_recorder->GetError()
                                                   : "The recorded sound could not be written: " +
                                                         m_recorder->GetError(),
                          ReportKind::Warning);
        m_recorder->Close();
        m_recorder.reset();
        m_sink.reset();
        m_waveform->SetData(m_format, {});
    }
    // Reached without a recorder too, which undoes a BeginRecording that gave up before making
    // one.
    setEnabled(true);
    // The recording may just have created the file, so the Edit button is checked again.
    m_edit->setEnabled(!GetAudioFilePath().empty());
}

void CAudioPanel::OnRecordedData(bool draw, bool stop, const QString& elapsed) {
    // A call queued before EndRecording can arrive after it, when the recorder is gone.
    if (!m_recorder)
        return;
    m_time->setText(elapsed);
    if (draw)
        m_waveform->SetData(m_format, m_recorder->GetHistory());
    // Shown in the task bar while the program is minimised.
    if (window()->isMinimized())
        QApplication::alert(window());
    // Kept last: a slot may end the recording and destroy the recorder, so nothing after this may
    // use it.
    if (stop)
        emit silenceStop(m_setup.silenceMode);
}
