// The Icon Extract tool: the icon groups of a program file, library or icon
// file are listed in its panel; the user picks one and drags a rectangle on
// the canvas, and the icon becomes a new Painter figure at its own size,
// its top-left corner 8 pixels above and left of the rectangle's. The file
// shown is kept in "EXEFile", the folder last browsed in "IconFilePath".
#pragma once

#include "foundation/imagefile/pe_icons.h"
#include "tools/tool.h"

#include <memory>
#include <string>

class CArgbImage;
class CPainterObject;

constexpr const char* kIconFileBlock = "EXEFile";
constexpr const char* kIconFolderBlock = "IconFilePath";

// A text block: the characters and a terminating zero byte. False when it
// is missing or holds no terminating zero.
bool LoadTextBlock(const std::string& name, std::string& text);
bool SaveTextBlock(const std::string& name, const std::string& text);

// The thumbnail cells of a list width wide: a whole number of cells fills
// width - 16 pixels. Returns the new cell size and sets columns; a list
// narrower than one cell keeps one cell of its width (at least 1 pixel).
int FitIconCells(int width, int cellSize, int& columns);

class CIconExtractTool : public CNamedTool {
public:
    explicit CIconExtractTool(CToolSite& site);
    // Stores the file shown.
    ~CIconExtractTool() override;

    void Activate() override;
    void Deactivate() override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnCancel() override;

    // Reads the icon groups of the file; false, with the reason, leaves the
    // groups as they were (none after a failure of the first file).
    bool LoadFile(const std::string& path, std::string& error);
    const std::string& GetPath() const { return m_path; }
    const CIconFile& GetFile() const { return m_file; }
    int GetSelected() const { return m_selected; }
    void SetSelected(int group) { m_selected = group; }
    // The selected group's icon with its transparency; null when none is
    // selected or it cannot be decoded.
    std::unique_ptr<CArgbImage> GetSelectedIconImage(std::string* error = nullptr) const;
    // The new Painter of the icon, its pixels' top-left corner at the canvas
    // point; one undo step; the selection tool becomes current. Null when
    // no icon is selected.
    CPainterObject* PlaceIcon(const CFPoint& topLeft);

private:
    CToolSite& m_site;
    CIconFile m_file;
    std::string m_path;
    int m_selected = -1;
    CRubberBand m_band;
    CViewTransform m_view{};
    POINT m_press{0, 0};
};
