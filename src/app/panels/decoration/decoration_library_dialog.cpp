/*
 * Holds decoration sets in memory beside a list control whose cell i stands for set i, and moves
 * sets between the library and the scene's current figure. The constructor loads the sets and puts
 * in blank cells; real pictures need the scene's renderer, so they are drawn at the first show
 * that finds one. Add, replace and remove change the vector and the cells together and then save
 * the whole library. A file found damaged at load sets a flag that blocks later writes to it, one
 * flag for the library and one for the current list.
 */
#include "app/panels/decoration/decoration_library_dialog.h"

#include "figures/kinds/graph.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "scene/decoration_thumbnail.h"
#include "scene/figure_change.h"
#include "scene/scene_manager.h"
#include "ui/custom_control.h"
#include "ui/image_list_ctrl.h"
#include "ui/qt_context_keeper.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QVBoxLayout>

#include <array>
#include <string_view>

namespace {

constexpr const char* kNoVectorObject = "There is no selected vector object!";

// What a cell shows while its set has no picture (no renderer yet).
QImage BlankThumbnail() {
    QImage blank(kDecorationThumbnailSide, kDecorationThumbnailSide, QImage::Format_ARGB32);
    // A new QImage of a given size has undefined pixels, so the fill is what makes the cell blank.
    blank.fill(Qt::transparent);
    return blank;
}

// A copy of every part of the set: decorations, fill, raster mode, mask and
// material.
std::unique_ptr<CAdronList> CopyOfSet(const CAdronList& set) {
    // The mask and the material get copies of their own after the list's Copy, so the result holds
    // them whatever that call covers.
    auto copy = std::make_unique<CAdronList>();
    copy->Copy(set);
    copy->mask.Copy(set.mask);
    copy->material.Copy(set.material);
    return copy;
}

// The set a figure gives the library: its whole decoration list.
std::unique_ptr<CAdronList> SetOfFigure(const CGraph& figure) {
    // A figure without decorations gives an empty set, not null, so BuildThumbnails and
    // ApplySelectedSet can dereference what is stored.
    const CAdronList empty;
    return CopyOfSet(figure.decorations ? *figure.decorations : empty);
}

} // namespace

CDecorationLibDlg::CDecorationLibDlg(CSceneManager& scene, QWidget* parent)
    : QDialog(parent, Qt::Widget), m_scene(scene) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new CImageListCtrl(this, kListId, CImageListCtrl::kStyleToolTips);
    m_list->SetCellSize(kDecorationThumbnailSide, kDecorationThumbnailSide);
    m_list->tipText = [this](int cell) {
        return cell < 0 ? QString()
                        : QStringLiteral("Double-click to give set %1 to the selected figure")
                              .arg(cell + 1);
    };
    layout->addWidget(m_list);

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Add the Decoration of the Selected Object to the Library"),
                      this, &CDecorationLibDlg::OnAddDecoration);
    m_menu->addAction(QStringLiteral("Remove the Selected Decoration"), this,
                      &CDecorationLibDlg::OnRemoveDecoration);
    m_menu->addAction(QStringLiteral("Replace the Selected Decoration"), this,
                      &CDecorationLibDlg::OnReplaceDecoration);
    connect(m_list, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CImageListCtrl::kNotifyEditButton)
            m_menu->popup(QCursor::pos());
        else if (code == CImageListCtrl::kNotifyDoubleClick)
            ApplySelectedSet();
    });

    // Only Damaged blocks saving; after any other result the next edit may write the file.
    m_libraryRefused = LoadDecorationSets(LibraryPath(), m_sets) == DecorationFileResult::Damaged;
    // The cells stand for the sets one to one from the start; their
    // pictures come with BuildThumbnails.
    for (size_t i = 0; i < m_sets.size(); ++i)
        m_list->InsertImage(-1, BlankThumbnail());
    CAdronList current;
    const DecorationFileResult read = LoadDecorationList(CurrentListPath(), current);
    m_currentListRefused = read == DecorationFileResult::Damaged;
    // On any other result the scene keeps the list it has.
    if (read == DecorationFileResult::Ok)
        m_scene.SetCurrentAdronList(current);
    // The list new figures take is kept for the next run when the program
    // quits, not when this page goes (which may be long before, or never).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { SaveCurrentDecorationList(); });
}

std::string CDecorationLibDlg::LibraryPath() const {
    return GetDataDir() + kDecorationLibraryFile;
}

std::string CDecorationLibDlg::CurrentListPath() const {
    return GetDataDir() + kCurrentDecorationFile;
}

// Kinds are told apart by exact type name, so a kind missing from the table counts as decoratable.
// Null is not decoratable.
bool CDecorationLibDlg::IsDecoratable(const CGraph* figure) {
    if (!figure)
        return false;
    static constexpr std::array<std::string_view, 5> kNotDecorated = {
        "Movie", "Image", "Painter", "Compound", "Simulate Control"};
    const std::string type = figure->GetTypeName();
    for (const std::string_view kind : kNotDecorated) {
        if (type == kind)
            return false;
    }
    return true;
}

