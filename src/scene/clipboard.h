// The figure clipboard: copy, cut, paste and delete of figures and of a
// Painter's selected pixels, in the program's own format "GRAPH2D_FMT",
// and the scene operations that turn pictures into Painter figures.
//
// The data of "GRAPH2D_FMT" is an archive stream in one of two layouts,
// written under the program's own document version, with no header:
//   figure list:       int32 n, then n times the type name and the
//                      figure's record;
//   Painter selection: int32 10000, the type name "Painter" and that
//                      figure's record, then the selection area.
// Bytes from the clipboard come from outside: every count and length is
// checked against the bytes present, and a paste that does not read whole
// changes nothing.
#pragma once

#include "figures/kinds/graph.h"
#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPainterObject;
class CSceneManager;

inline constexpr const char* kFigureClipboardFormat = "GRAPH2D_FMT";
// The first int32 of the Painter selection layout.
constexpr int32_t kPainterSelectionMark = 10000;
inline constexpr const char* kSelectOneObjectText = "Please at least select one object!";

// The system clipboard as the model sees it: named formats of bytes and a
// plain picture. The window layer fills it with QClipboard and QMimeData
// under the same format names.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // False while another program holds the clipboard.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void Empty() = 0;
    virtual void SetData(const std::string& format, std::vector<uint8_t> bytes) = 0;
    virtual bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const = 0;
    virtual void SetPicture(const CArgbImage& picture) = 0;
    virtual bool GetPicture(CArgbImage& picture) const = 0;
};

// A clipboard in memory, for tests and for programs without a window.
class CMemoryClipboard final : public IClipboard {
public:
    bool Open() override { return !busy; }
    void Close() override {}
    void Empty() override;
    void SetData(const std::string& format, std::vector<uint8_t> bytes) override;
    bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const override;
    void SetPicture(const CArgbImage& picture) override { m_picture = picture; }
    bool GetPicture(CArgbImage& picture) const override;

    bool busy = false;

private:
    std::map<std::string, std::vector<uint8_t>> m_data;
    std::optional<CArgbImage> m_picture;
};

// What "GRAPH2D_FMT" bytes hold, read whole.
struct CFigureClipboardRecord {
    bool painterSelection = false;
    std::vector<std::unique_ptr<CGraph>> figures; // the one Painter for a selection
    std::vector<uint8_t> selection;               // the selection area's stream
};

// False, with the reason, when the bytes do not read whole.
bool ReadFigureClipboard(const uint8_t* data, size_t size, CFigureClipboardRecord& record,
                         std::string& error);
// The fuzz entry of the reader; the figure kinds and effects must be
// registered. It must never crash, whatever the bytes.
void FuzzFigureClipboard(const uint8_t* data, size_t size);

// Copy or cut to the clipboard: the selected Painter's selected pixels when
// the scene has a selection area (as a picture with asBitmap), else every
// selected figure visible at the current frame. figuresOnly skips the
// pixels. False, with a message, when no figure is current or none of the
// selected ones is visible at the current frame. Copying
// figures (not cutting) tags the first as the tween start when no start is
// tagged.
bool CopyObjects(CSceneManager& scene, IClipboard& clipboard, bool cut, bool asBitmap,
                 bool figuresOnly);
// Pastes figures, selected pixels or a picture; each added figure is one
// undo step; the first pasted figure becomes the tween end when no end is
// tagged. 0 when the clipboard could not be opened, else 1.
int PasteObjects(CSceneManager& scene, IClipboard& clipboard);
// The Delete command: the current Painter's selected pixels when there is
// a selection area and not figuresOnly (one undo step, the selection
// stays), else the selected figures visible at the current frame. False,
// changing nothing, when neither is there to delete.
bool DeleteSelected(CSceneManager& scene, bool figuresOnly);
// The clipboard holds figures or a picture that a paste may bring (cheap
// enough for the idle update of the menus: nothing is decoded or rendered).
bool ClipboardHoldsContent(IClipboard& clipboard);
// The pixel size a paste would bring; 0 x 0 when nothing usable is there.
POINT GetClipboardPictureSize(CSceneManager& scene, IClipboard& clipboard);

// Adds a Painter showing the picture with every alpha made opaque, on top,
// selected alone. After a previous figure with an equal picture nothing is
// added and previous is returned; otherwise the new figure follows it by
// delay hundredths of a second.
CPainterObject* CreatePainterFromBitmap(CSceneManager& scene, const CArgbImage& picture,
                                        bool recordUndo, CGraph* previous, int delay);
// One Painter per buffer of width x height pixels (scaled when scale is
// not 1), at consecutive frames from the current one, each hold + 1 frames
// long. Stops at the first null buffer.
void AddPainterFrames(CSceneManager& scene, const std::vector<const uint32_t*>& buffers, int width,
                      int height, float scale, int hold);
// Both figures' pictures, rendered for the request when they must be, are
// equal.
bool ObjectImagesEqual(CGraph& a, CGraph& b, const CFrameRequest& frame);
