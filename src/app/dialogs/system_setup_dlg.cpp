/*
 * Edits the scene's system settings and the path colours in place, and keeps the stored list of
 * image folders. Two tables describe the check boxes and number fields; the constructor builds the
 * controls from them and DoDataExchange moves the values either way. A user's change runs
 * UpdateData(true) and then Apply, which tells the canvas and the scene's observers. Copies taken
 * on opening let reject restore the settings and colours, while the folder list is written
 * separately by SaveFolders.
 */
#include "app/dialogs/system_setup_dlg.h"

#include "app/core/dialog_buttons.h"
#include "foundation/geometry/path_colours.h"
#include "foundation/io/data_files.h"
#include "foundation/io/string_array.h"
#include "scene/scene_manager.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The key under which the folder list is both loaded and saved. It must stay spelled exactly so,
// or lists already stored would no longer be found.
constexpr const char* kImageFoldersBlock = "IAMGE_PATH";
constexpr uint32_t kEditStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;

struct CheckSetting {
    int id;
    SystemWord word;
    const char* text;
};

// The constructor and DoDataExchange both loop over this table, so a new row gets its box and its
// exchange without further code. The id also forms the box's object name.
constexpr CheckSetting kChecks[] = {
    {CSystemSetupDlg::kIndependentDeviceId, SystemWord::IndependentDevice,
     "Create Independent Render Device"},
    {CSystemSetupDlg::kCaptureMouseId, SystemWord::CaptureMouse, "Dynamic Capture Screen Mouse"},
    {CSystemSetupDlg::kShowGridId, SystemWord::ShowGrid, "Display grid pattern on the canvas"},
};

struct ValueSetting {
    int id;
    SystemWord word;
    const char* label;
    int minimum;
    int maximum;
};

// The last two numbers of a row are the lowest and highest value its field takes, so the grid size
// runs from 2 to 100.
constexpr ValueSetting kValues[] = {
    {CSystemSetupDlg::kGridSizeId, SystemWord::GridSize, "Background grid size", 2, 100},
    {CSystemSetupDlg::kDefaultFramesId, SystemWord::DefaultFrames, "Object Default Frames", 1,
     100000},
    {CSystemSetupDlg::kFeatherId, SystemWord::FeatherWidth, "Selection Area Feather Width", 0, 32},
    {CSystemSetupDlg::kUndoStepsId, SystemWord::UndoLevels, "Undo/Redo Step( Need Restart )", 1,
     32},
};

} // namespace

// m_opened is a copy, not a reference, because the controls write straight into the scene's
// settings. The colour members rely on their declaration order: the opened colours are set before
// the working ones that start from them.
CSystemSetupDlg::CSystemSetupDlg(CSceneManager& scene, std::function<void()> refresh,
                                 QWidget* parent)
    : QDialog(parent), m_scene(scene), m_refresh(std::move(refresh)),
      m_opened(scene.GetSystemSettings()), m_openedLineColour(GetPathLineColor()),
      m_openedSelectedColour(GetPathSelectedColor()), m_lineColour(m_openedLineColour),
      m_selectedColour(m_openedSelectedColour) {
    setWindowTitle(QStringLiteral("System Setup"));
    auto* layout = new QVBoxLayout(this);
    for (const CheckSetting& check : kChecks) {
        auto* box = new QCheckBox(QString::fromLatin1(check.text), this);
        // DoDataExchange finds the box again by this name, for example "Check1252" for the grid.
        box->setObjectName(QStringLiteral("Check%1").arg(check.id));
        layout->addWidget(box);
        const int id = check.id;
        // clicked comes from the user and not from setChecked, so filling the boxes cannot start
        // an Apply and no m_loading test is needed.
        connect(box, &QCheckBox::clicked, this, [this, id] {
            if (id == kIndependentDeviceId)
                Tell(QStringLiteral("Create independent render device will support the size of "
                                    "output image over the size of canvas window!"));
            UpdateData(true);
            Apply(id == kCaptureMouseId);
        });
    }
    auto* form = new QFormLayout;
    for (const ValueSetting& value : kValues) {
        auto* edit = new CValueEditCtrl(this, value.id, kEditStyle);
        edit->SetRange(value.minimum, value.maximum);
        edit->SetFormat(value.id == kGridSizeId ? 2 : 3, 0);
        form->addRow(QString::fromLatin1(value.label), edit);
        // Filling the fields may send commands too; m_loading keeps those from being taken for
        // edits and starting another exchange.
        connect(edit, &CCustomControl::Command, this, [this](int id, int code) {
            if (m_loading || code != kNotifyChangeComplete)
                return;
            UpdateData(true);
            // Writes the values back so that the fields show what the settings now hold.
            UpdateData(false);
            Apply(id != kGridSizeId);
        });
    }
    const std::pair<int, const char*> colours[] = {
        {kPathLineColourId, "Path Curve Line Color"},
        {kPathSelectedColourId, "Path Curve Selected Control Color"}};
    for (const auto& [id, label] : colours) {
        auto* icon = new CColorIconCtrl(this, id, 0);
        form->addRow(QString::fromLatin1(label), icon);
        connect(icon, &CCustomControl::Notify, this, [this](int, int) {
            if (m_loading)
                return;
            UpdateData(true);
            Apply(false);
        });
    }
    layout->addLayout(form);

    auto* folders = new QGroupBox(QStringLiteral("Image File Path"), this);
    auto* folderLayout = new QHBoxLayout(folders);
    m_folders = new QListWidget(folders);
    m_folders->setObjectName(QStringLiteral("ImageFolders"));
    folderLayout->addWidget(m_folders, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("+"), folders);
    add->setObjectName(QStringLiteral("AddFolder"));
    add->setToolTip(QStringLiteral("Add a folder"));
    auto* remove = new QPushButton(QStringLiteral("-"), folders);
    remove->setObjectName(QStringLiteral("RemoveFolder"));
    remove->setToolTip(QStringLiteral("Remove the selected folder"));
    for (auto* button : {add, remove}) {
        // A push button in a dialog is an auto-default one unless told otherwise, and Enter could
        // then press "+" or "-".
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    folderLayout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CSystemSetupDlg::AddFolder);
    connect(remove, &QPushButton::clicked, this, &CSystemSetupDlg::RemoveFolder);
    layout->addWidget(folders, 1);
    layout->addWidget(MakeOkCancelButtons(*this));

    // Has to come after the controls are made, since the exchange looks them up. The folder items
    // are then added directly, so opening the dialog saves nothing.
    UpdateData(false);
    CStringArray stored;
    LoadDataObject(kImageFoldersBlock, stored);
    for (const std::string& folder : stored.items)
        m_folders->addItem(QString::fromStdString(folder));
}

