/*
 * Keeps a one-column list of drawn brush samples in step with the brush library: the cell at an
 * index stands for the library brush at the same index. The editing commands take the selected
 * index, change the library first and then redraw, insert or remove the matching cell, while
 * loading, switching sets and a new width rebuild the whole column. Brushes leave as copies handed
 * to the registered IBrushPanel, and an import appends its brushes one at a time through
 * AddTextureBrush. The set is written right after an import, by SaveState, and by the destructor
 * when SaveState has not run.
 */
#include "app/panels/brush_style_dlg.h"

#include "app/core/app_context.h"
#include "app/core/app_paths.h"
#include "app/core/remembered_folder.h"
#include "app/core/window_title.h"
#include "app/panels/brush_draw_ctrl.h"
#include "app/panels/brush_edit_dlg.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/swatch_dialogs.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "media/abr_reader.h"
#include "ui/image_list_ctrl.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kPhotoshopFolderBlock[] = "Photoshop brush";
const QString kProfileSection = QStringLiteral("Brush Style");

// A brush set of the menu: its command, text and file.
struct CSetItem {
    int command;
    const char* text;
    const char* file;
};
// The command number becomes the action's object name, by which ShowMenu finds the action again.
// The file is both what SwitchSet receives and what ShowMenu compares with the current set, so the
// two uses must stay the same string.
const CSetItem kSets[] = {
    {CBrushStyleDlg::kCmdAirSet, "Mask Brushes", kBrushSetAir},
    {CBrushStyleDlg::kCmdDefaultSet, "Default Brushes", kBrushSetDefault},
    {CBrushStyleDlg::kCmdFxSet, "FX Brushes", kBrushSetFx},
    {CBrushStyleDlg::kCmdSolidSet, "Texture Brushes", kBrushSetSolid},
    {CBrushStyleDlg::kCmdPhotoshopSet, "Photoshop Brushes", kBrushSetPhotoshop},
};

// The list control's cells are this much narrower than the window.
constexpr int kCellMargin = 16;

} // namespace

CBrushStyleDlg::CBrushStyleDlg(CAppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_context(context) {
    setObjectName(QStringLiteral("BrushStyle"));
    setWindowTitle(QStringLiteral("Brush Style"));
    resize(200, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new CImageListCtrl(this, kListId, CImageListCtrl::kStyleToolTips);
    m_list->SetColumns(1);
    m_list->tipText = [](int) {
        return QStringLiteral("Double click to set this brush as current brush");
    };
    layout->addWidget(m_list);

    m_menu = new QMenu(this);
    // OnImport takes a path and so does not fit the member pointer type of this table. Its null
    // entry selects the lambda below, which calls it with the empty default path and thereby makes
    // it ask for a file.
    const struct {
        int command;
        const char* text;
        void (CBrushStyleDlg::*run)();
    } edits[] = {{kCmdEdit, "Edit", &CBrushStyleDlg::OnEdit},
                 {kCmdRename, "Rename", &CBrushStyleDlg::OnRename},
                 {kCmdAdd, "Add", &CBrushStyleDlg::OnAdd},
                 {kCmdImport, "Import Photoshop Brushes", nullptr},
                 {kCmdRemove, "Remove", &CBrushStyleDlg::OnRemove}};
    for (const auto& edit : edits) {
        QAction* action = m_menu->addAction(QString::fromLatin1(edit.text));
        action->setObjectName(QString::number(edit.command));
        if (edit.run)
            connect(action, &QAction::triggered, this, edit.run);
        else
            connect(action, &QAction::triggered, this, [this] { OnImport(); });
    }
    m_menu->addSeparator();
    for (const CSetItem& set : kSets) {
        QAction* action = m_menu->addAction(QString::fromLatin1(set.text));
        action->setObjectName(QString::number(set.command));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, file = set.file] { SwitchSet(file); });
    }
    connect(m_list, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CImageListCtrl::kNotifyEditButton)
            ShowMenu();
        else if (code == CImageListCtrl::kNotifyDoubleClick)
            SendSelectedBrush();
    });

    // The cell width must be known before ReloadList, because Cell draws at that width. A window
    // 200 wide gives cells of 184, and the first resize event at the same width then rebuilds
    // nothing.
    m_cellWidth = std::max(width() - kCellMargin, 8);
    m_list->SetCellSize(m_cellWidth, kCellHeight);
    ReloadList();
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    profile.beginGroup(kProfileSection);
    // Without both coordinates in the profile, as on a first start, the placement is left to the
    // window system.
    if (profile.contains(QStringLiteral("Left")) && profile.contains(QStringLiteral("Top")))
        move(profile.value(QStringLiteral("Left")).toInt(),
             profile.value(QStringLiteral("Top")).toInt());
    KeepTitleWhole(*this);
}

