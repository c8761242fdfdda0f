/*
 * Builds and runs the dialog that collects what a self-running package contains and keeps an
 * estimate of its size up to date. Font and colour live only in m_attrib, while the other settings
 * stay in their controls until CreateAnimAttrib merges both into one record. A change of style or
 * dimensions goes through OnStyleChange, which measures the picture block and then calls
 * EstimateSize; a change of sound or message calls EstimateSize directly. The caller supplies the
 * other sizes through SetSizes and reads the paths and the record after DoModal returns, while the
 * dialog object still exists.
 */
#include "app/export/export_package_dialog.h"

#include "app/core/app_paths.h"
#include "app/export/export_save_dialogs.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "media/exe_package.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The constructor reads these profile keys and the destructor writes them, so both must use the
// same names.
constexpr const char* kWidthKey = "EXE Export/Width";
constexpr const char* kHeightKey = "EXE Export/Height";
constexpr int kPreviewSize = 96;

// QSettings cannot be copied; returning it as a temporary builds it directly in the caller's
// variable. Values written to it are flushed when that variable is destroyed.
QSettings Profile() {
    return QSettings(ProfilePath(), QSettings::IniFormat);
}

// The range must come before the value: a new QSpinBox goes only up to 99, so 256 set first would
// be cut to 99.
QSpinBox* MakeSpin(int low, int high, int value) {
    auto* spin = new QSpinBox;
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

// A radio group of two choices in a row; id = index.
QButtonGroup* MakeRadios(QWidget* owner, QHBoxLayout* row, const char* first, const char* second,
                         int checked) {
    // The group belongs to owner, but it is no widget and does not own the buttons; they get their
    // parent from the layout the row is added to.
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (const char* text : {first, second}) {
        auto* button = new QRadioButton(QString::fromLatin1(text));
        group->addButton(button, id++);
        row->addWidget(button);
    }
    // checked must be 0 or 1, as button() returns null for an id that is not in the group.
    group->button(checked)->setChecked(true);
    return group;
}

} // namespace

