/*
 * Collects a scene size, a list of files with their times and effects, and a frame delay over four
 * pages, and leaves the scene unchanged until accept builds the project from them. The size goes
 * into the context as soon as it is chosen, so a later wizard on the same context finds it even
 * after a cancel. Each file's settings live in the data roles of its list entry; the files page
 * shows those of the first selected entry and writes changes to all selected ones. While code
 * fills the edits, m_loading is set so that their notifications are not taken for the user's.
 */
#include "app/dialogs/animation_wizard.h"

#include "app/core/app_context.h"
#include "app/core/remembered_folder.h"
#include "app/dialogs/size_presets.h"
#include "foundation/io/report.h"
#include "scene/key_frame_presets.h"
#include "scene/scene_manager.h"
#include "ui/value_edit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWizardPage>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kEditStyle = kValueEditArrows | kValueEditSpin | kValueEditBorder;
// The wizard offers this entry of its size list first.
constexpr int kFirstSize = 7;
constexpr int kMinSide = 4;
constexpr int kMaxTime = 100000;
// Delays of 1 to 50 hundredths of a second stand for frame rates from 100 down to 2.
constexpr int kMaxDelay = 50;

// Qt splits the entries at the double semicolons. Both letter cases are listed because file names
// can be case-sensitive.
const QString kImageFilter = QStringLiteral(
    "All Formats (*.jpg *.JPG *.gif *.GIF *.tga *.TGA *.bmp *.BMP *.pcx *.PCX *.ico *.ICO *.png "
    "*.PNG *.psd *.PSD *.tif *.TIF *.tiff *.TIFF *.wbmp *.WBMP);;JPG (*.jpg *.JPG);;GIF (*.gif "
    "*.GIF);;BMP (*.bmp *.BMP);;TGA (*.tga *.TGA);;PCX (*.pcx *.PCX);;PNG (*.png *.PNG);;PSD "
    "(*.psd *.PSD);;TIFF (*.tif *.TIF *.tiff *.TIFF);;ICO (*.ico *.ICO);;WBMP (*.wbmp *.WBMP)");
const QString kMovieFilter = QStringLiteral("All Formats (*.gif *.GIF *.avi *.AVI *.flc *.FLC);;"
                                            "GIF (*.gif *.GIF);;AVI (*.avi *.AVI);;FLC (*.flc "
                                            "*.FLC)");

// Each list entry keeps its file's times and effects in these roles.
enum ItemRole : int {
    // Starting at Qt::UserRole keeps these clear of the roles Qt uses for the entry's own text and
    // look.
    kPathRole = Qt::UserRole,
    kInTimeRole,
    kInEffectRole,
    kStayTimeRole,
    kStayEffectRole,
    kOutTimeRole,
    kOutEffectRole,
};

// The counterpart of StoreItem, and both must cover the same fields. The handlers read a whole
// item, change part of it and write it back, so a field missing from either function would be lost
// at the first edit.
CWizardItem ItemOf(const QListWidgetItem& entry) {
    CWizardItem item;
    item.path = entry.data(kPathRole).toString().toStdString();
    item.inTime = entry.data(kInTimeRole).toInt();
    item.inEffect = entry.data(kInEffectRole).toInt();
    item.stayTime = entry.data(kStayTimeRole).toInt();
    item.stayEffect = entry.data(kStayEffectRole).toInt();
    item.outTime = entry.data(kOutTimeRole).toInt();
    item.outEffect = entry.data(kOutEffectRole).toInt();
    return item;
}

void StoreItem(QListWidgetItem& entry, const CWizardItem& item) {
    entry.setData(kPathRole, QString::fromStdString(item.path));
    entry.setData(kInTimeRole, item.inTime);
    entry.setData(kInEffectRole, item.inEffect);
    entry.setData(kStayTimeRole, item.stayTime);
    entry.setData(kStayEffectRole, item.stayEffect);
    entry.setData(kOutTimeRole, item.outTime);
    entry.setData(kOutEffectRole, item.outEffect);
}

