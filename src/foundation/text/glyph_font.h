// Fonts for glyph outlines: a logical font request resolved through
// fontconfig to an installed face, read with FreeType. Outlines come out in
// the outline polygon form of the rasteriser (pixels, y down, TrueType-style
// quadratic splines); cubic (CFF) outlines are converted to quadratics, and
// the bold, italic and width a family lacks are synthesised.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COutlineRaster;

// Weights of a font request.
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_MEDIUM = 500;
constexpr int32_t FW_HEAVY = 900;

// The logical font request: the fields of the platform's logical font record
// that choose and size a face.
struct LOGFONT {
    // < 0: character (em) height in pixels; > 0: cell height (ascent plus
    // descent) in pixels; 0: a 16-pixel em.
    int32_t lfHeight = 0;
    // Average character width in pixels, stretching the face across; 0 keeps
    // its own proportions.
    int32_t lfWidth = 0;
    int32_t lfWeight = FW_NORMAL;
    uint8_t lfItalic = 0;
    std::string lfFaceName; // family name; empty or unknown: fontconfig's default
};

// One glyph as the face gives it. Each contour is an outline polygon block
// (int32 byte size, float32 start x and y, records of uint16 type, uint16
// count and float32 point pairs) in pixels with y down and the origin on the
// baseline. A contour whose last point is not its start omits the straight
// closing piece.
struct CGlyphOutline {
    std::vector<std::vector<uint8_t>> contours;
    // The advance in pixels (along x, or down y for a turned glyph).
    float advance = 0;
    // Left bearing, black-box width and right bearing along the advance,
    // pixels; they sum to the advance.
    float abcA = 0;
    float abcB = 0;
    float abcC = 0;
};

class CFont {
public:
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // A font for the request, or null when no face can be opened.
    static std::unique_ptr<CFont> CreateFontIndirect(const LOGFONT& request);

    const LOGFONT& GetLogFont() const { return m_request; }
    // Family and file of the face the request resolved to.
    const std::string& GetFamilyName() const { return m_family; }
    const std::string& GetFilePath() const { return m_file; }
    // True when the requested family is not installed and fontconfig's
    // fallback face serves instead; false for the family itself and for a
    // family the configuration names to stand in for it (Liberation Sans
    // for Arial), and for a request without a name.
    bool IsFamilySubstituted() const { return m_substituted; }
    bool IsBoldSynthesised() const { return m_emboldenUnits != 0; }
    bool IsItalicSynthesised() const { return m_shear != 0.0f; }
    // Ascent above and descent below the baseline, whole pixels.
    int32_t GetAscent() const { return m_ascent; }
    int32_t GetDescent() const { return m_descent; }
    // The average character width the face is stretched to, pixels.
    float GetAverageWidth() const { return m_averageWidth; }

    // The outline of the character (a Unicode code point); turned lays it on
    // its side, the advance running down and the ascent to the right. False
    // when the face has no glyph data for it at all; a glyph without contours
    // (a space) answers true with no contours.
    bool GetGlyphOutline(char32_t code, int turned, CGlyphOutline& out) const;

private:
    CFont() = default;
    bool LoadGlyph(char32_t code, int turned, CGlyphOutline& out) const;

    LOGFONT m_request;
    std::string m_family;
    std::string m_file;
    int m_faceIndex = 0;
    bool m_substituted = false;
    void* m_face = nullptr; // FT_Face, shared with other fonts of the same file
    float m_scaleX = 1;     // pixels per font unit
    float m_scaleY = 1;
    float m_shear = 0;        // synthesised italic: x += shear y in font units
    long m_emboldenUnits = 0; // synthesised bold: outline growth in font units
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    float m_averageWidth = 0;
    uint64_t m_cacheKey = 0; // names the face, size and style in the glyph cache
};

// The glyph-outline cache, keyed by face, size, style, code point and turn.
// On by default.
void SetGlyphCacheEnabled(bool enabled);
bool IsGlyphCacheEnabled();
void ClearGlyphCache();

// Appends quadratic pieces that follow the cubic p[0]..p[3] to within
// tolerance: for each piece its control point and end point, so that every
// pair makes one spline record of two points.
void AppendCubicAsQuadratics(const CFPoint* p, float tolerance, std::vector<CFPoint>& out);

// The left and right of a glyph cell from the character's widths (left
// bearing a, black box b, right bearing c), for a character without an
// outline: left is the overhang of a negative bearing in whole pixels (0
// otherwise), right the rounded width.
void CellFromWidths(float a, float b, float c, RECT& metrics);

// The raster's contours become the character's glyph, its points in pixels
// with y down, and metrics are filled (left overhang, top = minus the
// ascent, right = advance, bottom = descent; on its side when turned).
// False, contours kept and bounds (0, 0, 0, 0), for a character without an
// outline, whose metrics then come from its widths.
bool ImportGlyph(COutlineRaster& raster, char32_t code, const CFont& font, RECT& metrics,
                 int turned);