// The controls must all exist before FillStyleList runs, because it ends in OnStyleChange and
// EstimateSize, which read them. The signals are connected last, so filling the controls triggers
// no slots.
CExportPackageDlg::CExportPackageDlg(QWidget* parent)
    : QDialog(parent), m_styles(new QListWidget), m_preview(new QLabel), m_sound(new QLineEdit),
      m_exe(new QLineEdit), m_message(new QLineEdit), m_size(new QLineEdit),
      m_chooseSound(new QPushButton(QStringLiteral("..."))),
      m_chooseExe(new QPushButton(QStringLiteral("..."))),
      m_importStyle(new QPushButton(QStringLiteral("Import Style"))),
      m_font(new QPushButton(QStringLiteral("Font"))), m_colour(new QPushButton),
      m_start(new QComboBox), m_end(new QComboBox) {
    setWindowTitle(QStringLiteral("Export Animation Package"));
    const QSettings profile = Profile();
    // The profile can hold anything: a missing entry gives 256, text that is no number gives 0 and
    // so 48, and 5000 becomes 1000. The limits match those of the spin boxes below.
    m_attrib.width = std::clamp(profile.value(kWidthKey, 256).toInt(), 48, 1000);
    m_attrib.height = std::clamp(profile.value(kHeightKey, 256).toInt(), 48, 1000);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Message Box Style")), row++, 0, 1, 3);
    m_styles->setObjectName(QStringLiteral("Style"));
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    // The list spans two rows, beside the preview in the first and the import button in the
    // second; row therefore advances once with each of those two.
    grid->addWidget(m_styles, row, 0, 2, 2);
    grid->addWidget(m_preview, row++, 2);
    grid->addWidget(m_importStyle, row++, 2);

    const auto addPathRow = [&](const char* label, QLineEdit* edit, QPushButton* button) {
        grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row++, 2);
    };
    addPathRow("Select sound file", m_sound, m_chooseSound);
    addPathRow("Generate executable file", m_exe, m_chooseExe);
    grid->addWidget(new QLabel(QStringLiteral("Enter message")), row, 0);
    grid->addWidget(m_message, row, 1);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_font);
    fontRow->addWidget(m_colour);
    grid->addLayout(fontRow, row++, 2);

    // An item's index is the position value stored in the record, so the order of
    // kPackagePositionNames must match those values.
    for (QComboBox* combo : {m_start, m_end})
        for (const char* name : kPackagePositionNames)
            combo->addItem(QString::fromLatin1(name));
    m_start->setObjectName(QStringLiteral("StartPosition"));
    m_end->setObjectName(QStringLiteral("EndPosition"));
    m_start->setCurrentIndex(m_attrib.startPosition);
    m_end->setCurrentIndex(m_attrib.endPosition);
    grid->addWidget(new QLabel(QStringLiteral("Start position")), row, 0);
    grid->addWidget(m_start, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("End position")), row, 0);
    grid->addWidget(m_end, row++, 1);

    auto* dimensionRow = new QHBoxLayout;
    // The button ids are the mode values themselves: 0 for the default and 1 for the custom size.
    // The loop choice below works the same way.
    m_dimension = MakeRadios(this, dimensionRow, "Default Dimensions", "Custom Dimensions",
                             m_attrib.dimensionMode);
    m_width = MakeSpin(48, 1000, m_attrib.width);
    m_height = MakeSpin(48, 1000, m_attrib.height);
    m_width->setObjectName(QStringLiteral("Width"));
    m_height->setObjectName(QStringLiteral("Height"));
    dimensionRow->addWidget(m_width);
    dimensionRow->addWidget(new QLabel(QStringLiteral("x")));
    dimensionRow->addWidget(m_height);
    grid->addLayout(dimensionRow, row++, 0, 1, 3);

    auto* loopRow = new QHBoxLayout;
    m_loop = MakeRadios(this, loopRow, "Loop Infinitely", "Loop Count", m_attrib.loopMode);
    m_loopCount = MakeSpin(1, 65536, m_attrib.loopCount);
    m_loopCount->setObjectName(QStringLiteral("LoopCount"));
    loopRow->addWidget(m_loopCount);
    loopRow->addStretch();
    grid->addLayout(loopRow, row++, 0, 1, 3);

    m_colour->setObjectName(QStringLiteral("TextColour"));
    m_size->setReadOnly(true);
    m_size->setObjectName(QStringLiteral("TotalSize"));
    grid->addWidget(new QLabel(QStringLiteral("Total file size")), row, 0);
    // Room for the estimate's longest text.
    grid->addWidget(m_size, row++, 1, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttons, row, 0, 1, 3);

    FillStyleList();
    ShowColour();
    connect(buttons, &QDialogButtonBox::accepted, this, &CExportPackageDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExportPackageDlg::reject);
    connect(m_styles, &QListWidget::currentRowChanged, this, &CExportPackageDlg::OnStyleChange);
    connect(m_chooseSound, &QPushButton::clicked, this, &CExportPackageDlg::OnChooseSound);
    connect(m_chooseExe, &QPushButton::clicked, this, &CExportPackageDlg::OnChooseExe);
    connect(m_importStyle, &QPushButton::clicked, this, &CExportPackageDlg::OnImportStyle);
    connect(m_font, &QPushButton::clicked, this, &CExportPackageDlg::OnFont);
    connect(m_colour, &QPushButton::clicked, this, &CExportPackageDlg::OnColour);
    // These two only redo the sum. They leave the style block alone, which would have to be built
    // again at each keystroke.
    connect(m_sound, &QLineEdit::textChanged, this, &CExportPackageDlg::EstimateSize);
    connect(m_message, &QLineEdit::textChanged, this, &CExportPackageDlg::EstimateSize);
    // The style picture is scaled to a custom size: its block changes.
    connect(m_dimension, &QButtonGroup::idClicked, this, &CExportPackageDlg::OnStyleChange);
    for (QSpinBox* spin : {m_width, m_height})
        connect(spin, &QSpinBox::valueChanged, this, &CExportPackageDlg::OnStyleChange);
}

// Runs after OK and after Cancel alike, so the size is kept in both cases. The spin boxes are
// still alive here, since the base class deletes the child widgets after this body.
CExportPackageDlg::~CExportPackageDlg() {
    QSettings profile = Profile();
    profile.setValue(kWidthKey, m_width->value());
    profile.setValue(kHeightKey, m_height->value());
}

// Without a value for animationBytes the total leaves the animation out and SizeText says so.
void CExportPackageDlg::SetSizes(std::optional<uint64_t> animationBytes, uint64_t playerBytes) {
    m_animationBytes = animationBytes;
    m_playerBytes = playerBytes;
    EstimateSize();
}

int CExportPackageDlg::DoModal() {
    // exec() would block every other window of the program.
    setWindowModality(Qt::NonModal);
    // Clears the result of an earlier run, so only an accept during this one can return Accepted.
    setResult(QDialog::Rejected);
    show();
    QEventLoop loop;
    // accept and reject both end in finished, which stops the loop below. No event is served
    // before loop.exec, so the signal cannot come too early.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    return result();
}

std::string CExportPackageDlg::StyleFolder() {
    return GetExeDir() + "/Gif/";
}

