// The "Simulate Control" figure: the picture of a real window control,
// taken from a live control that the window layer builds from the figure's
// item, kept as the figure's picture and stored packed with the item. The
// item's rectangle (scene coordinates) is the control rectangle the
// maker's tool moves and sizes with the handles drawn here.
#pragma once

#include "figures/kinds/curver_object.h"
#include "figures/kinds/packed_pixels.h"
#include "simctl/sim_control_item.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kSimControlTypeName = "Simulate Control";

// Largest side of a control picture, in pixels.
constexpr int kMaxSimControlSide = 4096;

// A live control as the window layer made it, to take the picture from.
class ISimControlCapture {
public:
    virtual ~ISimControlCapture() = default;
    // The control's outer size in pixels, frame included.
    virtual POINT GetWindowSize() const = 0;
    // Pixels per canvas unit the control was made at (1 unless the window
    // layer made it at a zoom).
    virtual float GetScale() const { return 1.0f; }
    // The whole control's pixels, width x height words 0x..RRGGBB (the
    // alpha byte is not used), top row first. False when it could not be
    // read.
    virtual bool GrabPixels(std::vector<uint32_t>& pixels) = 0;
    // The control's window region as width x height bytes, nonzero inside.
    // False when the control has no region or an empty one: it is taken
    // whole.
    virtual bool GetWindowRegion(std::vector<uint8_t>& inside) = 0;
};

// The eight handles of a rectangle: 0 (l, t), 1 (r, t), 2 (r, b), 3 (l, b),
// then the middles of 0-1, 1-2, 2-3 and 3-0 (sums halved, truncated).
void GetRectHandlePoints(const RECT& rect, POINT points[8]);

class CSimControlObject : public CCurverObject {
public:
    CSimControlObject();
    ~CSimControlObject() override;

    // Takes the item; the one held before is freed.
    void SetItem(std::unique_ptr<CSimControlItem> item);
    CSimControlItem* GetItem() const { return m_item.get(); }
    void SetDragOutline(int flag) { m_dragOutline = flag; }
    int GetDragOutline() const { return m_dragOutline; }
    // The control rectangle moved by the figure's position (truncated)
    // and mapped to the canvas window, normalised.
    RECT GetScreenRect(const CViewTransform& view) const;
    // The control rectangle grown by 4 on every side, moved and mapped the
    // same way, not normalised.
    RECT GetHandleBounds(const CViewTransform& view) const;

    // Takes the picture again from the live control: the item's rectangle
    // keeps its corner and takes the control's size in canvas units, the
    // picture becomes the control's pixels, opaque, cleared to 0 outside
    // its window region, at that rectangle, and the outline a rectangle 2
    // inside it. Returns the item's rectangle. Without an item nothing
    // changes.
    RECT CaptureWindow(ISimControlCapture& window);
    // CaptureWindow, then the pivot on the picture's centre (integer) and
    // the timeline row made. 1.
    virtual int RecenterOnWindow(ISimControlCapture& window);

    // Moves edges of the control rectangle by (x1 - x0, y1 - y0): handle 0
    // (and any number outside 1..7) moves left and top, 1 top and right, 2
    // right and bottom, 3 bottom and left, 4 top, 5 right, 6 bottom, 7
    // left. The rectangle is normalised afterwards.
    void MoveHandle(int handle, int x0, int y0, int x1, int y1);
    void OffsetControl(int x0, int y0, int x1, int y1);

    // While the outline is dragged: an inverted outline of the screen
    // rectangle; otherwise 4-pixel inverted squares at the eight handles of
    // the handle bounds.
    bool DrawSelection(const CViewTransform& view) override;

    // The image effect and the mask on the picture, uploaded at the
    // picture's own size; the picture itself when neither is there.
    int UpdateTexture(const CFrameRequest& frame) override;
    // While the maker's tool is current the picture is drawn upright and
    // unscaled through no form effect; otherwise as any figure's.
    void UpdateFormEffect(const CFrameRequest& frame) override;
    // A picture read from a stream stays packed while nothing reads its
    // pixels: it is unpacked for each upload and packed away again after it
    // unless an image effect or a form effect reads it every frame.
    bool HoldPicturePixels() override;

    // The figure's base record, the kind id, the item block, the picture's
    // rectangle (four int32), the packed length and the pixels packed by
    // zlib. A kind no registry knows, a picture rectangle that is inverted,
    // too large or past the archive's picture budget, or packed bytes that
    // do not expand to it fail the archive, and the figure keeps its item
    // and picture.
    void Serialize(CArchive& ar) override;
    // The part after the base record alone.
    void SerializeControl(CArchive& ar);

protected:
    // The picture comes only from a capture or the stream.
    int DrawImage(const CPictureRaster& raster) override;
    bool RastersAtScale() const override { return false; }

private:
    // What the texture shows: the effect image, or the picture itself when
    // no image effect and no mask change it.
    CArgbImage& ShownImage();

    int32_t m_dragOutline = 0;
    std::unique_ptr<CSimControlItem> m_item;
    // The picture's pixels as the stream held them, while they stand for it.
    CPackedPixels m_packed;
    bool m_toldUnheld = false;
    // The picture after the image effect and the mask; empty while neither
    // changes it.
    CArgbImage m_effectImage;
};

// Reads the bytes as the control part of a "Simulate Control" figure
// (SerializeControl) into a figure of its own; false with the reason in
// error when they do not read.
bool ReadSimControlBytes(const uint8_t* data, size_t size, std::string& error);
// The fuzz entry of that reader.
bool FuzzSimControlStream(const uint8_t* data, size_t size);
