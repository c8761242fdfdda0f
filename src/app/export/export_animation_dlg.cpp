/*
 * Lets the user pick format, codec, quality, rate and frame range, then renders to the chosen
 * file. OnRender asks for the file, checks for frame files that would be replaced, and runs
 * RenderAvi or RenderSequence inside the optional render scope. Those hand the dialog itself to
 * the exporter as its progress object: SetProgress shows the frame, and IsCancelled serves events
 * so that "Stop" can be pressed. m_rendering ties this together, since the same button starts and
 * stops, and clearing the flag is what cancels. Format and codec go to the profile when the dialog
 * is destroyed.
 */
#include "app/export/export_animation_dlg.h"

#include "app/core/app_paths.h"
#include "app/core/status_bar.h"
#include "app/export/export_save_dialogs.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/ascii_case.h"
#include "foundation/io/report.h"
#include "media/movie_formats.h"
#include "scene/scene_manager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

const QString kProfileSection = QStringLiteral("Video Render");
const QString kFormatKey = QStringLiteral("Format");
const QString kCodecKey = QStringLiteral("Codec");

using Format = CExportAnimationDlg::Format;

// The format table's row of each choice.
const CMovieFormat& FormatRow(Format format) {
    switch (format) {
    case Format::Avi:
        return MovieFormat("avi");
    case Format::Bmp:
        return MovieFormat("bmp");
    case Format::Tga:
        return MovieFormat("tga");
    case Format::Jpeg:
        return MovieFormat("jpg");
    }
    // Reached only by a value outside the enum; it gets the same row as JPEG, the default format.
    return MovieFormat("jpg");
}

// The row of the format the dialog writes for the chosen file, by its
// extension in any case; null for a file it writes nothing to.
const CMovieFormat* WrittenFormat(const QString& path) {
    // The part after the last dot counts, in lower case: "Clip.v2.AVI" is looked up as "avi". A
    // known format with an empty animationFilter is refused like an unknown one.
    const CMovieFormat* format =
        FindMovieFormat(AsciiLower(QFileInfo(path).suffix().toStdString()));
    return format && !format->animationFilter.empty() ? format : nullptr;
}

// The message of a failed AVI.
constexpr const char* kCreateAviErrorText = "Create AVI File Error!";

// Opens the profile's INI file anew for each use. QSettings cannot be copied, so the object has to
// be built directly in the return statement.
QSettings Profile() {
    return QSettings(ProfilePath(), QSettings::IniFormat);
}

// The id is what checkedId() and idClicked report later. The format buttons therefore use the
// numbers of the Format enum, and the quality buttons 0 to 2.
QRadioButton* AddRadio(QButtonGroup* group, QLayout* layout, const char* text, int id) {
    auto* button = new QRadioButton(QString::fromLatin1(text));
    group->addButton(button, id);
    layout->addWidget(button);
    return button;
}

} // namespace