// The id is what EditValue and FindControlAs later find the control by, so it must be unique
// within its page.
CValueEditCtrl* Edit(QWidget* parent, int id, int minimum, int maximum) {
    auto* edit = new CValueEditCtrl(parent, id, kEditStyle);
    edit->SetRange(minimum, maximum);
    edit->SetFormat(3, 0);
    return edit;
}

// The result of the lookup is used untested, so the page must already hold a value edit with this
// id. The cast drops any fraction.
int EditValue(const QWidget* page, int id) {
    return int(FindControlAs<CValueEditCtrl>(page, id)->GetValue());
}

// Gives the page a QVBoxLayout, which the Build methods rely on when they cast page->layout() to
// add their controls below the text. The page has no parent until setPage takes ownership of it.
QWizardPage* MakePage(const QString& title, const QString& text) {
    auto* page = new QWizardPage;
    page->setTitle(title);
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    return page;
}

} // namespace

CAnimationWizard::CAnimationWizard(CSceneManager& scene, CAppContext& context, QWidget* parent)
    : QWizard(parent), m_scene(scene), m_context(context) {
    setWindowTitle(QStringLiteral("Animation Wizard"));
    setWizardStyle(QWizard::ClassicStyle);
    setButtonText(QWizard::NextButton, QStringLiteral("Next Step"));
    setButtonText(QWizard::BackButton, QStringLiteral("Prev Step"));
    setButtonText(QWizard::FinishButton, QStringLiteral("Finish"));
    // Both the list and the size must be filled before the pages are built, because BuildSizePage
    // reads them. Values left in the context by an earlier wizard are kept.
    if (m_context.wizardSizes.empty())
        m_context.wizardSizes = DefaultSizePresets();
    // A QSize counts as empty when either side is 0 or less. The index is not tested, so the list
    // needs at least eight entries.
    if (m_context.wizardSize.isEmpty())
        m_context.wizardSize = m_context.wizardSizes[kFirstSize];
    // The casts hold because each Build method returns a page made by MakePage.
    setPage(kSizePage, static_cast<QWizardPage*>(BuildSizePage()));
    setPage(kFilesPage, static_cast<QWizardPage*>(BuildFilesPage()));
    setPage(kRatePage, static_cast<QWizardPage*>(BuildRatePage()));
    setPage(kDonePage, static_cast<QWizardPage*>(BuildDonePage()));
}

QWidget* CAnimationWizard::BuildSizePage() {
    QWizardPage* page = MakePage(
        QStringLiteral("Animation Wizard - Set Scene Size"),
        QStringLiteral("The first thing to do is decide the scene size for the new animation. "
                       "Select from predefined template or customize your own."));
    auto* form = new QFormLayout;
    m_sizes = new QComboBox(page);
    m_sizes->setObjectName(QStringLiteral("WizardSizes"));
    // The combo box mirrors wizardSizes entry by entry, so an index in one is an index in the
    // other; OnSizeTyped appends to both to keep it so.
    for (const QSize& size : m_context.wizardSizes)
        m_sizes->addItem(SizePresetText(size.width(), size.height()));
    m_sizes->setCurrentIndex(kFirstSize);
    form->addRow(QStringLiteral("Size"), m_sizes);
    // A canvas has at least a few pixels each way.
    auto* width = Edit(page, kWidthId, kMinSide, kMaxFrameSide);
    auto* height = Edit(page, kHeightId, kMinSide, kMaxFrameSide);
    width->SetValue(m_context.wizardSize.width());
    height->SetValue(m_context.wizardSize.height());
    form->addRow(QStringLiteral("Width"), width);
    form->addRow(QStringLiteral("Height"), height);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    // The activated signal comes only from the user's choice, so the setCurrentIndex call in
    // OnSizeTyped does not lead back here.
    connect(m_sizes, &QComboBox::activated, this, [this, width, height](int index) {
        if (index < 0 || index >= int(m_context.wizardSizes.size()))
            return;
        m_context.wizardSize = m_context.wizardSizes[size_t(index)];
        // The sides are set one after the other. Going from 320 x 240 to 640 x 480, a notification
        // between the two would otherwise make OnSizeTyped add 640 x 240 as a size of its own.
        m_loading = true;
        width->SetValue(m_context.wizardSize.width());
        height->SetValue(m_context.wizardSize.height());
        m_loading = false;
    });
    for (auto* edit : {width, height})
        connect(edit, &CCustomControl::Command, this, [this](int, int code) {
            // Other codes are ignored because each call of OnSizeTyped can add an entry to the
            // list.
            if (!m_loading && code == kNotifyChangeComplete)
                OnSizeTyped();
        });
    return page;
}

