/*
 * Keeps a control's item together with its picture and brings that picture to the screen and the
 * archive. CaptureWindow fills the picture with pixels from a live window; a load leaves only its
 * rectangle and the packed bytes. Both raise reRender and textureModified, on which UpdateTexture
 * unpacks the pixels if needed, applies the image effect and the mask, uploads the result and
 * frees what can be unpacked again. MoveHandle and OffsetControl change just the item's rectangle;
 * the picture takes it over at the next capture.
 */
#include "simctl/sim_control_object.h"

#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"
#include "foundation/raster/byte_mask.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_standard_kinds.h"

#include <GL/gl.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// zlib packs no better than about 1032 to 1: more raw bytes than that per
// packed byte cannot come from a real stream.
constexpr uint64_t kZlibBestRatio = 1032;

RECT Normalised(RECT r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

RECT Offset(RECT r, const POINT& by) {
    r.left += by.x;
    r.right += by.x;
    r.top += by.y;
    r.bottom += by.y;
    return r;
}

std::string RectText(const RECT& r) {
    // Four int32 values of at most 11 characters with 8 of punctuation need 53 bytes with the
    // terminator.
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", int(r.left), int(r.top), int(r.right),
                  int(r.bottom));
    return text;
}

} // namespace

// Corners run clockwise from the top left as 0 to 3, then the middles of the top, right, bottom
// and left sides as 4 to 7. MoveHandle uses the same numbers, so the two must change together.
void GetRectHandlePoints(const RECT& r, POINT points[8]) {
    points[0] = POINT{r.left, r.top};
    points[1] = POINT{r.right, r.top};
    points[2] = POINT{r.right, r.bottom};
    points[3] = POINT{r.left, r.bottom};
    for (int i = 0; i < 4; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % 4];
        // Each sum is taken in 64 bits, so large coordinates cannot overflow; the middle of 10 and
        // 15 is 12.
        points[4 + i] = POINT{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
    }
}

CSimControlObject::CSimControlObject() {
    typeName = kSimControlTypeName;
    decorations->DeleteAll();
    decorations->rasterMode = 0;
}

CSimControlObject::~CSimControlObject() = default;

// Replaces the item alone: the picture still shows the former control until the next capture. Null
// is allowed and makes the figure empty.
void CSimControlObject::SetItem(std::unique_ptr<CSimControlItem> item) {
    m_item = std::move(item);
}

RECT CSimControlObject::GetScreenRect(const CViewTransform& view) const {
    if (!m_item)
        return RECT{0, 0, 0, 0};
    // Moved in scene units before the view maps it, so that the rectangle
    // follows the figure at every zoom.
    RECT out;
    view.MapRectToScreen(out, Offset(m_item->rect, FPointToPoint(transform.position)));
    // Sorted after mapping, so the edges come out in order even if the view turns them round.
    return Normalised(out);
}

RECT CSimControlObject::GetHandleBounds(const CViewTransform& view) const {
    if (!m_item)
        return RECT{0, 0, 0, 0};
    // The margin of 4 is added in scene units before mapping, so it grows and shrinks with the
    // zoom.
    RECT grown = m_item->rect;
    grown.left -= 4;
    grown.top -= 4;
    grown.right += 4;
    grown.bottom += 4;
    RECT out;
    view.MapRectToScreen(out, Offset(grown, FPointToPoint(transform.position)));
    return out;
}