CExportAnimationDlg::CExportAnimationDlg(CSceneManager& scene, QWidget* parent)
    : QDialog(parent), m_scene(scene), m_fileName(new QLineEdit), m_frame(new QLineEdit),
      m_format(new QButtonGroup(this)), m_codec(new QComboBox), m_quality(new QButtonGroup(this)),
      m_rate(new QSpinBox), m_start(new QSpinBox), m_end(new QSpinBox),
      m_render(new QPushButton(QStringLiteral("Render"))),
      m_exit(new QPushButton(QStringLiteral("Exit"))) {
    setWindowTitle(QStringLiteral("Export Animation"));
    // Paired with SetExporting(false) in the destructor, so the scene is released however the
    // dialog ends.
    m_scene.SetExporting(true);

    m_fileName->setReadOnly(true);
    m_fileName->setMinimumWidth(260);
    m_frame->setReadOnly(true);
    m_frame->setText(QStringLiteral("0"));
    auto* files = new QFormLayout;
    files->addRow(QStringLiteral("File Name"), m_fileName);
    files->addRow(QStringLiteral("Current Rendering Frame:"), m_frame);

    auto* formatBox = new QGroupBox(QStringLiteral("Format"));
    auto* formats = new QVBoxLayout(formatBox);
    AddRadio(m_format, formats, "AVI [ Video for windows format ]", int(Format::Avi));
    AddRadio(m_format, formats, "Bmp Sequence", int(Format::Bmp));
    AddRadio(m_format, formats, "TGA Sequence", int(Format::Tga));
    AddRadio(m_format, formats, "JPEG Sequence", int(Format::Jpeg));
    // The AVI encoders this FFmpeg has, in place of the system's codec
    // choice.
    for (const CAviCodec& codec : AvailableAviCodecs())
        m_codec->addItem(QString::fromStdString(codec.title), QString::fromStdString(codec.id));
    // The codec of the last time, when this FFmpeg still has it.
    const QString codec =
        Profile().value(kProfileSection + QLatin1Char('/') + kCodecKey).toString();
    // findData gives -1 for a codec that is not in the list. The choice then falls to "mjpeg", and
    // if that is missing too, to the first entry. With no codecs at all the box stays at -1, which
    // the destructor tests for.
    int codecIndex = m_codec->findData(codec);
    if (codecIndex < 0)
        codecIndex = std::max(m_codec->findData(QStringLiteral("mjpeg")), 0);
    m_codec->setCurrentIndex(codecIndex);
    auto* codecRow = new QHBoxLayout;
    codecRow->addWidget(new QLabel(QStringLiteral("Video codec:")));
    codecRow->addWidget(m_codec, 1);
    formats->addLayout(codecRow);

    auto* qualityBox = new QGroupBox(QStringLiteral("Output Quality"));
    auto* qualities = new QHBoxLayout(qualityBox);
    AddRadio(m_quality, qualities, "Low", 0);
    AddRadio(m_quality, qualities, "Middle", 1);
    AddRadio(m_quality, qualities, "High", 2);
    // button() returns null for an id without a button, so a quality outside 0 to 2 must be
    // brought into range before the next line uses it.
    const int quality = std::clamp(m_scene.GetQuality(), 0, 2);
    m_quality->button(quality)->setChecked(true);

    int first = 0, count = 0;
    m_scene.GetFrameRange(first, count);
    m_rate->setRange(1, 50);
    m_rate->setValue(std::clamp(int(m_scene.GetProjectSettings()[ProjectWord::FrameRate]), 1, 50));
    // The upper limit never drops below first, which keeps the range valid when count is smaller.
    // The end is exclusive: with first 0 and count 100 the boxes open at 0 and 100, meaning frames
    // 0 to 99.
    m_start->setRange(first, std::max(first, count));
    m_start->setValue(first);
    m_end->setRange(first, std::max(first, count));
    m_end->setValue(count);
    auto* frames = new QFormLayout;
    frames->addRow(QStringLiteral("Frames Per Second:"), m_rate);
    frames->addRow(QStringLiteral("Frames Start:"), m_start);
    frames->addRow(QStringLiteral("Frames End:"), m_end);

    m_render->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_render);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(formatBox);
    layout->addWidget(qualityBox);
    layout->addLayout(frames);
    layout->addLayout(buttons);

    // 3 is Format::Jpeg, used when the profile has no entry. A stored number outside the enum is
    // clamped, so 7 becomes 3 and SetFormat always finds a button.
    const int stored = Profile().value(kProfileSection + QLatin1Char('/') + kFormatKey, 3).toInt();
    SetFormat(Format(std::clamp(stored, 0, 3)));

    // idClicked reports clicks by the user and not setChecked, which is why SetFormat calls
    // OnFormat itself.
    connect(m_format, &QButtonGroup::idClicked, this, [this] { OnFormat(); });
    connect(m_quality, &QButtonGroup::idClicked, this, &CExportAnimationDlg::OnQuality);
    connect(m_render, &QPushButton::clicked, this, &CExportAnimationDlg::OnRender);
    connect(m_exit, &QPushButton::clicked, this, &CExportAnimationDlg::reject);
}

// The child widgets still exist while this body runs, because Qt deletes them in the base class
// destructors; the choices can be read here.
CExportAnimationDlg::~CExportAnimationDlg() {
    QSettings profile = Profile();
    profile.setValue(kProfileSection + QLatin1Char('/') + kFormatKey, int(GetFormat()));
    // Without a selected codec the entry in the profile is left as it was.
    if (m_codec->currentIndex() >= 0)
        profile.setValue(kProfileSection + QLatin1Char('/') + kCodecKey, m_codec->currentData());
    m_scene.SetExporting(false);
}