// SaveState sets m_saved, so a set already written as the program closes is not written a second
// time here.
CBrushStyleDlg::~CBrushStyleDlg() {
    if (!m_saved)
        m_library.Save();
}

void CBrushStyleDlg::SaveState() {
    m_library.Save();
    m_saved = true;
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    profile.beginGroup(kProfileSection);
    // The frame's corner is stored because move() also places the frame. The corner of the client
    // area would push the window down by its title bar at each start.
    profile.setValue(QStringLiteral("Left"), frameGeometry().left());
    profile.setValue(QStringLiteral("Top"), frameGeometry().top());
}

// Draws one row: the sample stroke at the left, the reduction factor in red over its corner, and
// the name to the right. With a cell height of 42 the sample area runs from 2 to 38, so the name
// starts at 40 + 38 = 78, and in a cell 184 wide it has 106 pixels.
QImage CBrushStyleDlg::Cell(CPaintBrush& brush) const {
    const int w = m_cellWidth, h = kCellHeight;
    CArgbImage picture(RECT{0, 0, w, h});
    picture.Fill(0xFFFFFFFF);
    // The preview paints in black: the library's brush keeps its paint.
    CPaintBrush shown(brush);
    const RECT area{2, 2, h - 4, h - 4};
    const int reduction = shown.DrawStrokePreview(picture, area, kStrokeLength);
    // This QImage constructor borrows the pixels of picture, which die with this function; copy()
    // gives the result memory of its own.
    QImage image =
        QImage(reinterpret_cast<const uchar*>(picture.Pixels()), w, h, w * 4, QImage::Format_ARGB32)
            .copy();
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    // Drawing at a point places the baseline, not the top, so 9 is added to keep the 10 pixel
    // digits inside the cell.
    painter.drawText(QPoint(area.left, area.top + 9), QStringLiteral("X%1").arg(reduction));
    painter.setPen(Qt::black);
    painter.drawText(QRect(kStrokeLength + area.right, 0, w - kStrokeLength - area.right, h),
                     Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(brush.name));
    return image;
}

// Cells are appended in library order. The commands use the list's selection directly as a library
// index, so this order must not change.
void CBrushStyleDlg::RebuildCells() {
    m_list->RemoveAll();
    for (CPaintBrush& brush : m_library.List())
        m_list->InsertImage(-1, Cell(brush));
}

// Any other result of Reload, and a missing file of another set, leaves the library as Reload made
// it.
void CBrushStyleDlg::ReloadList() {
    // The program ships no set files: a first run starts the default set
    // with brushes made here rather than with an empty library.
    if (m_library.Reload() == BrushSetResult::Missing && m_library.CurrentSet() == kBrushSetDefault)
        for (const CPaintBrush& brush : StarterBrushSet())
            m_library.Append(brush);
    RebuildCells();
}

int CBrushStyleDlg::GetCurSel() const {
    return m_list->GetCurSel();
}

void CBrushStyleDlg::ShowBeside(const QPoint& topLeft) {
    move(topLeft);
    show();
    raise();
}