// Also used after an import, so the selection goes back to "(None)" each time. A folder that does
// not exist gives an empty listing, and only that entry remains.
void CExportPackageDlg::FillStyleList() {
    // Clearing and refilling the list would change the current row several times. With its signals
    // held back, OnStyleChange runs just once, by the call at the end.
    const QSignalBlocker blocker(m_styles);
    m_styles->clear();
    m_styles->addItem(QString::fromLatin1(kNoStyle));
    const QDir folder(QString::fromStdString(StyleFolder()));
    // Name filters match either case unless told otherwise.
    for (const char* pattern : {"*.gif", "*.emf"})
        m_styles->addItems(folder.entryList({QString::fromLatin1(pattern)},
                                            QDir::Files | QDir::Readable, QDir::Name));
    m_styles->setCurrentRow(0);
    OnStyleChange();
}

std::string CExportPackageDlg::GetStylePath() const {
    const QListWidgetItem* item = m_styles->currentItem();
    if (!item || item->text() == QLatin1String(kNoStyle))
        return {};
    // The names come from the folder's listing; still, no name may lead out
    // of the folder.
    const QString name = item->text();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    return StyleFolder() + name.toStdString();
}

std::string CExportPackageDlg::ExePath() const {
    return m_exe->text().toStdString();
}

std::string CExportPackageDlg::SoundPath() const {
    return m_sound->text().toStdString();
}

// Starts from m_attrib because the font and colour are kept nowhere else, then overwrites the
// fields that have a control. m_attrib itself is not updated, so its position, size and loop
// fields keep their starting values.
CExeAnimAttrib CExportPackageDlg::CreateAnimAttrib() const {
    CExeAnimAttrib attrib = m_attrib;
    attrib.startPosition = m_start->currentIndex();
    attrib.endPosition = m_end->currentIndex();
    attrib.dimensionMode = m_dimension->checkedId();
    attrib.width = m_width->value();
    attrib.height = m_height->value();
    attrib.loopMode = m_loop->checkedId();
    attrib.loopCount = m_loopCount->value();
    attrib.message = m_message->text().toStdString();
    return attrib;
}

QString CExportPackageDlg::SizeText() const {
    return m_size->text();
}

// Only an empty path is refused here. ExportPackage checks the path against the project after the
// dialog has closed.
void CExportPackageDlg::accept() {
    if (m_exe->text().isEmpty()) {
        ReportMessage("Please enter executable file!", ReportKind::Warning);
        return;
    }
    QDialog::accept();
}

void CExportPackageDlg::OnStyleChange() {
    // Reset first, so that no style, or a picture that cannot be used, leaves an empty preview and
    // adds nothing to the estimate.
    m_styleBytes = 0;
    m_preview->clear();
    const std::string path = GetStylePath();
    if (!path.empty()) {
        const QPixmap picture(QString::fromStdString(path));
        // The preview and the block are independent: a picture Qt cannot load shows no preview but
        // may still be counted below.
        if (!picture.isNull())
            m_preview->setPixmap(picture.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation));
        // The controls are read here and not m_attrib, whose size fields do not follow the spin
        // boxes.
        const CExeAnimAttrib attrib = CreateAnimAttrib();
        const bool custom = attrib.dimensionMode == 1;
        std::vector<uint8_t> block;
        uint32_t transparent = 0;
        std::string error;
        // The block is built only for its length and then dropped. Default dimensions pass 0 for
        // both sides. A failure is not reported; the style then counts as 0 bytes.
        if (MakeBackgroundBlock(path, custom ? attrib.width : 0, custom ? attrib.height : 0, block,
                                transparent, error))
            m_styleBytes = block.size();
    }
    EstimateSize();
}

void CExportPackageDlg::EstimateSize() {
    uint64_t total = m_animationBytes.value_or(0) + m_playerBytes + m_styleBytes;
    // A path that is still being typed, or that names a folder, adds nothing until it names a
    // file.
    const QFileInfo sound(m_sound->text());
    if (!m_sound->text().isEmpty() && sound.isFile())
        total += uint64_t(sound.size());
    // The attribute record: 127 bytes and the message.
    const uint64_t length = uint64_t(m_message->text().toUtf8().size());
    // A message of 5 bytes gives 4 + 128 = 132, which is 127 + 5. An empty message and one of a
    // single byte both give 128. The length is counted in UTF-8 bytes, so an accented letter can
    // count as two.
    total += (length >= 2 ? length - 1 : 0) + 128;
    // The division rounds down: 2047 bytes show as 1 KB.
    m_size->setText(m_animationBytes ? QStringLiteral("%1 KB").arg(total / 1024)
                                     : QStringLiteral("%1 KB and the animation").arg(total / 1024));
}