CExportAnimationDlg::Format CExportAnimationDlg::GetFormat() const {
    // checkedId() is -1 while no button is checked; that counts as 0, the AVI format.
    return Format(std::max(m_format->checkedId(), 0));
}

void CExportAnimationDlg::SetFormat(Format format) {
    m_format->button(int(format))->setChecked(true);
    OnFormat();
}

void CExportAnimationDlg::OnFormat() {
    // The codec matters to the AVI alone, so the box is greyed for the sequences but keeps its
    // selection.
    m_codec->setEnabled(GetFormat() == Format::Avi);
}

void CExportAnimationDlg::OnQuality(int quality) {
    // The choice applies to all rendering at once.
    m_scene.SetQuality(quality);
}

void CExportAnimationDlg::reject() {
    // Events are served in the middle of a render, so Exit or Escape can arrive while the render
    // loop is still using this dialog. Ignoring them keeps the dialog alive until the loop has
    // returned.
    if (!m_rendering)
        QDialog::reject();
}

void CExportAnimationDlg::OnRender() {
    // This branch runs nested: the click on "Stop" is delivered by IsCancelled while the first
    // OnRender is still on the stack. It just clears the flag, and IsCancelled then reports true
    // to the exporter.
    if (m_rendering) {
        EndRender();
        return;
    }
    // A string_view need not end in a null character, so its length is passed along.
    const std::string_view filter = FormatRow(GetFormat()).animationFilter;
    if (!ChooseOutputFile(QString::fromLatin1(filter.data(), qsizetype(filter.size()))) ||
        !ConfirmReplacingFrameFiles())
        return;
    BeginRender();
    m_scene.MarkAllModified();
    // Taken before the render puts its own text in the pane.
    const QString shown = m_statusBar ? m_statusBar->StatusText() : QString();
    // The extension of the chosen file decides what is written, not the checked button: with "AVI"
    // checked, a name ending in ".bmp" is handled by the BMP row.
    const CMovieFormat* written = WrittenFormat(OutputPath());
    const auto render = [this, written] {
        // The one movie the dialog offers is the AVI.
        if (written && written->oneFile)
            RenderAvi();
        else if (written)
            RenderSequence();
    };
    // The scope must call render before it returns, because the lines below treat the rendering as
    // over.
    if (m_scope)
        m_scope(render);
    else
        render();
    // Whatever stopped it, the dialog is idle again (another ending renders
    // nothing).
    EndRender();
    m_scene.MarkAllModified();
    // The bar goes and the message pane shows what it showed before, as
    // after the other exports.
    if (m_statusBar) {
        m_statusBar->SetProgressPos(0);
        m_statusBar->SetStatusText(shown);
    }
}

bool CExportAnimationDlg::ChooseOutputFile(const QString& filter) {
    // A name typed without an extension gets the format's in capitals.
    const QString suffix =
        QString::fromStdString(AsciiUpper(std::string(FormatRow(GetFormat()).name)));
    // Built even when m_choose gives the answer, since RememberFolder below is called on it in
    // both cases.
    CExportSaveDialog dialog(this, QStringLiteral("Select Output File"), filter, suffix,
                             "RenderFilePath");
    QString path;
    if (m_choose)
        path = m_choose(filter);
    else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        path = dialog.selectedFiles().first();
    if (path.isEmpty())
        return false;
    dialog.RememberFolder(path);
    m_outputPath = path;
    m_fileName->setText(path);
    // A negative type means the extension is not recognised, and OnRender then stops before
    // anything is rendered. The path has been remembered and shown by that time.
    return ImageTypeFromExtension(path.toStdString()) >= 0;
}