RECT CSimControlObject::CaptureWindow(ISimControlCapture& window) {
    if (!m_item)
        return RECT{0, 0, 0, 0};
    const POINT size = window.GetWindowSize();
    // The size is clamped before it is used for the buffer and the pixel count, so a negative side
    // becomes 0 and leaves nothing to grab.
    const int width = std::clamp(int(size.x), 0, kMaxSimControlSide);
    const int height = std::clamp(int(size.y), 0, kMaxSimControlSide);
    // A control made at a zoom is as large in canvas units as its size over
    // the zoom: the item keeps the size it was made from.
    const float scale = window.GetScale() > 0.0f ? window.GetScale() : 1.0f;
    // A window 200 pixels wide at scale 2 gives 100 units. A scale of 0 or less counts as 1, which
    // also keeps the division valid.
    const int unitsWide = std::max(0, int(std::lround(float(width) / scale)));
    const int unitsHigh = std::max(0, int(std::lround(float(height) / scale)));
    RECT& r = m_item->rect;
    // The top left corner stays; the window's size decides the other two edges, replacing what
    // MoveHandle had set.
    r.right = r.left + unitsWide;
    r.bottom = r.top + unitsHigh;

    CArgbImage grabbed(RECT{0, 0, width, height});
    std::vector<uint32_t> pixels;
    const size_t count = size_t(width) * size_t(height);
    // The count must match exactly, as the loop below reads one pixel for each place. A failed
    // grab still sets the rectangle and outline, with a transparent picture.
    if (count && window.GrabPixels(pixels) && pixels.size() == count) {
        // Alpha is forced to opaque first and the region cleared after it; in the other order the
        // pixels outside would become opaque again.
        for (size_t i = 0; i < count; ++i)
            grabbed.Pixels()[i] = pixels[i] | 0xFF000000u;
        // Outside the control's region the picture is transparent black.
        std::vector<uint8_t> inside;
        if (window.GetWindowRegion(inside) && inside.size() == count) {
            for (size_t i = 0; i < count; ++i) {
                if (!inside[i])
                    grabbed.Pixels()[i] = 0;
            }
        }
    } else if (count) {
        grabbed.Fill(0);
    }
    picture = std::make_unique<CArgbImage>(r);
    // The packed bytes belong to the former picture. If they stayed, UpdateTexture would free the
    // new pixels and HoldPicturePixels would later unpack the old ones in their place.
    m_packed.Clear();
    m_toldUnheld = false;
    if (picture->HasPixels()) {
        // At equal sizes the pixels are copied unchanged; otherwise the grab is scaled to the size
        // in canvas units.
        if (unitsWide == width && unitsHigh == height) {
            std::copy_n(grabbed.Pixels(), count, picture->Pixels());
        } else {
            grabbed.ScaleInto(*picture);
        }
    }

    // The outline lies 2 units inside each edge: a control of 100 x 30 gets one of 96 x 26.
    RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    CBezierPath path;
    path.CreateShape(0, &inner, 0.0f);
    path.SetClosed(1);
    outline = std::make_unique<CShape>();
    outline->AddPath(path, 1);
    reRender = 1;
    textureModified = 1;
    return r;
}

int CSimControlObject::RecenterOnWindow(ISimControlCapture& window) {
    CaptureWindow(window);
    if (picture) {
        const RECT& r = picture->rect;
        // The pivot is the picture's centre in whole units: edges 0 and 25 give 12. Without an
        // item no capture is made, and a picture held from before supplies the pivot.
        transform.pivot = CFPoint(float((r.left + r.right) / 2), float((r.top + r.bottom) / 2));
    }
    GetTimelineItem();
    return 1;
}

void CSimControlObject::MoveHandle(int handle, int x0, int y0, int x1, int y1) {
    if (!m_item)
        return;
    // The difference is added unscaled, so the points must be in the item's own units, not screen
    // pixels at some zoom.
    const int dx = x1 - x0, dy = y1 - y0;
    RECT& r = m_item->rect;
    switch (handle) {
    case 1:
        r.top += dy;
        r.right += dx;
        break;
    case 2:
        r.right += dx;
        r.bottom += dy;
        break;
    case 3:
        r.bottom += dy;
        r.left += dx;
        break;
    case 4:
        r.top += dy;
        break;
    case 5:
        r.right += dx;
        break;
    case 6:
        r.bottom += dy;
        break;
    case 7:
        r.left += dx;
        break;
    // Handle 0 is the top left corner; a number outside 1 to 7 acts like it.
    default:
        r.left += dx;
        r.top += dy;
        break;
    }
    // An edge dragged past its opposite swaps with it: left 10 and right 30 with dx -30 end as 0
    // and 10.
    r = Normalised(r);
}

void CSimControlObject::OffsetControl(int x0, int y0, int x1, int y1) {
    if (m_item)
        m_item->rect = Offset(m_item->rect, POINT{x1 - x0, y1 - y0});
}

