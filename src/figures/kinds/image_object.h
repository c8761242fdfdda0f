// The "Image" figure: a picture file, or the part of it inside a clip
// rectangle, scaled into the figure's rectangular outline. It draws itself
// as one Face decoration filled with the picture; a picture that cannot be
// read shows the outline filled with the default colour.
#pragma once

#include "figures/kinds/curver_object.h"

#include <string>

// A clip rectangle a figure may hold: not inverted, every coordinate from 0
// to kMaxImageSide.
bool IsValidCropRect(const RECT& clip);

class CImageObject : public CCurverObject {
public:
    CImageObject();

    const std::string& GetFileName() const { return fileName; }
    void SetFileName(const std::string& path) { fileName = path; }
    // In picture pixels; an empty rectangle (right = left or bottom = top)
    // shows the whole picture.
    void SetCropRect(const RECT& rect) { clipRect = rect; }
    const RECT& GetCropRect() const { return clipRect; }

    // The picture's size from its file's header. False, with the program's
    // message (the path and "could not read!") shown, when it cannot be
    // read.
    bool GetImageSize(int& width, int& height) const;
    // The outline becomes a rectangle of the picture's size from its first
    // corner, the scale (1, 1), the clip rectangle empty. False (nothing
    // changed) when the picture's size cannot be read.
    bool ResetToImageSize();

    // CString file name, the clip rectangle as four int32 (left, top, right,
    // bottom), then the figure's base record. A clip rectangle that is
    // inverted or has a coordinate outside 0 to kMaxImageSide fails the
    // archive.
    void Serialize(CArchive& ar) override;

protected:
    // The picture scaled into the outline through an image fill; a whole
    // picture on an outline of its own size shows pixel for pixel.
    int DrawImage(const CPictureRaster& raster) override;

private:
    // The whole picture at path on an outline of its size (laid on the
    // picture by raster), copied over the outline's box as it is. False,
    // with nothing changed, when the picture is cut, of another size or
    // cannot be read.
    bool ShowAtOwnSize(const std::string& path, const CPictureRaster& raster);

    std::string fileName;
    RECT clipRect{0, 0, 0, 0};
};

// The outline becomes a closed rectangle of width x height from its first
// corner (the top-left of its control bounds) and the scale (1, 1): what
// restoring a picture's or a video's own size does.
void ResetOutlineToSize(CCurverObject& figure, int width, int height);
