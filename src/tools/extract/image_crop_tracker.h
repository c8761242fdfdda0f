// Choosing a rectangle of a picture file: the picture is shown scaled down
// inside a display area of a host window, with a selection drawn over it
// that has eight sizing handles. The host forwards its presses, moves and
// cursor queries here; the tracker keeps the geometry (picture size, scale,
// selection in picture pixels, its rectangle on screen) and the scaled
// picture the host paints.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"

#include <array>
#include <string>

// What a point of the host's display area touches.
enum class CropHit {
    Nothing, // outside the selection and its handles
    Handle,  // one of the eight handles
    Inside,  // inside the selection, away from its handles
};

// The cursor a host shows over a point.
enum class CropCursor { Arrow, SizeNwSe, SizeNeSw, SizeNs, SizeWe, Move };

class CImageCropTracker {
public:
    // A handle's box reaches this far from its point on each side (a box of
    // 9 x 9 pixels).
    static constexpr int kHandleReach = 4;

    // Reads the picture file and selects all of it. A missing file leaves
    // the tracker empty without a word; an unreadable one shows the
    // program's message and leaves it empty too. False in both cases.
    bool LoadImage(const std::string& path, int maxWidth, int maxHeight);
    // The same from pixels already read (the picture's rect gives its size).
    void SetPicture(const CArgbImage& picture, int maxWidth, int maxHeight);

    bool HasPicture() const { return m_pictureWidth > 0 && m_pictureHeight > 0; }
    int PictureWidth() const { return m_pictureWidth; }
    int PictureHeight() const { return m_pictureHeight; }
    // Display pixels per picture pixel: 1 for a picture smaller than the
    // largest display size on both sides, else the smaller of the two
    // factors that fit it.
    float Scale() const { return m_scale; }
    int DisplayWidth() const { return m_display.Width(); }
    int DisplayHeight() const { return m_display.Height(); }
    // The picture at display size.
    const CArgbImage& DisplayImage() const { return m_display; }

    // The rectangle of the host where the picture shows, set by the host.
    void SetDisplayArea(const RECT& area) { m_displayArea = area; }
    const RECT& DisplayArea() const { return m_displayArea; }

    // Left, top, right, bottom in picture pixels. It may reach past the
    // picture: a typed size is kept as it is.
    const RECT& Selection() const { return m_selection; }
    // Sets the selection and moves the display rectangle with it.
    void SetSelection(const RECT& selection);
    // The selection cut to the picture: what may be read from it (empty
    // when it lies wholly outside).
    RECT ClippedSelection() const;
    // The selection times the scale, each edge rounded half away from zero,
    // relative to the display area's top-left corner.
    const RECT& DisplayRect() const { return m_displayRect; }
    void UpdateDisplayRect();

    // The corners (top-left 0, top-right 1, bottom-right 2, bottom-left 3),
    // then the middles of the top 4, right 5, bottom 6 and left 7 edges of
    // the display rectangle.
    std::array<POINT, 8> HandlePoints() const;
    // (x, y) relative to the display area: the first handle whose box holds
    // it, else the inside of the display rectangle (right and bottom edges
    // excluded), else nothing. handle is the handle's index, -1 otherwise.
    CropHit HitTest(int x, int y, int& handle) const;
    // The cursor over (x, y) in the host's coordinates.
    CropCursor CursorAt(int x, int y) const;

    // A press at (x, y) in the host's coordinates: true when it took a
    // handle or the inside, which starts a drag.
    bool BeginDrag(int x, int y);
    // The pointer at (x, y) during a drag: the held handle's edges (or the
    // whole rectangle from inside) follow it; edges that cross swap, and
    // the handle becomes the one on the pointer's side so the edge under
    // the pointer keeps following it. The selection follows the display
    // rectangle. False when no drag runs.
    bool DragTo(int x, int y);
    void EndDrag() { m_dragHandle = kNoDrag; }
    bool Dragging() const { return m_dragHandle != kNoDrag; }
    // The handle held (-1 inside); meaningful while Dragging().
    int DragHandle() const { return m_dragHandle; }

private:
    static constexpr int kNoDrag = -2;

    CArgbImage m_display;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    float m_scale = 1.0f;
    RECT m_displayArea{0, 0, 0, 0};
    RECT m_selection{0, 0, 0, 0};
    RECT m_displayRect{0, 0, 0, 0};
    POINT m_last{0, 0};
    int m_dragHandle = kNoDrag;
};

// Each pixel of target (sized by its rect) the average of the source pixels
// its area covers, channel by channel: a box filter for shrinking.
void ShrinkImageBox(const CArgbImage& source, CArgbImage& target);