bool CSimControlObject::DrawSelection(const CViewTransform& view) {
    if (!m_item)
        return false;
    glEnable(GL_BLEND);
    if (m_dragOutline) {
        POINT p[8];
        GetRectHandlePoints(GetScreenRect(view), p);
        // White drawn with this blend inverts what is below, so drawing the same outline a second
        // time restores it.
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        glColor4ub(255, 255, 255, 255);
        GLDrawXorPolyline({p[1], p[2], p[3], p[0], p[1]});
        return true;
    }
    POINT p[8];
    GetRectHandlePoints(GetHandleBounds(view), p);
    std::vector<RECT> squares;
    // Built after mapping, so the squares stay 4 pixels wide at every zoom.
    for (const POINT& at : p)
        squares.push_back(RECT{at.x - 2, at.y - 2, at.x + 2, at.y + 2});
    GLFrameRects(squares, 0xFFFFFFFFu, 1);
    return true;
}

int CSimControlObject::DrawImage(const CPictureRaster& raster) {
    (void)raster;
    // Nothing is drawn into the raster; UpdateTexture supplies the picture as a texture.
    return 0;
}

int CSimControlObject::UpdateTexture(const CFrameRequest& frame) {
    (void)frame;
    // The picture is uploaded at its own size whatever the output's scale:
    // the texture filter shrinks it for a smaller output.
    if (pictureScale != 1.0f) {
        pictureScale = 1.0f;
        textureModified = 1;
    }
    // An image effect other than none makes the upload run each frame, even with both flags clear.
    const bool hasEffect = imageEffect && imageEffect->GetId() != kNoEffectId;
    // A form effect other than none may read the pixels it is given (fire,
    // the morpher): the picture stays unpacked under it.
    const bool formReads = formEffect && formEffect->GetId() != kNoEffectId;
    // With no effect image the form effect reads the picture itself, so its pixels are needed even
    // on a frame that uploads nothing.
    if (formReads && !m_effectImage.HasPixels())
        HoldPicturePixels();
    // With nothing to upload, -1 means an image effect object is present but is the none effect,
    // and 0 that there is no such object. A finished upload returns 1.
    if (!reRender && !textureModified && !hasEffect)
        return imageEffect ? -1 : 0;
    reRender = 0;
    textureModified = 0;
    HoldPicturePixels();
    // Also reached when unpacking failed: the texture is released, so the former image does not
    // stay on screen.
    if (!picture || !picture->HasPixels()) {
        texture.Release();
        texture.SetImageRect(RECT{0, 0, 0, 0}, 1);
        return 0;
    }
    // The mask is laid over the picture's own rectangle.
    const std::unique_ptr<CByteMask> cut = CreateMaskClip(picture->rect, CPictureRaster());
    // Only an image effect or the mask makes the picture shown differ from
    // the picture: without them it goes up as it is, and no copy of it is
    // kept beside it and its texture.
    if (hasEffect || cut) {
        // The effect reads the picture and writes into this copy, so its result does not build up
        // from frame to frame. The mask comes last and cuts the effect's output as well.
        m_effectImage = *picture;
        if (hasEffect) {
            const CPixelSize size{picture->Width(), picture->Height()};
            imageEffect->Prepare(picture->Pixels(), size, 0);
            imageEffect->Process(picture->Pixels(), size, m_effectImage.Pixels(), size);
        }
        if (cut)
            m_effectImage.ApplyMaskToAlpha(*cut, 0, 0);
    } else {
        // Emptied so that ShownImage falls back to the picture instead of an older effect result.
        m_effectImage = CArgbImage();
    }
    CArgbImage& shown = ShownImage();
    const RECT& r = shown.rect;
    texture.SetUpdateRect(0, 0, 0, 0);
    texture.SetImageRect(r, 1);
    texture.SetImage(shown.Pixels(), r.left, r.top, r.right, r.bottom, 1);
    if (formEffect) {
        formEffect->SetModified(1);
        // Told at each upload, because the shown image can change between the picture and the
        // effect copy.
        formEffect->SetSourceImage(&shown);
    }
    // Up as a texture, the pixels go back to their packed bytes until they
    // are drawn again, unless an effect reads them every frame.
    if (!hasEffect && !(formReads && &shown == picture.get()) && !m_packed.IsEmpty())
        picture->FreePixels();
    return 1;
}