// Turns the two edits into the chosen size and makes the combo box show it. A size that is not yet
// listed is added to the context's list, so it is offered again later.
void CAnimationWizard::OnSizeTyped() {
    const QWidget* page = this->page(kSizePage);
    const int width = EditValue(page, kWidthId);
    const int height = EditValue(page, kHeightId);
    m_context.wizardSize = QSize(width, height);
    int index = FindSizePreset(m_context.wizardSizes, width, height);
    if (index < 0) {
        m_context.wizardSizes.emplace_back(width, height);
        m_sizes->addItem(SizePresetText(width, height));
        // The new entry is the last in both lists: with ten sizes before, the list now holds
        // eleven and the index is 10.
        index = int(m_context.wizardSizes.size()) - 1;
    }
    m_sizes->setCurrentIndex(index);
}

QSize CAnimationWizard::ChosenSize() const {
    return m_context.wizardSize;
}

QWidget* CAnimationWizard::BuildFilesPage() {
    QWizardPage* page =
        MakePage(QStringLiteral("Animation Wizard - Select Files"),
                 QStringLiteral("Choose which Image or Movie files to include in the animation"));
    auto* grid = new QGridLayout;
    m_files = new QListWidget(page);
    m_files->setObjectName(QStringLiteral("WizardFiles"));
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(new QLabel(QStringLiteral("File Name"), page), 0, 0);
    // The list spans rows 1 to 4 beside the buttons, which take rows 1 to 3 of the second column;
    // the form then starts at row 5 under both.
    grid->addWidget(m_files, 1, 0, 4, 1);
    const std::pair<const char*, void (CAnimationWizard::*)()> buttons[] = {
        {"Add Image", &CAnimationWizard::AddImages},
        {"Add Movie", &CAnimationWizard::AddMovie},
        {"Delete", &CAnimationWizard::DeleteFiles}};
    int row = 1;
    for (const auto& [text, handler] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(text), page);
        // The object name is the text without blanks, so "Add Image" becomes AddImage. Changing a
        // button's text changes the name it can be found by.
        button->setObjectName(QString::fromLatin1(text).remove(QLatin1Char(' ')));
        // In a dialog, a focused auto-default button takes the Enter key, which is meant for the
        // wizard's own buttons.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        grid->addWidget(button, row++, 1);
    }
    auto* form = new QFormLayout;
    const std::pair<int, const char*> times[] = {
        {kInTimeId, "In Time"}, {kStayTimeId, "Stay Time"}, {kOutTimeId, "Out Time"}};
    for (const auto& [id, label] : times) {
        auto* edit = Edit(page, id, 0, kMaxTime);
        edit->SetValue(10);
        form->addRow(QString::fromLatin1(label), edit);
        connect(edit, &CCustomControl::Command, this, [this](int, int code) {
            if (!m_loading && code == kNotifyChangeComplete)
                OnTimesChanged();
        });
    }
    m_inEffect = new QComboBox(page);
    m_outEffect = new QComboBox(page);
    // The preset's id goes along as the entry's data, so effects are stored and found by id and do
    // not depend on their place in the list.
    for (const CPresetChoice& choice : GetKeyFramePresetMap().Choices(EPresetKind::In))
        m_inEffect->addItem(QString::fromStdString(choice.name), choice.id);
    for (const CPresetChoice& choice : GetKeyFramePresetMap().Choices(EPresetKind::Out))
        m_outEffect->addItem(QString::fromStdString(choice.name), choice.id);
    form->addRow(QStringLiteral("In Effect"), m_inEffect);
    form->addRow(QStringLiteral("Out Effect"), m_outEffect);
    for (auto* combo : {m_inEffect, m_outEffect})
        connect(combo, &QComboBox::activated, this, &CAnimationWizard::OnEffectChosen);
    grid->addLayout(form, 5, 0, 1, 2);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
    connect(m_files, &QListWidget::itemSelectionChanged, this, &CAnimationWizard::OnFileSelection);
    return page;
}