// The menu commands pass true and explain themselves when no figure fits; the double click passes
// false and simply does nothing.
CGraph* CDecorationLibDlg::DecoratableFigure(bool tell) const {
    CGraph* figure = m_scene.GetCurrentObject();
    if (IsDecoratable(figure))
        return figure;
    if (tell)
        ReportMessage(kNoVectorObject);
    return nullptr;
}

QImage CDecorationLibDlg::Thumbnail(const CAdronList& set) {
    const CQtContextKeeper keeper;
    CArgbImage picture;
    const QColor face = ButtonFaceColour();
    // The mask drops the alpha byte of Qt's 0xAARRGGBB value: 0xFFF0F0F0 goes on as 0xF0F0F0.
    if (!RenderDecorationThumbnail(m_scene, set, face.rgb() & 0xFFFFFFu, picture))
        return BlankThumbnail();
    // The pixels belong to the local picture, so the image is copied before that goes.
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(),
                  picture.Height(), QImage::Format_ARGB32)
        .copy();
}

// The selection is read before RemoveAll and set again at the end; the sets keep their order, so
// the same index means the same set.
void CDecorationLibDlg::BuildThumbnails() {
    m_thumbnailsBuilt = true;
    const int selected = m_list->GetCurSel();
    m_list->RemoveAll();
    for (const auto& set : m_sets)
        m_list->InsertImage(-1, Thumbnail(*set));
    m_list->SetCurSel(selected);
}

void CDecorationLibDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a renderer the flag stays false, so each later show tries again until the pictures
    // can be drawn.
    if (!m_thumbnailsBuilt && m_scene.GetFrameRenderer())
        BuildThumbnails();
}

void CDecorationLibDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Whole cells across the page.
    const int across = (m_list->width() - CImageListCtrl::kBarWidth) / kDecorationThumbnailSide;
    // The division drops a partial cell, and a list narrower than the bar and one cell gives 0 or
    // less, hence the minimum of one column.
    m_list->SetColumns(std::max(1, across));
}

void CDecorationLibDlg::SaveLibrary() {
    // The edit that led here stays in memory and in the list; only the file is left alone.
    if (m_libraryRefused) {
        ReportMessage("The decoration library was not saved.", ReportKind::Warning,
                      LibraryPath() +
                          ": the file could not be read when the library was opened; it is kept "
                          "as it is");
        return;
    }
    SaveDecorationSets(LibraryPath(), m_sets);
}

void CDecorationLibDlg::OnAddDecoration() {
    CGraph* figure = DecoratableFigure(true);
    if (!figure)
        return;
    // The set is stored first and its thumbnail drawn from the stored copy, so later changes to
    // the figure do not reach the library.
    m_sets.push_back(SetOfFigure(*figure));
    m_list->InsertImage(-1, Thumbnail(*m_sets.back()));
    m_list->SetCurSel(int(m_sets.size()) - 1);
    SaveLibrary();
}

int CDecorationLibDlg::SelectedSet() const {
    const int index = m_list->GetCurSel();
    return index >= 0 && index < int(m_sets.size()) ? index : -1;
}

void CDecorationLibDlg::OnReplaceDecoration() {
    // The selection is checked before the figure, so without a selected set the command ends with
    // no message.
    const int index = SelectedSet();
    if (index < 0)
        return;
    CGraph* figure = DecoratableFigure(true);
    if (!figure)
        return;
    m_sets[size_t(index)] = SetOfFigure(*figure);
    m_list->ReplaceImage(index, Thumbnail(*m_sets[size_t(index)]));
    SaveLibrary();
}

void CDecorationLibDlg::OnRemoveDecoration() {
    const int index = SelectedSet();
    // With three sets one may go, leaving two; with two the command does nothing.
    if (int(m_sets.size()) < kMinimumSetsToRemove || index < 0)
        return;
    // Cell and set go at the same index, which keeps the later cells matched to their sets.
    m_list->RemoveImage(index);
    m_sets.erase(m_sets.begin() + index);
    SaveLibrary();
}

void CDecorationLibDlg::ApplySelectedSet() {
    const int index = SelectedSet();
    if (index < 0)
        return;
    CGraph* figure = DecoratableFigure(false);
    if (!figure)
        return;
    const CAdronList& set = *m_sets[size_t(index)];
    // SetAdronList records the decorations' key and marks the figure for a
    // new picture; the change commits the undo pair and tells the observers.
    ChangeFigure(m_scene, *figure, [&] { figure->SetAdronList(set); });
}

// False also covers a failed write. A current list that was damaged at load blocks the write for
// the whole run, even if the scene has taken another list since.
bool CDecorationLibDlg::SaveCurrentDecorationList() {
    const CAdronList* current = m_scene.GetCurrentAdronList();
    if (!current || m_currentListRefused)
        return false;
    const std::unique_ptr<CAdronList> copy = CopyOfSet(*current);
    return SaveDecorationList(CurrentListPath(), *copy) == DecorationFileResult::Ok;
}