// Moves every value between controls and settings: true reads the controls, false fills them.
// m_loading is up for the whole exchange, which silences the handlers of the number fields and
// colour icons.
void CSystemSetupDlg::UpdateData(bool save) {
    m_loading = true;
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    m_loading = false;
}

void CSystemSetupDlg::DoDataExchange(CDataExchange& dx) {
    CSystemSettings& settings = m_scene.GetSystemSettings();
    for (const CheckSetting& check : kChecks) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("Check%1").arg(check.id));
        // Any nonzero word shows as checked but is saved as 1, so a stored 5 becomes 1 at the next
        // save.
        if (dx.IsSaving())
            settings[check.word] = box->isChecked() ? 1 : 0;
        else
            box->setChecked(settings[check.word] != 0);
    }
    for (const ValueSetting& value : kValues)
        DDX_EditCtrlInt(dx, value.id, settings[value.word]);
    DDX_ColorIconCtrlColor(dx, kPathLineColourId, m_lineColour);
    DDX_ColorIconCtrlColor(dx, kPathSelectedColourId, m_selectedColour);
    // The path colours live outside the system settings and need their own setters; m_lineColour
    // and m_selectedColour carry them to and from the icons.
    if (dx.IsSaving()) {
        SetPathLineColor(m_lineColour);
        SetPathSelectedColor(m_selectedColour);
    }
}

// Makes a change visible. The observers are told in either case; the refresh callback runs when
// sizes is true and a callback was given.
void CSystemSetupDlg::Apply(bool sizes) {
    if (sizes && m_refresh)
        m_refresh();
    m_scene.NotifyObservers(kHintAll);
}

void CSystemSetupDlg::AddFolder() {
    const QString folder =
        m_chooseFolder ? m_chooseFolder()
                       : QFileDialog::getExistingDirectory(this, QStringLiteral("ImageFilePath"));
    if (folder.isEmpty())
        return;
    // The comparison is exact and case-sensitive, so "/Art" and "/art" count as two folders.
    if (!m_folders->findItems(folder, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        Tell(QStringLiteral("Repeat path!"));
        return;
    }
    m_folders->addItem(folder);
    SaveFolders();
}

void CSystemSetupDlg::RemoveFolder() {
    // The current item can be unselected, and then nothing is removed. Deleting a QListWidgetItem
    // also takes it out of its list.
    if (QListWidgetItem* item = m_folders->currentItem(); item && item->isSelected())
        delete item;
    SaveFolders();
}

// Writes the whole list anew in the order shown, so an addition or removal needs no bookkeeping of
// its own.
void CSystemSetupDlg::SaveFolders() {
    CStringArray folders;
    for (int i = 0; i < m_folders->count(); ++i)
        folders.items.push_back(m_folders->item(i)->text().toStdString());
    SaveDataObject(kImageFoldersBlock, folders);
}

void CSystemSetupDlg::Tell(const QString& text) {
    if (m_tell)
        m_tell(text);
    else
        QMessageBox::information(this, windowTitle(), text);
}

// Escape and closing the window come here as well as Cancel. The old values must be back before
// Apply, because the canvas and observers read the settings then. Folder changes stay.
void CSystemSetupDlg::reject() {
    m_scene.GetSystemSettings() = m_opened;
    SetPathLineColor(m_openedLineColour);
    SetPathSelectedColor(m_openedSelectedColour);
    Apply(true);
    QDialog::reject();
}
