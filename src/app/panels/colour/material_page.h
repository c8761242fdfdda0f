// The base of the three pages of the colour-and-texture panel: the list of
// saved fills (swatches) each page keeps in a file of its own in the data
// folder, drawn as thumbnails over a checkerboard. The panel runs "Add",
// "Replace" and "Remove" on the page of the current kind; a double click
// on a swatch asks the panel to apply it.
#pragma once

#include "foundation/fill/fill_style.h"
#include "ui/panel_dialog.h"

#include <QImage>

#include <string>
#include <vector>

class CImageListCtrl;

// One thumbnail: the fill over the 8 x 8 checkerboard (image fills through
// the picture reader).
QImage RenderMaterialSwatch(const CFillStyle& fill, int width, int height);

class CMaterialPage : public CPanelDialog {
    Q_OBJECT

public:
    static constexpr int kSwatchListId = 1180;
    // The swatch menu's commands.
    enum SwatchCommand : int { kCmdReplace = 32768, kCmdRemove = 32769, kCmdAdd = 32770 };

    CMaterialPage(int templateId, QWidget* parent);

    // The swatch file's name in the data folder; empty: no file.
    void SetFileName(const std::string& name) { m_fileName = name; }
    const std::string& FileName() const { return m_fileName; }
    // Reads the page's file (a missing or damaged one gives no swatches,
    // damage reported) and shows the swatches in n columns; cells sized by
    // the list's client size.
    void LoadSwatchFile(int columns);
    // Writes the swatches whole (temporary file and rename) when they
    // changed since the page was set up: an unchanged list leaves the file
    // to whichever window changed it, and a damaged file that gave no
    // swatches is not replaced by nothing. False, with the reason reported,
    // when the write failed.
    bool SaveSwatchFile();
    // What SaveSwatchFile compares with becomes the list as it stands.
    void MarkSwatchesSaved();
    // The picker shows the panel's swatches without a file of its own.
    void SetSwatches(const std::vector<CFillStyle>& swatches, int columns);

    CImageListCtrl* SwatchList() const { return m_list; }
    const std::vector<CFillStyle>& Swatches() const { return m_swatches; }
    CFillStyle& CurrentFill() { return m_current; }
    int GetSelectedIndex() const;

    // Fills the current fill from the page's controls; the base has none.
    virtual void PrepareCurrentFill() {}
    // Appends the current fill.
    virtual void AddCurrentSwatch();
    // The selected swatch becomes the current fill; nothing without one.
    void ReplaceSelectedSwatch();
    // Nothing with two swatches or fewer, or without a selection.
    void RemoveSelectedSwatch();

signals:
    // A swatch double clicked: the panel applies it.
    void SwatchApplied(const CFillStyle& fill);
    // The edit button's menu: one of the swatch commands.
    void SwatchCommandChosen(int command);

protected:
    // Appends fill with its thumbnail.
    void AppendSwatch(const CFillStyle& fill);
    QSize SwatchSize() const { return m_cellSize; }

    CImageListCtrl* m_list = nullptr;

private:
    // Cells sized by the list's client size, n columns, every swatch drawn.
    void ShowSwatches(int columns);
    void ShowSwatchMenu();

    std::string m_fileName;
    QSize m_cellSize{32, 32};
    CFillStyle m_current;
    std::vector<CFillStyle> m_swatches;
    std::vector<uint8_t> m_savedBytes;
};
