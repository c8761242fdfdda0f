/*
 * Keeps saved fills and their thumbnails side by side: the code relies on cell i of the list
 * control standing for swatch i of the vector, so each edit changes both. Loading reads the file
 * into the vector, draws the cells and takes the stored bytes as a baseline; saving stores the
 * vector again and writes only when the bytes differ from it. The cell size is worked out when a
 * whole list is shown, and swatches appended or replaced later are drawn at that size. Menu
 * choices and double clicks go out as signals for the owner to act on.
 */
#include "app/panels/colour/material_page.h"

#include "figures/decorations/fill_render.h"
#include "foundation/fill/fill_swatch.h"
#include "foundation/fill/swatch_files.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "ui/image_list_ctrl.h"

#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

QImage RenderMaterialSwatch(const CFillStyle& fill, int width, int height) {
    // A null image answers an empty size, so no board without pixels is drawn on.
    if (width <= 0 || height <= 0)
        return {};
    const RECT rect{0, 0, width, height};
    CArgbImage board(rect);
    DrawSwatchCheckerboard(board);
    CArgbImage picture(rect);
    // The picture starts fully transparent, so the checkerboard shows wherever the fill leaves
    // pixels untouched or half transparent.
    std::fill(picture.Pixels(), picture.Pixels() + picture.PixelCount(), 0u);
    // The fill library draws colours and gradients itself; a picture file
    // needs the reader of the figures' fills.
    const bool drawn = fill.kind == 2 && fill.ImagePart() ? RenderFillToImage(fill, picture)
                                                          : RenderSwatchFill(fill, picture);
    // When the fill could not be drawn, the bare checkerboard becomes the thumbnail.
    if (drawn)
        CompositeOverSwatch(picture, board);
    // This QImage only borrows the board's pixels; the copy gives it memory of its own before the
    // board goes at the end of the function.
    return QImage(reinterpret_cast<const uchar*>(board.Pixels()), width, height,
                  QImage::Format_ARGB32)
        .copy();
}

CMaterialPage::CMaterialPage(int templateId, QWidget* parent) : CPanelDialog(templateId, parent) {
    m_list = new CImageListCtrl(this, kSwatchListId, CImageListCtrl::kStyleToolTips);
    connect(m_list, &CCustomControl::Notify, this, [this](int, int code) {
        if (code == CImageListCtrl::kNotifyEditButton)
            ShowSwatchMenu();
        else if (code == CImageListCtrl::kNotifyDoubleClick && GetSelectedIndex() >= 0)
            emit SwatchApplied(m_swatches[size_t(GetSelectedIndex())]);
    });
    m_list->dragFill = [this](int cell, CFillStyle& fill) {
        if (cell < 0 || cell >= int(m_swatches.size()))
            return false;
        fill = m_swatches[size_t(cell)];
        return true;
    };
}

// A selection past the end of the vector also counts as none, so callers may index m_swatches with
// any result that is not -1.
int CMaterialPage::GetSelectedIndex() const {
    const int selected = m_list->GetCurSel();
    return selected >= 0 && selected < int(m_swatches.size()) ? selected : -1;
}

void CMaterialPage::LoadSwatchFile(int columns) {
    m_swatches.clear();
    if (!m_fileName.empty() && AreUserDataFilesEnabled()) {
        const std::string path = GetDataDir() + m_fileName;
        std::vector<uint8_t> bytes;
        std::string error;
        // A failed read with an empty error text stays silent and leaves the list empty; only a
        // failure with a reason is reported.
        if (ReadWholeFile(path, bytes, error)) {
            if (!ReadSwatchList(bytes.data(), bytes.size(), m_swatches, error))
                ReportMessage("The swatches of " + m_fileName + " could not be read.",
                              ReportKind::Warning, path + ": " + error);
        } else if (!error.empty()) {
            ReportMessage("The swatches of " + m_fileName + " could not be read.",
                          ReportKind::Warning, error);
        }
    }
    ShowSwatches(columns);
    // The baseline comes from the list as loaded, not from the file's bytes, so a file that would
    // be stored differently does not count as changed.
    MarkSwatchesSaved();
}