// Appends one entry for each path that is an existing file and passes over the rest. A path
// already listed is added again, as an entry with its own settings. New entries start from the
// defaults of CWizardItem, not from what the edits show.
void CAnimationWizard::AddFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        CWizardItem item;
        item.path = path.toStdString();
        auto* entry = new QListWidgetItem(path, m_files);
        // Must come before the entry is selected: the selection runs OnFileSelection, which reads
        // these roles into the edits.
        StoreItem(*entry, item);
        m_files->setCurrentItem(entry, QItemSelectionModel::ClearAndSelect);
    }
}

void CAnimationWizard::AddImages() {
    CImageChoice choice{QStringLiteral("Image File"), kImageFilter,
                        LoadRememberedFolder("ImageFilePath"), true};
    // A chooser set in the context takes the place of the file dialog. Either way an empty result
    // means nothing was picked, and the remembered folder then stays as it was.
    const QStringList paths =
        m_context.chooseImageFiles
            ? m_context.chooseImageFiles(choice)
            : QFileDialog::getOpenFileNames(this, choice.title, choice.folder, choice.filter);
    if (paths.isEmpty())
        return;
    AddFiles(paths);
    RememberFolderOf("ImageFilePath", paths.first());
}

void CAnimationWizard::AddMovie() {
    const QString title = QStringLiteral("Movie File");
    const QString folder = LoadRememberedFolder("VideoFilePath");
    const QString path = m_context.chooseOpenFile
                             ? m_context.chooseOpenFile(title, kMovieFilter, folder)
                             : QFileDialog::getOpenFileName(this, title, folder, kMovieFilter);
    if (path.isEmpty())
        return;
    AddFiles({path});
    RememberFolderOf("VideoFilePath", path);
}

void CAnimationWizard::DeleteFiles() {
    // Deleting an entry also takes it out of the list widget. selectedItems returns a list of its
    // own, so the loop is not disturbed as the entries go.
    qDeleteAll(m_files->selectedItems());
}

// Loads the first selected entry into the edits and combo boxes. Selecting nothing leaves them
// showing the last entry, and their changes then reach no entry.
void CAnimationWizard::OnFileSelection() {
    const QList<QListWidgetItem*> selected = m_files->selectedItems();
    if (selected.isEmpty())
        return;
    const CWizardItem item = ItemOf(*selected.first());
    QWidget* page = this->page(kFilesPage);
    m_loading = true;
    FindControlAs<CValueEditCtrl>(page, kInTimeId)->SetValue(item.inTime);
    FindControlAs<CValueEditCtrl>(page, kStayTimeId)->SetValue(item.stayTime);
    FindControlAs<CValueEditCtrl>(page, kOutTimeId)->SetValue(item.outTime);
    // An id that is not in the combo box gives index -1, which shows it blank. Setting the index
    // does not send activated, so OnEffectChosen does not run.
    m_inEffect->setCurrentIndex(m_inEffect->findData(item.inEffect));
    m_outEffect->setCurrentIndex(m_outEffect->findData(item.outEffect));
    m_loading = false;
}

