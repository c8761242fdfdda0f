/*
 * Draws FreeType outlines with FreeType's own gray rasteriser and feeds the same outlines to a
 * COutlineRaster, so that the two results can be compared pixel by pixel. LoadGlyphOutlines copies
 * glyphs out of a face, and AddFreeTypeOutline walks an outline through callbacks that gather each
 * contour as a byte block in a Converter, which is parsed and handed to the raster. An outline
 * keeps the library handle it was made with and frees its arrays through it, so the
 * CFreeTypeReference must outlive its outlines.
 */
#include "freetype_reference.h"

#include <cstring>

CFreeTypeReference::CFreeTypeReference() {
    if (FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;
}

CFreeTypeReference::~CFreeTypeReference() {
    if (m_library)
        FT_Done_FreeType(m_library);
}

std::vector<uint8_t> CFreeTypeReference::Render(const FT_Outline& outline, int width,
                                                int height) const {
    // Pixels the outline does not touch keep this zero.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height), 0);
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    // Rows are packed without padding, and the positive pitch makes the first row in the buffer
    // the top one.
    bitmap.pitch = width;
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Raster_Params params;
    std::memset(&params, 0, sizeof params);
    params.target = &bitmap;
    params.source = &outline;
    // Without the direct flag FreeType writes coverage into the target bitmap, so the span
    // callbacks left null above are not needed.
    params.flags = FT_RASTER_FLAG_AA;
    FT_Outline_Render(m_library, const_cast<FT_Outline*>(&outline), &params);
    return pixels;
}

CFreeTypeOutline::CFreeTypeOutline(FT_Library library, const FT_Outline& source)
    : m_library(library) {
    // FT_Outline_Copy demands a target with the same point and contour counts, hence the
    // allocation at the source's size first.
    FT_Outline_New(library, unsigned(source.n_points), source.n_contours, &m_outline);
    FT_Outline_Copy(&source, &m_outline);
}

CFreeTypeOutline::CFreeTypeOutline(FT_Library library, const std::vector<FT_Vector>& points,
                                   const std::vector<char>& tags)
    : m_library(library) {
    FT_Outline_New(library, unsigned(points.size()), 1, &m_outline);
    for (size_t i = 0; i < points.size(); ++i) {
        m_outline.points[i] = points[i];
        m_outline.tags[i] = tags[i];
    }
    // FreeType stores the index of a contour's last point, not a count: four points give 3. There
    // must be at least one point, and a tag for each.
    m_outline.contours[0] = short(points.size() - 1);
}

CFreeTypeOutline::~CFreeTypeOutline() {
    if (m_outline.points)
        FT_Outline_Done(m_library, &m_outline);
}

CFreeTypeOutline::CFreeTypeOutline(CFreeTypeOutline&& other) noexcept
    : m_library(other.m_library), m_outline(other.m_outline) {
    // Both structs point at the same arrays until this one is emptied; its null points then make
    // the destructor skip the free.
    other.m_outline = FT_Outline{};
}

// The box encloses the off-curve control points too, so it can be larger than the drawn shape.
FT_BBox CFreeTypeOutline::ControlBox() const {
    FT_BBox box;
    FT_Outline_Get_CBox(&m_outline, &box);
    return box;
}

std::vector<CFreeTypeOutline> LoadGlyphOutlines(const CFreeTypeReference& freetype,
                                                const std::string& fontPath, int pixelSize,
                                                const std::string& text) {
    std::vector<CFreeTypeOutline> glyphs;
    FT_Face face;
    if (!freetype.Ok() || FT_New_Face(freetype.Library(), fontPath.c_str(), 0, &face) != 0)
        return glyphs;
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    for (char c : text) {
        if (c == ' ')
            continue;
        // A character that fails to load is left out, so the result can be shorter than the text
        // and its indices need not match.
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            continue;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
            continue;
        // The next FT_Load_Char reuses the glyph slot, so the outline is copied now. No pen
        // advance is applied: each glyph stays at its own origin.
        glyphs.emplace_back(freetype.Library(), face->glyph->outline);
    }
    FT_Done_Face(face);
    return glyphs;
}

namespace {

// The contour being built, carried between the callbacks as user data. FreeType announces only the
// start of a contour, so open marks a block that still has to be finished.
struct Converter {
    COutlineRaster* raster = nullptr;
    int height = 0;
    bool open = false;
    CFPoint start{0, 0};
    CFPoint current{0, 0};
    std::vector<uint8_t> block;

    // With height 20, the point (64, 1280) becomes (16, 0).
    CFPoint Map(const FT_Vector* v) const {
        // 26.6 pixels to sixteenths of a pixel, y turned downward.
        return CFPoint(float(v->x) / 4.0f, float(int64_t(height) * 64 - v->y) / 4.0f);
    }
    // Appends type, count and coordinates, then remembers the last point as the pen position, so
    // points must not be empty.
    void Record(uint16_t type, std::initializer_list<CFPoint> points) {
        const uint16_t count = uint16_t(points.size());
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(&type),
                     reinterpret_cast<const uint8_t*>(&type) + 2);
        block.insert(block.end(), reinterpret_cast<const uint8_t*>(&count),
                     reinterpret_cast<const uint8_t*>(&count) + 2);
        for (const CFPoint& p : points) {
            block.insert(block.end(), reinterpret_cast<const uint8_t*>(&p.x),
                         reinterpret_cast<const uint8_t*>(&p.x) + 4);
            block.insert(block.end(), reinterpret_cast<const uint8_t*>(&p.y),
                         reinterpret_cast<const uint8_t*>(&p.y) + 4);
        }
        current = *(points.end() - 1);
    }
    void Finish() {
        if (!open)
            return;
        // The size counts the 12-byte header as well: a triangle with three line records of 12
        // bytes each gives 48.
        const int32_t size = int32_t(block.size());
        std::memcpy(block.data(), &size, 4);
        OutlinePolygon polygon;
        if (OutlinePolygon::FromBytes(block.data(), block.size(), polygon))
            raster->AddContour(std::move(polygon));
        open = false;
    }
};

int MoveTo(const FT_Vector* to, void* user) {
    Converter& c = *static_cast<Converter*>(user);
    c.Finish();
    c.start = c.current = c.Map(to);
    // Four bytes are kept for the size that Finish fills in, and eight for the start point.
    c.block.assign(12, 0);
    std::memcpy(&c.block[4], &c.start.x, 4);
    std::memcpy(&c.block[8], &c.start.y, 4);
    c.open = true;
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    Converter& c = *static_cast<Converter*>(user);
    c.Record(kOutlinePolyline, {c.Map(to)});
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Converter& c = *static_cast<Converter*>(user);
    c.Record(kOutlineQuadSpline, {c.Map(control), c.Map(to)});
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    // TrueType fonts have none; one quadratic through the cubic's ends is
    // close enough for a reference.
    Converter& c = *static_cast<Converter*>(user);
    const CFPoint p0 = c.current, p1 = c.Map(c1), p2 = c.Map(c2), p3 = c.Map(to);
    // This gives back the control point exactly when the cubic is a raised quadratic: x values 0,
    // 4, 4, 0 yield 3 * 8 / 4 = 6.
    const CFPoint q((3 * (p1.x + p2.x) - p0.x - p3.x) / 4, (3 * (p1.y + p2.y) - p0.y - p3.y) / 4);
    c.Record(kOutlineQuadSpline, {q, p3});
    return 0;
}

} // namespace

void AddFreeTypeOutline(COutlineRaster& raster, const FT_Outline& outline, int height) {
    Converter converter;
    converter.raster = &raster;
    converter.height = height;
    FT_Outline_Funcs funcs;
    // Zero shift and delta leave the coordinates in plain 26.6 for Map.
    std::memset(&funcs, 0, sizeof funcs);
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &converter);
    // No further MoveTo comes to close the last contour.
    converter.Finish();
    raster.RecalcBounds();
}