// A panel that is not an IBrushPanel still gets its controls linked to the library, but the panel
// registered earlier goes on receiving the double-clicked brushes.
void CBrushStyleDlg::InstallBrushControls(QWidget& panel) {
    for (CBrushDrawCtrl* control : panel.findChildren<CBrushDrawCtrl*>())
        control->SetLibrary(this);
    if (dynamic_cast<IBrushPanel*>(&panel))
        SetBrushPanel(&panel);
}

int CBrushStyleDlg::RunModal(QDialog& dialog) {
    // The texture pictures of the Brush Edit dialog are drawn and chosen as
    // every other swatch's are.
    InstallSwatchDialogs(dialog, m_context);
    if (m_context.colourPanel)
        m_context.colourPanel->InstallChoosers(dialog);
    return m_context.RunModal(dialog);
}

// The check marks are set afresh at each opening, because a checkable action toggles itself when
// chosen: picking the set already shown would otherwise leave it unchecked.
void CBrushStyleDlg::ShowMenu() {
    for (const CSetItem& set : kSets)
        if (QAction* action = m_menu->findChild<QAction*>(QString::number(set.command)))
            action->setChecked(m_library.CurrentSet() == set.file);
    m_menu->popup(QCursor::pos());
}

// m_brushPanel is a QPointer, so it reads as null once the panel is destroyed and the double click
// then does nothing. The brush is copied before the call, so the panel never holds a reference
// into the library's list, even if it changes the library in response.
void CBrushStyleDlg::SendSelectedBrush() {
    const int selected = GetCurSel();
    if (!m_brushPanel || m_brushPanel == this || selected < 0 || selected >= m_library.Count())
        return;
    if (auto* panel = dynamic_cast<IBrushPanel*>(m_brushPanel.data())) {
        const CPaintBrush copy(m_library.List()[size_t(selected)]);
        panel->TakeLibraryBrush(copy);
    }
}

void CBrushStyleDlg::OnEdit() {
    const int selected = GetCurSel();
    if (selected < 0 || selected >= m_library.Count())
        return;
    CBrushEditDlg dialog(this);
    dialog.SetBrush(m_library.List()[size_t(selected)]);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    // GetBrush leaves the target's own paint alone, so the target starts as a copy of the stored
    // brush; starting from an empty brush would lose that paint. The cell is then drawn from the
    // stored brush, not from this copy.
    CPaintBrush edited(m_library.List()[size_t(selected)]);
    dialog.GetBrush(edited);
    m_library.EditAt(selected, edited);
    m_list->ReplaceImage(selected, Cell(m_library.List()[size_t(selected)]));
}

void CBrushStyleDlg::OnRename() {
    const int selected = GetCurSel();
    if (selected < 0 || selected >= m_library.Count())
        return;
    CBrushNameDlg dialog(this);
    dialog.SetName(QString::fromStdString(m_library.List()[size_t(selected)].name));
    // The name dialog has no swatches, so it skips this class's RunModal and the choosers
    // installed there.
    if (m_context.RunModal(dialog) != QDialog::Accepted)
        return;
    m_library.Rename(selected, dialog.GetName().toStdString());
    m_list->ReplaceImage(selected, Cell(m_library.List()[size_t(selected)]));
}