// Writes all three times to each selected entry, whichever edit was changed. With entries of 10,
// 20, 10 and 5, 50, 5 selected and the first one shown, changing the in time to 15 gives both 15,
// 20, 10. Reading the item first keeps its path and effects.
void CAnimationWizard::OnTimesChanged() {
    const QWidget* page = this->page(kFilesPage);
    for (QListWidgetItem* entry : m_files->selectedItems()) {
        CWizardItem item = ItemOf(*entry);
        item.inTime = EditValue(page, kInTimeId);
        item.stayTime = EditValue(page, kStayTimeId);
        item.outTime = EditValue(page, kOutTimeId);
        StoreItem(*entry, item);
    }
}

void CAnimationWizard::OnEffectChosen() {
    // Without a current entry the data would convert to 0, which could pass for an id, so no
    // choice is stored as -1.
    const auto chosen = [](const QComboBox* combo) {
        return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
    };
    for (QListWidgetItem* entry : m_files->selectedItems()) {
        CWizardItem item = ItemOf(*entry);
        item.inEffect = chosen(m_inEffect);
        item.outEffect = chosen(m_outEffect);
        StoreItem(*entry, item);
    }
}

// The items come in list order, from top to bottom, whether selected or not.
std::vector<CWizardItem> CAnimationWizard::Items() const {
    std::vector<CWizardItem> items;
    for (int i = 0; i < m_files->count(); ++i)
        items.push_back(ItemOf(*m_files->item(i)));
    return items;
}

// The speed as the time each frame shows, in hundredths of a second: the
// project's frame rate.
QWidget* CAnimationWizard::BuildRatePage() {
    QWizardPage* page =
        MakePage(QStringLiteral("Animation Wizard - Select Frame rate"),
                 QStringLiteral("How fast do you want each frame to be displayed? "));
    auto* form = new QFormLayout;
    auto* delay = Edit(page, kDelayId, 1, kMaxDelay);
    // A rate below 1 is raised to 1, which keeps the division below from a zero.
    const int rate = std::max(1, int(m_scene.GetProjectSettings()[ProjectWord::FrameRate]));
    // A rate of 30 gives 3.33, so a delay of 3. A rate of 1 gives 100, cut to 50, and a rate of
    // 250 gives 0.4, which rounds to 0 and is raised to 1.
    delay->SetValue(std::clamp(int(std::lround(100.0 / rate)), 1, kMaxDelay));
    form->addRow(QStringLiteral("Frames Delay"), delay);
    form->addRow(new QLabel(QStringLiteral("(1/100 Second)"), page));
    static_cast<QVBoxLayout*>(page->layout())->addLayout(form);
    return page;
}

QWidget* CAnimationWizard::BuildDonePage() {
    return MakePage(
        QStringLiteral("Animation Wizard - Done"),
        QStringLiteral("That's it. Quorvane has now collected enough information to put "
                       "your animation together. To save the animation to a file, select "
                       "a render command from the menu and render the animation to a "
                       "file. To further improve your animation, try the various edit "
                       "tools next."));
}

// Runs on Finish. It gathers the pages' values, builds the project, sets its frame rate and only
// then closes the wizard.
void CAnimationWizard::accept() {
    std::vector<CWizardItem> items = Items();
    const QSize size = ChosenSize();
    const int delay = EditValue(page(kRatePage), kDelayId);
    m_build = BuildWizardProject(m_scene, size.width(), size.height(), items);
    // The reverse of the conversion in BuildRatePage: a delay of 3 gives 33 and one of 50 gives 2.
    // It divides by the delay, so it relies on the edit's lower limit of 1.
    m_scene.GetProjectSettings()[ProjectWord::FrameRate] =
        std::max(1, int(std::lround(100.0 / delay)));
    QDialog::accept();
    // Files that failed do not undo the build; they are named one to a line. The report comes
    // after QDialog::accept, so the wizard is already closed when the message shows.
    if (!m_build.failed.empty()) {
        std::string names;
        for (const std::string& path : m_build.failed)
            names += "\n" + path;
        ReportMessage("These files could not be opened and are not in the animation:" + names,
                      ReportKind::Warning);
    }
}