// True means that no unpacking failed, not that pixels exist: a figure without a picture gives
// true as well. Callers that need pixels test HasPixels themselves.
bool CSimControlObject::HoldPicturePixels() {
    if (!picture || picture->HasPixels() || m_packed.IsEmpty())
        return true;
    if (m_packed.UnpackInto(*picture))
        return true;
    // The flag limits the message to one per picture, as this may run every frame; a capture or a
    // load resets it.
    if (!m_toldUnheld)
        ReportMessage("The figure " + typeName + " is not drawn.", ReportKind::Error,
                      typeName + ": no memory for its picture of " +
                          std::to_string(picture->Width()) + " x " +
                          std::to_string(picture->Height()) + " pixels");
    m_toldUnheld = true;
    return false;
}

// Without a picture the effect image is returned even when empty, so the reference is valid in
// every case.
CArgbImage& CSimControlObject::ShownImage() {
    if (m_effectImage.HasPixels() || !picture)
        return m_effectImage;
    return *picture;
}

void CSimControlObject::UpdateFormEffect(const CFrameRequest& frame) {
    if (!formEffect || !GetGLRenderer())
        return;
    if (!GetScene().IsSimControlToolActive()) {
        CGraph::UpdateFormEffect(frame);
        return;
    }
    // The control as it is edited: through no form effect, upright and
    // unscaled. The figure's own effect and transform come back after.
    std::unique_ptr<CFormEffect> plain = CreateFormEffect(kNoEffectId);
    if (!plain)
        return;
    plain->SetSourceImage(&ShownImage());
    // The base method works on the member, so the plain effect takes its place for this one call.
    // Position and pivot are left alone, which keeps the edited control where the figure stands.
    // Both swaps and the kept transform must stay paired, or later frames would draw with the
    // editing values.
    std::swap(formEffect, plain);
    const CTransform2D kept = transform;
    transform.angle = 0.0f;
    transform.scale = CFPoint(1.0f, 1.0f);
    CGraph::UpdateFormEffect(frame);
    transform = kept;
    std::swap(formEffect, plain);
}

void CSimControlObject::Serialize(CArchive& ar) {
    // The base part comes first in the stream, and the control part is not tried after it fails.
    CGraph::Serialize(ar);
    if (ar.IsOk())
        SerializeControl(ar);
}