// The dialog opens with its own initial brush, as SetBrush is not called. The new brush is
// selected afterwards, so a following Edit or Rename applies to it.
void CBrushStyleDlg::OnAdd() {
    CBrushEditDlg dialog(this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    CPaintBrush brush;
    dialog.GetBrush(brush);
    m_library.Append(brush);
    m_list->InsertImage(-1, Cell(m_library.List().back()));
    m_list->SetCurSel(m_list->Count() - 1);
}

void CBrushStyleDlg::OnRemove() {
    const int selected = GetCurSel();
    // The index is not checked here; the library's answer decides, and the cell goes only when the
    // brush did.
    if (!m_library.Remove(selected))
        return;
    m_list->RemoveImage(selected);
}

// Unlike the menu commands, which return silently without a selection, this one tells the user.
void CBrushStyleDlg::ReplaceSelected(const CPaintBrush& brush) {
    const int selected = GetCurSel();
    if (selected < 0 || selected >= m_library.Count()) {
        ReportMessage("There is no selected brush in the favorite style library!");
        return;
    }
    m_library.ReplaceAt(selected, brush);
    m_list->ReplaceImage(selected, Cell(m_library.List()[size_t(selected)]));
}

void CBrushStyleDlg::AddWithName(CPaintBrush& brush) {
    CBrushNameDlg dialog(this);
    if (m_context.RunModal(dialog) != QDialog::Accepted)
        return;
    brush.name = dialog.GetName().toStdString();
    m_library.Append(brush);
    m_list->InsertImage(-1, Cell(m_library.List().back()));
}

// User input is held back while events are processed, so no click or key can start another command
// and change the library in the middle of an import.
void CBrushStyleDlg::AddTextureBrush(int number, const std::string& imagePath) {
    m_library.Append(MakeTextureBrush(number, imagePath));
    m_list->InsertImage(-1, Cell(m_library.List().back()));
    // The window shows each brush as it comes.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The wait cursor is taken down before OnImport, which may open a file dialog and sets a wait
// cursor of its own. An empty Photoshop set leads straight to the import, since it has nothing to
// show.
void CBrushStyleDlg::SwitchSet(const std::string& setName) {
    const bool quick = setName == kBrushSetSolid || setName == kBrushSetPhotoshop;
    if (!quick)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_library.SwitchTo(setName);
    RebuildCells();
    if (!quick)
        QApplication::restoreOverrideCursor();
    if (setName == kBrushSetPhotoshop && m_library.Count() == 0)
        OnImport();
}

void CBrushStyleDlg::OnImport(const QString& given) {
    QString path = given;
    if (path.isEmpty()) {
        QString folder = LoadRememberedFolder(kPhotoshopFolderBlock);
        if (folder.isEmpty())
            folder = QDir::homePath();
        const QString title = QStringLiteral("PhotoShop Brush File");
        const QString filter = QStringLiteral("ABR (*.abr *.ABR)");
        path = m_context.chooseOpenFile ? m_context.chooseOpenFile(title, filter, folder)
                                        : QFileDialog::getOpenFileName(this, title, folder, filter);
        if (path.isEmpty())
            return;
    }
    // The library and the list are untouched until a path is known, so cancelling the file dialog
    // changes nothing.
    m_library.BeginImport();
    m_list->RemoveAll();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CAbrImportResult result = ImportPhotoshopBrushes(
        path.toStdString(), GetDataDir() + "BrushTexture/",
        [this](int number, const std::string& picture) { AddTextureBrush(number, picture); });
    QApplication::restoreOverrideCursor();
    // The set is written now: the pictures on disk and the set agree.
    m_library.Save();
    // A file that did not open leaves the remembered folder as it was.
    if (result.opened)
        RememberFolderOf(kPhotoshopFolderBlock, path);
    if (!result.problems.empty()) {
        std::string text =
            "Some brushes of " + QFileInfo(path).fileName().toStdString() + " were not imported:";
        // At most eight problems are listed: with 11 the text has eight lines and then "(3 more)".
        // When the file could not be opened, one sentence replaces this list and the first problem
        // goes along as the detail.
        const size_t shown = std::min<size_t>(result.problems.size(), 8);
        for (size_t i = 0; i < shown; ++i)
            text += "\n" + result.problems[i];
        if (shown < result.problems.size())
            text += "\n(" + std::to_string(result.problems.size() - shown) + " more)";
        ReportMessage(result.opened ? text : "The brush file could not be opened.",
                      ReportKind::Warning, result.problems.front());
    }
}

// The cells are finished pictures of a fixed width, so a new width means drawing them all again,
// while a change of height alone returns early. The selection is read before the cells are removed
// and set again afterwards.
void CBrushStyleDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int cellWidth = std::max(width() - kCellMargin, 8);
    if (cellWidth == m_cellWidth)
        return;
    const int selected = GetCurSel();
    m_cellWidth = cellWidth;
    m_list->SetCellSize(m_cellWidth, kCellHeight);
    RebuildCells();
    m_list->SetCurSel(selected);
}
