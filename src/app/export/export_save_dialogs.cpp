/*
 * Provides the file dialogs of the exports on a common base that remembers a folder for each kind
 * of file and can carry a strip of options. The constructor opens at the remembered folder, a
 * derived class adds its controls through AddOptions, and Ask then runs the dialog or a supplied
 * answer and stores the folder of the result. Movie dialogs are set up from a CMovieFormat entry,
 * which the export command later uses to find the render function. The option values are read from
 * the controls after Ask, so the dialog must outlive the call.
 */
#include "app/export/export_save_dialogs.h"

#include "app/core/remembered_folder.h"
#include "foundation/io/data_files.h"
#include "media/mp3_encoder.h"
#include "media/record_setup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// The current-frame dialog's types, in filter order: BMP first, JPG second.
const QStringList& FrameImageFilters() {
    // OnTypeChange uses the index in this list to pick from kFrameSuffixes and to decide which
    // options show, so a new type needs an entry at the same place in both.
    static const QStringList filters{
        QStringLiteral("BMP(*.BMP) (*.BMP *.bmp)"), QStringLiteral("JPG(*.JPG) (*.JPG *.jpg)"),
        QStringLiteral("TGA(*.TGA) (*.TGA *.tga)"), QStringLiteral("GIF(*.GIF) (*.GIF *.gif)"),
        QStringLiteral("PNG(*.PNG) (*.PNG *.png)")};
    return filters;
}

const char* const kFrameSuffixes[] = {"BMP", "JPG", "TGA", "GIF", "PNG"};

// A string_view need not end in a zero byte, so the length is passed along.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

CExportSaveDialog::CExportSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                                     const QString& defaultSuffix, std::string folderBlock)
    : QFileDialog(parent, title), m_folderBlock(std::move(folderBlock)) {
    // The options strip needs Qt's own dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The patterns list both cases of the extension; the name shows one.
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(filter);
    setDefaultSuffix(defaultSuffix);
    // m_folderBlock is already set by the initialiser list, which RememberedFolder relies on here.
    setDirectory(RememberedFolder());
}

CExportSaveDialog::CExportSaveDialog(QWidget* parent, const CMovieFormat& format)
    : CExportSaveDialog(parent, FromView(format.saveTitle), FromView(format.saveFilter),
                        FromView(format.name), std::string(format.folderBlock)) {
    // Only the address is kept, so the format must outlive the dialog. Dialogs made with the other
    // constructor do not set it here.
    m_format = &format;
    // Such a movie export writes the chosen name in lower case with its
    // extension made sure of.
    if (format.completesName)
        SetWrittenPath([extension = std::string(".").append(format.name)](const QString& path) {
            return QString::fromStdString(CompleteExportPath(path.toStdString(), extension));
        });
}

// A supplied answer replaces exec, so accept and its question about replacing are not run. In both
// cases a cancelled dialog gives an empty path and leaves the remembered folder alone.
QString CExportSaveDialog::Ask(const std::function<QString(CExportSaveDialog&)>& answer) {
    QString path;
    if (answer)
        path = answer(*this);
    else if (exec() == QDialog::Accepted && !selectedFiles().isEmpty())
        path = selectedFiles().first();
    if (!path.isEmpty())
        RememberFolder(path);
    return path;
}

QString CExportSaveDialog::RememberedFolder() const {
    return FolderOrHome(LoadRememberedFolder(m_folderBlock.c_str()));
}

void CExportSaveDialog::RememberFolder(const QString& path) const {
    RememberFolderOf(m_folderBlock.c_str(), path, m_zeroEnded);
}

// The completed name serves only for this check; Ask still returns the name as it was chosen.
// Answering No, which is the default button, returns without closing the dialog, so another name
// can be typed.
void CExportSaveDialog::accept() {
    const QStringList chosen = selectedFiles();
    if (m_writtenPath && !chosen.isEmpty()) {
        // "Movie.MOV" is written as movie.mov: an existing movie.mov would
        // go without a word, as the dialog only knows of Movie.MOV.
        const QString written = m_writtenPath(chosen.first());
        // When both names are equal, the usual question of QFileDialog covers the file and a
        // second one would repeat it.
        if (written != chosen.first() && QFileInfo::exists(written) &&
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(written).fileName()),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    QFileDialog::accept();
}

// Relies on DontUseNativeDialog having been set in the constructor, as a native dialog has no Qt
// layout to extend.
void CExportSaveDialog::AddOptions(QWidget* options) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
        layout()->addWidget(options);
        return;
    }
    // rowCount is one past the last row index: in a grid of 4 rows the strip goes to row 4, below
    // the rest and across all columns.
    grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
}

CMovieSaveFileDlg::CMovieSaveFileDlg(QWidget* parent)
    : CExportSaveDialog(parent, MovieFormat("mov")), m_quality(new QButtonGroup(this)) {
    auto* box = new QGroupBox(QStringLiteral("Code quality:"));
    auto* row = new QHBoxLayout(box);
    // The ids count up from 0 in the order of kMovieQualityNames, and Quality casts them straight
    // to MovieQuality, so the names must follow the order of the enum.
    int id = 0;
    for (const std::string_view name : kMovieQualityNames) {
        auto* button = new QRadioButton(FromView(name), box);
        m_quality->addButton(button, id++);
        row->addWidget(button);
    }
    row->addStretch();
    SetQuality(MovieQuality::Normal);
    AddOptions(box);
}

