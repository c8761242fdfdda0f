// The root of every graphic object: what turns an outline into a picture.
// It owns the outline, the render mode, the fill, a brush record, the
// decoration list, the mask, the perspective and shear of the outline, the
// picture and the OpenGL texture the picture goes into. The figures derive
// from it and add life span, effects, tracks and transform.
#pragma once

#include "figures/decorations/adron_list.h"
#include "figures/decorations/object_attr.h"
#include "figures/decorations/picture_raster.h"
#include "foundation/fill/fill_style.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/shape.h"
#include "paint/paint_brush.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAdron;
class CBezierPath;
class CByteMask;

// Largest outline coordinate a stored figure may have, in pixels.
constexpr float kMaxFigureCoordinate = 1e6f;
// Largest blur, width, distance or margin of a stored decoration, pixels.
constexpr float kMaxDecorationReach = 4096.0f;

class CGraphObject {
public:
    enum RenderMode : int32_t {
        kRenderLayers = 0, // fill, decorations and relief, clipped by the mask
        kRenderBrush = 1,  // the outline as one brush stroke
        // any other value draws nothing
    };

    CGraphObject();
    virtual ~CGraphObject();
    CGraphObject(const CGraphObject&) = delete;
    CGraphObject& operator=(const CGraphObject&) = delete;

    // Copies all four fields of the mask record.
    virtual void SetAttr(const CObjectAttr& attr);
    // Copies only the mask path.
    virtual void SetPath(const CBezierPath& path);
    // Renders the picture by the render mode, the geometry laid on it by
    // raster (as it is stored by default). The geometry is only read.
    // Returns 1 when the picture was clipped by a mask, 0 otherwise.
    int RenderImage(const CPictureRaster& raster = CPictureRaster()) { return DrawImage(raster); }
    // Uploads the picture into the texture, scaled down when it is larger
    // than the largest texture. 0 without a picture or a current context.
    int UploadPicture();

    CObjectAttr& GetObjectAttr() { return mask; }
    CBezierPath& GetMaskPath() { return mask.maskPath; }
    void SetBrush(const CPaintBrush& other) { brush = other; }
    void SetFillStyle(const CFillStyle& other) { fill.Copy(other); }
    // Rebuilds the outline with perspective and shear and returns it.
    CShape& GetDistortedShape();
    // The picture's rectangle: the distorted outline's bounds grown by what
    // the decorations draw around it (or by the brush in brush mode), the
    // geometry laid on the picture by raster.
    void GetDecoratedBounds(RECT& out, const CPictureRaster& raster = CPictureRaster()) const;
    // The outline laid on the picture by raster (an open contour's line
    // width grown by its scale), then given perspective and shear; the
    // stored outline's bounds are kept, and the perspective tapers inside
    // them.
    void BuildRasterShape(CShape& target, const CPictureRaster& raster) const;
    // The outline laid on the picture by raster, without perspective and
    // shear.
    void PlaceOutline(CShape& target, const CPictureRaster& raster) const;
    // The mask path laid on the picture by raster, rasterised with the
    // feather grown by its scale and cut to bounds; null without a mask
    // path.
    std::unique_ptr<CByteMask> CreateMaskClip(const RECT& bounds,
                                              const CPictureRaster& raster) const;
    // False, with the field and its value in why, when a stored value would
    // make a picture no canvas can show, or overflow its arithmetic: an
    // outline or mask point beyond kMaxFigureCoordinate or not a number, a
    // decoration reaching beyond kMaxDecorationReach, a distortion that is
    // not a number.
    bool CheckStoredGeometry(std::string& why) const;
    // The rectangle a cast shadow (a Shadow in mode 2) is cast from: the
    // layer its decoration shadows. Empty when the decoration is not a cast
    // shadow of this object's list.
    void GetShadowSourceRect(RECT& out, const CAdron& decoration) const;
    // The same for a decoration of list, drawn in place of the object's,
    // with the outline laid on the picture by raster.
    void GetShadowSourceRect(RECT& out, const CAdron& decoration, const CAdronList& list,
                             const CPictureRaster& raster) const;
    // This object becomes the blend of two at t: mask, decorations,
    // perspective, shear and, when asked, the outline. Fill and brush stay.
    void Interpolate(const CGraphObject& from, const CGraphObject& to, float t, int withOutline);

    // Fills the mask (a mask over the decorated bounds) with the band of the
    // Frame decoration at the index, and the clip mask, when given, with its
    // outer shape. 0 (both cleared) for a frame without thickness.
    int RenderFrameMask(CByteMask& frameMask, CByteMask* clipMask, int index) const;

    std::unique_ptr<CShape> outline; // object coordinates, made by the figure kinds
    int32_t renderMode = kRenderLayers;
    CFillStyle fill;
    CPaintBrush brush;
    std::unique_ptr<CAdronList> decorations;
    CGLTexture texture;
    CObjectAttr mask;
    CFPoint perspective{0, 0}; // taper in percent
    CFPoint shear{0, 0};       // percent
    std::unique_ptr<CShape> distortedOutline;
    std::unique_ptr<CArgbImage> picture; // bound to its rectangle in object coordinates

protected:
    // The kind's picture render (RenderImage).
    virtual int DrawImage(const CPictureRaster& raster);
    // The picture of the render mode drawn with the list in place of the
    // figure's decorations, as it is (already at the raster's scale).
    int DrawImageWith(const CAdronList& list, const CPictureRaster& raster);

private:
    // The outline's perspective and shear applied to target.
    void Distort(CShape& target) const;
    // The decorated bounds of placed (the outline laid on the picture by
    // raster, which is distorted and rasterised in place) with the list's
    // decorations.
    RECT DecoratedBoundsOf(CShape& placed, const CAdronList& list,
                           const CPictureRaster& raster) const;
    // Replaces the picture by the layered picture of the fill and the list's
    // decorations (render mode 0), not yet clipped by the mask.
    void RenderLayers(const CAdronList& list, const CPictureRaster& raster);
};