// The order is kind, item block, picture rectangle, packed length, packed bytes; storing and
// loading must keep to it together.
void CSimControlObject::SerializeControl(CArchive& ar) {
    if (ar.IsStoring()) {
        // A figure made empty stores the default control.
        CSimButtonItem fallback;
        CSimControlItem& item = m_item ? *m_item : fallback;
        ar << int32_t(item.GetKind());
        item.Serialize(ar);
        const RECT r = picture ? picture->rect : RECT{0, 0, 0, 0};
        ar.TakePixels(int64_t(r.right) - r.left, int64_t(r.bottom) - r.top,
                      "Simulate Control figure: picture");
        ar << r.left << r.top << r.right << r.bottom;
        // A picture still packed as read is stored as it was.
        if (picture && !picture->HasPixels() && !m_packed.IsEmpty()) {
            ar << int32_t(m_packed.Bytes().size());
            ar.Write(m_packed.Bytes().data(), m_packed.Bytes().size());
            return;
        }
        const size_t raw = picture && picture->HasPixels() ? picture->PixelCount() * 4 : 0;
        // With no pixels zlib still gets a valid address and writes a short stream for zero bytes.
        static const Bytef kNone = 0;
        const auto* bytes = raw ? reinterpret_cast<const Bytef*>(picture->Pixels()) : &kNone;
        // Room for data that does not shrink: 10000 raw bytes get 10112. On entry compress2 takes
        // this as the space available and on return leaves the length used.
        uLongf packed = uLongf(double(raw) * 1.01 + 12);
        std::vector<Bytef> out(packed);
        if (compress2(out.data(), &packed, bytes, uLong(raw), 9) != Z_OK) {
            ar.Fail("Simulate Control figure: the picture could not be packed");
            return;
        }
        ar << int32_t(packed);
        ar.Write(out.data(), packed);
        return;
    }

    // Loading works on locals, and the control's members are replaced only after the last check,
    // so a refused control block leaves them as they were.
    int32_t kind = 0;
    ar >> kind;
    if (ar.IsBad())
        return;
    std::unique_ptr<CSimControlItem> item = GetSimControlRegistry().Create(unsigned(kind));
    if (!item) {
        ar.Fail("Simulate Control figure: control kind " + std::to_string(kind) +
                " is not a kind this program knows");
        return;
    }
    item->Serialize(ar);
    RECT r{0, 0, 0, 0};
    ar >> r.left >> r.top >> r.right >> r.bottom;
    if (ar.IsBad())
        return;
    // In 64 bits the difference of any two int32 edges fits, so the size tests see true values. A
    // side of 0 passes, as a figure without a picture stores one.
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    const auto outside = [](int32_t v) {
        return v < -kMaxSimControlCoordinate || v > kMaxSimControlCoordinate;
    };
    if (outside(r.left) || outside(r.top) || outside(r.right) || outside(r.bottom) || w < 0 ||
        h < 0 || w > kMaxSimControlSide || h > kMaxSimControlSide) {
        ar.Fail("Simulate Control figure: picture rectangle " + RectText(r) +
                " is inverted, leaves +-" + std::to_string(kMaxSimControlCoordinate) +
                " or is wider or higher than " + std::to_string(kMaxSimControlSide));
        return;
    }
    if (!ar.TakePixels(w, h, "Simulate Control figure: picture"))
        return;
    int32_t packedLength = 0;
    ar >> packedLength;
    // Checked before the cast to size_t below, where a negative length would become a huge
    // allocation.
    if (!ar.CheckCount(packedLength, 1, "Simulate Control packed picture"))
        return;
    const uint64_t raw = uint64_t(w) * uint64_t(h) * 4;
    // Refused before any unpacking: 100 packed bytes allow 104224 raw bytes, so a picture of 200 x
    // 200, which needs 160000, fails. The extra 1024 leaves room for very small streams.
    if (raw > uint64_t(packedLength) * kZlibBestRatio + 1024) {
        ar.Fail("Simulate Control figure: " + std::to_string(packedLength) +
                " packed bytes cannot hold a picture of " + std::to_string(w) + " x " +
                std::to_string(h));
        return;
    }
    std::vector<Bytef> packed(static_cast<size_t>(packedLength));
    if (!packed.empty())
        ar.Read(packed.data(), packed.size());
    if (ar.IsBad())
        return;
    // Checked whole now; the pixels are unpacked when the figure is drawn.
    CPackedPixels kept;
    // For an empty picture the bytes have been read past but are not kept, so HoldPicturePixels
    // finds nothing to unpack.
    if (raw && !kept.Take(std::move(packed), uint64_t(w) * uint64_t(h))) {
        ar.Fail("Simulate Control figure: the packed picture does not expand to " +
                std::to_string(w) + " x " + std::to_string(h) + " pixels");
        return;
    }
    auto loaded = std::make_unique<CArgbImage>();
    loaded->rect = r;
    m_item = std::move(item);
    picture = std::move(loaded);
    m_packed = std::move(kept);
    // ShownImage prefers this image when it has pixels, so an old effect result would hide the
    // loaded picture.
    m_effectImage = CArgbImage();
    m_toldUnheld = false;
    reRender = 1;
    textureModified = 1;
}

bool ReadSimControlBytes(const uint8_t* data, size_t size, std::string& error) {
    // The kinds must be registered before the load, which looks the stored kind up in the
    // registry.
    RegisterSimControlKinds();
    CSimControlObject figure;
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    figure.SerializeControl(ar);
    if (ar.IsBad()) {
        error = ar.Error();
        return false;
    }
    // The bytes must be exactly one control block, so a remainder is refused. On success the error
    // text is left untouched.
    if (ar.BytesLeft() != 0) {
        error = "Simulate Control figure: " + std::to_string(ar.BytesLeft()) +
                " bytes left after the picture";
        return false;
    }
    return true;
}

bool FuzzSimControlStream(const uint8_t* data, size_t size) {
    std::string error;
    // The result tells whether the bytes were accepted; the reason for a refusal is dropped.
    return ReadSimControlBytes(data, size, error);
}