MovieQuality CMovieSaveFileDlg::Quality() const {
    // checkedId is -1 when no button is checked; that becomes 0, the first quality.
    return MovieQuality(std::max(m_quality->checkedId(), 0));
}

void CMovieSaveFileDlg::SetQuality(MovieQuality quality) {
    m_quality->button(int(quality))->setChecked(true);
}

CFLCSaveFileDlg::CFLCSaveFileDlg(QWidget* parent) : CExportSaveDialog(parent, MovieFormat("flc")) {}

CSwfSaveFileDlg::CSwfSaveFileDlg(QWidget* parent)
    : CExportSaveDialog(parent, MovieFormat("swf")), m_frameRate(new QSpinBox),
      m_quality(new QSpinBox), m_jpeg(new QCheckBox(QStringLiteral("Jpeg Compress"))),
      m_bitrate(new QComboBox) {
    m_frameRate->setRange(1, 100);
    m_frameRate->setValue(30);
    m_quality->setRange(kMinPercentQuality, kMaxPercentQuality);
    m_quality->setValue(kDefaultPercentQuality);
    m_jpeg->setChecked(true);
    for (int rate : kMp3Bitrates)
        m_bitrate->addItem(QStringLiteral("%1 kbps").arg(rate));
    // The stored index may not fit the list; anything outside it selects the first bitrate.
    const int index = GetRecordSetup().bitrateIndex;
    m_bitrate->setCurrentIndex(index >= 0 && index < m_bitrate->count() ? index : 0);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    auto* frameRateLabel = new QLabel(QStringLiteral("Frame Rate"));
    // These controls keep their values but are not shown. Hiding each one explicitly matters,
    // because a child hidden this way stays hidden when the dialog is shown.
    for (QWidget* hidden : std::initializer_list<QWidget*>{frameRateLabel, m_frameRate, m_jpeg}) {
        row->addWidget(hidden);
        hidden->hide();
    }
    row->addWidget(new QLabel(QStringLiteral("Quality")));
    row->addWidget(m_quality);
    row->addWidget(new QLabel(QStringLiteral("Audio Data Rate")));
    row->addWidget(m_bitrate);
    row->addStretch();
    AddOptions(strip);
}

// The spin box limits the value to 1 to 100, so 0 is kept as 1 and 120 as 100.
void CSwfSaveFileDlg::SetFrameRate(int framesPerSecond) {
    m_frameRate->setValue(framesPerSecond);
}

int CSwfSaveFileDlg::FrameRate() const {
    return m_frameRate->value();
}

int CSwfSaveFileDlg::Quality() const {
    return m_quality->value();
}

int CSwfSaveFileDlg::Bitrate() const {
    // The combo box is filled in the order of kMp3Bitrates, so its index picks the rate directly.
    // With no current entry the index is -1, which the clamp turns into 0.
    return kMp3Bitrates[std::clamp(m_bitrate->currentIndex(), 0, int(std::size(kMp3Bitrates)) - 1)];
}

CGifSaveFileDlg::CGifSaveFileDlg(QWidget* parent) : CExportSaveDialog(parent, MovieFormat("gif")) {}

CFrameSaveFileDlg::CFrameSaveFileDlg(QWidget* parent)
    : CExportSaveDialog(parent, QStringLiteral("Select Image File"),
                        FrameImageFilters().join(QStringLiteral(";;")), QStringLiteral("BMP"),
                        "RenderFRAMEFilePath"),
      m_quality(new QSpinBox), m_qualityLabel(new QLabel(QStringLiteral("JPEG Compress quality"))),
      m_trueColour(new QCheckBox(QStringLiteral("Save True Color Bitmap "))) {
    SetFolderZeroEnded();
    m_quality->setRange(kMinPercentQuality, kMaxPercentQuality);
    m_quality->setValue(kDefaultPercentQuality);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_trueColour);
    row->addWidget(m_qualityLabel);
    row->addWidget(m_quality);
    row->addStretch();
    AddOptions(strip);
    connect(this, &QFileDialog::filterSelected, this, &CFrameSaveFileDlg::OnTypeChange);
    // Connecting does not emit the signal, so the options for the first type have to be set up
    // once by hand.
    OnTypeChange(selectedNameFilter());
}

int CFrameSaveFileDlg::JpegQuality() const {
    return m_quality->value();
}

bool CFrameSaveFileDlg::TrueColour() const {
    return m_trueColour->isChecked();
}

void CFrameSaveFileDlg::OnTypeChange(const QString& filter) {
    // The filter may come without its patterns, "JPG(*.JPG)".
    int type = 0;
    // Compares only the part before the first space, so the short form "JPG(*.JPG)" and the full
    // filter both give type 1. A filter that matches nothing stays at 0, BMP.
    for (int i = 0; i < FrameImageFilters().size(); ++i)
        if (FrameImageFilters()[i].startsWith(filter.section(QLatin1Char(' '), 0, 0)))
            type = i;
    // The true colour box belongs to BMP and the quality to JPG; the other types show neither.
    // Hidden controls keep their values, and the getters still return them.
    m_trueColour->setVisible(type == 0);
    m_qualityLabel->setVisible(type == 1);
    m_quality->setVisible(type == 1);
    // A name typed without an extension gets this suffix, which is how ExportCurrentFrame can tell
    // the image type from the path.
    setDefaultSuffix(QString::fromLatin1(kFrameSuffixes[type]));
}