bool CExportAnimationDlg::ConfirmReplacingFrameFiles() {
    // The save dialog asked about the name chosen; the frames go to names
    // made from it.
    const CMovieFormat* written = WrittenFormat(OutputPath());
    // A single-file movie has just the one name, which the save dialog has dealt with. A file of
    // no written format gets no frames, so there is nothing to ask.
    if (!written || written->oneFile)
        return true;
    const std::string path = OutputPath().toStdString();
    QString first;
    int existing = 0;
    // Stops before the end value, like the render: 10 to 13 checks frames 10, 11 and 12. The names
    // come from SequenceFrameName, the function RenderSequence uses, so both mean the same files.
    for (int i = m_start->value(); i < m_end->value(); ++i) {
        const QString name = QString::fromStdString(SequenceFrameName(path, i));
        if (!QFileInfo::exists(name))
            continue;
        // Keeps the first name found and counts them all. Three existing files give the first name
        // "and 2 more".
        if (existing++ == 0)
            first = QFileInfo(name).fileName();
    }
    if (existing == 0)
        return true;
    const QString text =
        existing == 1
            ? QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(first)
            : QStringLiteral("%1 and %2 more frame files of this name already exist.\nDo you "
                             "want to replace them?")
                  .arg(first)
                  .arg(existing - 1);
    // Any answer but Ok counts as a refusal, and OnRender returns without rendering.
    return ReportMessage(text.toStdString(), ReportKind::Question) == ReportAnswer::Ok;
}

// Must come before the exporter starts: IsCancelled reports true whenever m_rendering is false.
// The frame counter restarts so that a second render again counts from its own first frame.
void CExportAnimationDlg::BeginRender() {
    m_rendering = true;
    m_framesStarted = 0;
    m_render->setText(QStringLiteral("Stop"));
}

void CExportAnimationDlg::EndRender() {
    m_rendering = false;
    m_render->setText(QStringLiteral("Render"));
}

void CExportAnimationDlg::ShowProgress(const QString& name, int frame) {
    m_frame->setText(QString::number(frame));
    if (!name.isEmpty())
        m_fileName->setText(name);
    // The bar's position is relative to the start, as its range is the number of frames: frame 25
    // of a render from 20 stands at 5.
    if (m_statusBar)
        m_statusBar->SetProgressPos(frame - m_start->value());
}

void CExportAnimationDlg::SetProgress(int thousandths) {
    // Called once before each frame, and with 1000 at the end.
    if (thousandths < 1000)
        ShowProgress(QString(), m_start->value() + m_framesStarted++);
}

// Called by the exporter during its loop. Serving the events here keeps the window drawn and lets
// a click on "Stop" through, so the flag must be read after processEvents and not before.
bool CExportAnimationDlg::IsCancelled() {
    if (m_beforeEvents)
        m_beforeEvents();
    QCoreApplication::processEvents();
    return !m_rendering;
}

void CExportAnimationDlg::RenderAvi() {
    // Both values are read once, so the exporter and the progress range work from the same pair.
    const CExportFrames frames{m_start->value(), m_end->value()};
    if (m_statusBar) {
        m_statusBar->SetProgressRange(frames.end - frames.first);
        m_statusBar->SetStatusText(QStringLiteral("Rendering Process"));
    }
    CAviSettings settings;
    settings.codec = m_codec->currentData().toString().toStdString();
    settings.framesPerSecond = m_rate->value();
    settings.frames = frames;
    const CExportResult result =
        RenderAviMovie(m_scene, OutputPath().toStdString(), settings, *this);
    // A stopped render is not a failure and brings no message. The fixed text is shown for every
    // AVI failure, with the exporter's own error passed along as the third argument.
    if (result.status == ExportStatus::Failed)
        ReportMessage(kCreateAviErrorText, ReportKind::Error, result.error);
}

void CExportAnimationDlg::RenderSequence() {
    const CExportFrames frames{m_start->value(), m_end->value()};
    if (m_statusBar) {
        m_statusBar->SetProgressRange(frames.end - frames.first);
        m_statusBar->SetStatusText(QStringLiteral("Rendering Process"));
    }
    const std::string path = OutputPath().toStdString();
    CSequenceSettings settings;
    settings.frames = frames;
    // The exporter asks for each file's name through this function, which also shows it in the
    // dialog. The path is captured by value, so the function holds its own copy.
    settings.frameName = [this, path](int frame) {
        std::string name = SequenceFrameName(path, frame);
        m_fileName->setText(QString::fromStdString(name));
        return name;
    };
    const CExportResult result = RenderFrameSequence(m_scene, settings, *this);
    // Puts the chosen name back in place of the last frame's, whether the sequence finished,
    // stopped or failed.
    m_fileName->setText(OutputPath());
    if (result.status == ExportStatus::Failed)
        ReportMessage(result.error, ReportKind::Error);
}