// The last argument is the key the folder is remembered under; respelling it would lose the folder
// users have stored. Setting the text fires textChanged, which brings the estimate up to date.
void CExportPackageDlg::OnChooseSound() {
    CExportSaveDialog dialog(this, QStringLiteral("Select sound File"),
                             QStringLiteral("Files(*.wav;*.mp3) (*.wav *.mp3 *.WAV *.MP3)"),
                             QStringLiteral("wav"), "SounrdFilePath");
    // The sound is read into the package: it must exist.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Set after construction because the CExportSaveDialog constructor chooses save mode and
    // accepts names that do not exist.
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString path = dialog.Ask(m_fileAnswer);
    if (!path.isEmpty())
        m_sound->setText(path);
}

// The default suffix is empty, so a name typed without an extension stays as it is. Save mode from
// the constructor is kept, as the file need not exist yet.
void CExportPackageDlg::OnChooseExe() {
    CExportSaveDialog dialog(this, QStringLiteral("Select executable File"),
                             QStringLiteral("Files(*.exe) (*.exe)"), QString(), "ExeFilePath");
    const QString path = dialog.Ask(m_fileAnswer);
    if (!path.isEmpty())
        m_exe->setText(path);
}

void CExportPackageDlg::OnImportStyle() {
    CExportSaveDialog dialog(
        this, QStringLiteral("Import image File"),
        QStringLiteral("All Formats (*.GIF *.gif *.EMF *.emf);;GIF(*.GIF) (*.gif *.GIF);;"
                       "EMF(*.EMF) (*.emf *.EMF)"),
        QStringLiteral("gif"), "gIFFilePath");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString path = dialog.Ask(m_fileAnswer);
    if (path.isEmpty())
        return;
    // Copied under its own name, over a picture of that name.
    const QString folder = QString::fromStdString(StyleFolder());
    const QString target = folder + QFileInfo(path).fileName();
    // A picture picked from the style folder itself is its own target. Without this test the
    // remove below would delete it before it could be copied.
    if (QFileInfo(target) != QFileInfo(path)) {
        QDir().mkpath(folder);
        // QFile::copy refuses to overwrite, so a picture of the same name has to go first.
        QFile::remove(target);
        if (!QFile::copy(path, target))
            ReportMessage(path.toStdString() + " could not be copied into " + folder.toStdString(),
                          ReportKind::Error);
    }
    FillStyleList();
}

void CExportPackageDlg::OnFont() {
    QFont font(QString::fromStdString(m_attrib.fontFace));
    // QFont accepts only pixel sizes above zero, so a height of 0 or less opens the font dialog at
    // 1.
    font.setPixelSize(std::max<int>(m_attrib.fontHeight, 1));
    font.setWeight(m_attrib.bold ? QFont::Black : QFont::Medium);
    font.setItalic(m_attrib.italic != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (!ok)
        return;
    m_attrib.fontFace = chosen.family().toStdString();
    // A font given in points has no pixel size of its own.
    const int height =
        std::abs(chosen.pixelSize() > 0 ? chosen.pixelSize() : QFontInfo(chosen).pixelSize());
    // Clamped before the cast so that the height fits in 16 bits. The half below rounds down: a
    // height of 25 gives 12.
    m_attrib.fontHeight = int16_t(std::clamp(height, 1, 1000));
    m_attrib.halfFontHeight = int16_t(m_attrib.fontHeight >> 1);
    m_attrib.italic = chosen.italic() ? 1 : 0;
    m_attrib.bold = chosen.weight() == QFont::Bold ? 1 : 0;
}

void CExportPackageDlg::OnColour() {
    // Red sits in the lowest byte, then green, then blue: 0x00804020 is red 32, green 64 and blue
    // 128. OnColour packs and ShowColour unpacks in this same order.
    const uint32_t c = m_attrib.textColour;
    const QColor chosen = QColorDialog::getColor(
        QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)), this);
    // A cancelled colour dialog returns an invalid colour; the record and the button then stay as
    // they are.
    if (!chosen.isValid())
        return;
    m_attrib.textColour =
        uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    ShowColour();
}

// Paints the button in the current text colour. It must be called after each change of
// m_attrib.textColour, as nothing else refreshes the button.
void CExportPackageDlg::ShowColour() {
    const uint32_t c = m_attrib.textColour;
    m_colour->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3)")
                                .arg(c & 0xFF)
                                .arg(c >> 8 & 0xFF)
                                .arg(c >> 16 & 0xFF));
}