void CMaterialPage::ShowSwatches(int columns) {
    const QSize client = m_list->size();
    const CSwatchCell cell = SwatchCellSize(client.width(), client.height(), columns);
    // At least one pixel each way: RenderMaterialSwatch gives a null image for a zero size.
    m_cellSize = QSize(std::max(cell.width, 1), std::max(cell.height, 1));
    m_list->SetCellSize(m_cellSize.width(), m_cellSize.height());
    m_list->SetColumns(columns);
    for (const CFillStyle& swatch : m_swatches)
        m_list->InsertImage(-1,
                            RenderMaterialSwatch(swatch, m_cellSize.width(), m_cellSize.height()));
    // Each insertion scrolled to the end; the list opens at its first row.
    m_list->ScrollBar()->setValue(0);
}

void CMaterialPage::MarkSwatchesSaved() {
    m_savedBytes = StoreSwatchList(m_swatches);
}

void CMaterialPage::SetSwatches(const std::vector<CFillStyle>& swatches, int columns) {
    m_swatches = swatches;
    ShowSwatches(columns);
}

bool CMaterialPage::SaveSwatchFile() {
    if (m_fileName.empty() || !AreUserDataFilesEnabled())
        return true;
    std::vector<uint8_t> bytes = StoreSwatchList(m_swatches);
    if (bytes == m_savedBytes)
        return true;
    const std::string path = GetDataDir() + m_fileName;
    QDir().mkpath(QString::fromStdString(GetDataDir()));
    std::string error;
    if (WriteWholeFile(path, bytes, error)) {
        // The baseline moves only after a successful write, so after a failure the next save tries
        // again.
        m_savedBytes = std::move(bytes);
        return true;
    }
    ReportMessage("The swatches could not be saved to " + m_fileName + ".", ReportKind::Error,
                  error);
    return false;
}

void CMaterialPage::AppendSwatch(const CFillStyle& fill) {
    m_swatches.push_back(fill);
    m_list->InsertImage(-1, RenderMaterialSwatch(fill, m_cellSize.width(), m_cellSize.height()));
}

// PrepareCurrentFill is virtual and must run first: it brings m_current up to date with the
// derived page's controls before the fill is stored.
void CMaterialPage::AddCurrentSwatch() {
    PrepareCurrentFill();
    AppendSwatch(m_current);
}

void CMaterialPage::ReplaceSelectedSwatch() {
    const int index = GetSelectedIndex();
    if (index < 0)
        return;
    PrepareCurrentFill();
    m_swatches[size_t(index)] = m_current;
    m_list->ReplaceImage(index,
                         RenderMaterialSwatch(m_current, m_cellSize.width(), m_cellSize.height()));
}

void CMaterialPage::RemoveSelectedSwatch() {
    const int index = GetSelectedIndex();
    // The last two swatches stay: a page always offers something to apply.
    if (m_swatches.size() <= 2 || index < 0)
        return;
    m_swatches.erase(m_swatches.begin() + index);
    m_list->RemoveImage(index);
}

void CMaterialPage::ShowSwatchMenu() {
    QMenu menu(this);
    for (const auto& [text, command] : {std::pair{QStringLiteral("Add"), int(kCmdAdd)},
                                        std::pair{QStringLiteral("Remove"), int(kCmdRemove)},
                                        std::pair{QStringLiteral("Replace"), int(kCmdReplace)}}) {
        // A plain int for the lambda to capture by value; a structured binding cannot be captured
        // before C++20.
        const int chosen = command;
        connect(menu.addAction(text), &QAction::triggered, this,
                [this, chosen] { emit SwatchCommandChosen(chosen); });
    }
    // exec returns only when the menu has closed, so the menu on the stack outlives the choice.
    menu.exec(QCursor::pos());
}
