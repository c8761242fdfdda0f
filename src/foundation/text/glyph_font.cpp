#include "foundation/text/glyph_font.h"

#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/text/font_config_p.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Italic that a family lacks is drawn oblique by this slant (x per y).
constexpr float kSyntheticShear = 0.2f;
// Bold that a family lacks grows every outline by this part of the em, the
// weight FreeType's own synthetic bold adds.
constexpr long kEmboldenDivisor = 24;
// Requests from this weight on want a bold face.
constexpr int kBoldWeight = 600;
// The em of a request of height 0, pixels.
constexpr float kDefaultEm = 16.0f;
// Cubic subdivision depth limit: 2^10 pieces are far below any tolerance.
constexpr int kMaxCubicDepth = 10;

// A resolved face request.
struct CFaceMatch {
    std::string family;
    std::string file;
    int index = 0;
    int weight = FW_NORMAL; // OpenType weight of the face found
    bool italic = false;    // the face is italic or oblique itself
    // No face of the requested family, nor of one that the configuration
    // names to stand in for it (Liberation Sans for Arial), was found: the
    // face is fontconfig's fallback for any name.
    bool substituted = false;
};

struct CGlyphKey {
    uint64_t font;
    char32_t code;
    int turned;
    bool operator==(const CGlyphKey& o) const {
        return font == o.font && code == o.code && turned == o.turned;
    }
};

struct CGlyphKeyHash {
    size_t operator()(const CGlyphKey& k) const {
        uint64_t h = k.font * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(k.code) << 1 | uint64_t(k.turned & 1)) + 0x632BE59BD9B4E019ull + (h << 6);
        return size_t(h);
    }
};

// The FreeType library, its open faces and the glyph cache. Faces stay open
// until exit; fonts share them. Every use holds the mutex: a face's glyph
// slot is shared state.
class CFontLibrary {
public:
    static CFontLibrary& Get() {
        static CFontLibrary library;
        return library;
    }

    ~CFontLibrary() {
        for (auto& [key, face] : m_faces)
            FT_Done_Face(face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }

    std::mutex mutex;

    FT_Face OpenFace(const std::string& file, int index) {
        if (!m_library && FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return nullptr;
        }
        const std::string key = file + '\n' + std::to_string(index);
        if (auto it = m_faces.find(key); it != m_faces.end())
            return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, file.c_str(), index, &face) != 0)
            return nullptr;
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        // FreeType selects no charmap in a face without a Unicode one: the
        // symbol faces (Wingdings, Webdings, Symbol) are read through their
        // symbol encoding.
        if (!face->charmap)
            FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
        m_faces.emplace(key, face);
        return face;
    }

    const CFaceMatch* FindMatch(const LOGFONT& request) {
        const std::string key = request.lfFaceName + '\n' + std::to_string(request.lfWeight) +
                                (request.lfItalic ? "i" : "r");
        if (auto it = m_matches.find(key); it != m_matches.end())
            return &it->second;
        CFaceMatch match;
        if (!MatchFace(request, match))
            return nullptr;
        return &m_matches.emplace(key, std::move(match)).first->second;
    }

    // The face's average character width in font units, as the platform
    // reads it for the fonts it ships: the weighted mean advance of the
    // lower-case letters and the space (the classic OS/2 weights), so that a
    // metric-compatible substitute stretches like the font it stands in
    // for. Faces without those letters take their OS/2 average, else half
    // the em.
    float AverageWidth(FT_Face face, const std::string& key) {
        if (auto it = m_averages.find(key); it != m_averages.end())
            return it->second;
        static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                             56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
        double sum = 0;
        bool complete = true;
        for (int i = 0; i < 27 && complete; ++i) {
            const FT_ULong code = i < 26 ? FT_ULong('a' + i) : FT_ULong(' ');
            const FT_UInt glyph = FT_Get_Char_Index(face, code);
            complete = glyph != 0 &&
                       FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
            if (complete)
                sum += double(face->glyph->metrics.horiAdvance) * kWeights[i];
        }
        float average = float(face->units_per_EM) * 0.5f;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (complete && sum > 0)
            average = float(std::lround(sum / 1000.0)); // whole units, as the table keeps it
        else if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            average = float(os2->xAvgCharWidth);
        m_averages.emplace(key, average);
        return average;
    }

    // A small number naming one face, size and synthesis.
    uint64_t InternFontKey(const std::string& key) {
        return m_fontKeys.emplace(key, m_fontKeys.size() + 1).first->second;
    }

    bool cacheEnabled = true;
    std::unordered_map<CGlyphKey, CGlyphOutline, CGlyphKeyHash> cache;

private:
    CFontLibrary() = default;
    static bool MatchFace(const LOGFONT& request, CFaceMatch& out);

    FT_Library m_library = nullptr;
    std::map<std::string, FT_Face> m_faces;
    std::map<std::string, CFaceMatch> m_matches;
    std::map<std::string, uint64_t> m_fontKeys;
    std::map<std::string, float> m_averages;
};

// The glyph cache keeps at most this many outlines; past it, it starts over.
constexpr size_t kGlyphCacheLimit = 8192;

std::string PatternString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s)
        return {};
    return reinterpret_cast<const char*>(s);
}

// A family name without its blanks, which fontconfig leaves out when it
// compares families.
std::string WithoutBlanks(const char* name) {
    std::string out;
    for (; *name; ++name)
        if (*name != ' ')
            out += *name;
    return out;
}

// True when one of the font's family names (a face may carry several,
// one a language) is one of the names, compared as fontconfig compares
// families: blanks left out, case folded (accented letters too).
bool HasFamily(FcPattern* font, const std::vector<std::string>& names) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        const std::string own = WithoutBlanks(reinterpret_cast<const char*>(family));
        for (const std::string& name : names)
            if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(own.c_str()),
                                   reinterpret_cast<const FcChar8*>(name.c_str())) == 0)
                return true;
    }
    return false;
}

bool CFontLibrary::MatchFace(const LOGFONT& request, CFaceMatch& out) {
    EnsureFontconfig();
    FcPattern* pattern = FcPatternCreate();
    if (!request.lfFaceName.empty())
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(request.lfFaceName.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.lfWeight));
    FcPatternAddInteger(pattern, FC_SLANT, request.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // The requested name and the families the configuration binds to it
    // (metric aliases) stand for the request; the weakly bound ones after
    // them are the fallbacks for any name.
    std::vector<std::string> bound;
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    for (int i = 0;
         FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (value.type == FcTypeString && binding != FcValueBindingWeak)
            bound.push_back(WithoutBlanks(reinterpret_cast<const char*>(value.u.s)));
    }
    FcResult result = FcResultNoMatch;
    // Sorted candidates, best first; bitmap-only faces have no outlines.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set)
        return false;
    bool found = false;
    for (int i = 0; i < set->nfont && !found; ++i) {
        FcPattern* font = set->fonts[i];
        FcBool outline = FcFalse;
        if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline)
            continue;
        out.file = PatternString(font, FC_FILE);
        out.family = PatternString(font, FC_FAMILY);
        if (out.file.empty())
            continue;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        out.index = index;
        out.weight = FcWeightToOpenType(weight);
        out.italic = slant != FC_SLANT_ROMAN;
        out.substituted = !request.lfFaceName.empty() && !HasFamily(font, bound);
        found = true;
    }
    FcFontSetDestroy(set);
    return found;
}

// Writes outline polygon blocks.
class CBlockWriter {
public:
    explicit CBlockWriter(const CFPoint& start) {
        Put(int32_t(12));
        Put(start.x);
        Put(start.y);
        m_last = start;
    }
    // Appends to the open record when it has the same type and room left.
    void Add(uint16_t type, const CFPoint& p) {
        if (m_recordType != type || m_recordCount == 0xFFFF) {
            m_recordAt = m_bytes.size();
            m_recordType = type;
            m_recordCount = 0;
            Put(type);
            Put(uint16_t(0));
        }
        ++m_recordCount;
        std::memcpy(m_bytes.data() + m_recordAt + 2, &m_recordCount, 2);
        Put(p.x);
        Put(p.y);
        m_last = p;
    }
    // Starts a new record even when the type repeats (each quadratic piece
    // of a converted cubic is a record of its own).
    void Break() { m_recordType = 0; }
    const CFPoint& Last() const { return m_last; }
    bool Empty() const { return m_bytes.size() == 12; }
    std::vector<uint8_t> Finish() {
        const int32_t size = int32_t(m_bytes.size());
        std::memcpy(m_bytes.data(), &size, 4);
        return std::move(m_bytes);
    }

private:
    template <class T> void Put(T v) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof v);
        std::memcpy(m_bytes.data() + at, &v, sizeof v);
    }
    std::vector<uint8_t> m_bytes;
    size_t m_recordAt = 0;
    uint16_t m_recordType = 0;
    uint16_t m_recordCount = 0;
    CFPoint m_last;
};

void AppendCubicPieces(const CFPoint* p, float tolerance, int depth, std::vector<CFPoint>& out) {
    // A quadratic with control (3 (P1 + P2) - P0 - P3) / 4 differs from the
    // cubic by at most sqrt(3) / 36 |P3 - 3 P2 + 3 P1 - P0|.
    const CFPoint d = p[3] - p[2] * 3.0f + p[1] * 3.0f - p[0];
    const float error = 0.0481125f * d.Length();
    if (error <= tolerance || depth >= kMaxCubicDepth) {
        out.push_back((p[1] + p[2]) * 0.75f - (p[0] + p[3]) * 0.25f);
        out.push_back(p[3]);
        return;
    }
    CFPoint first[4], second[4];
    SplitCubicBezier(p, first, second, 0.5f);
    AppendCubicPieces(first, tolerance, depth + 1, out);
    AppendCubicPieces(second, tolerance, depth + 1, out);
}

} // namespace

void AppendCubicAsQuadratics(const CFPoint* p, float tolerance, std::vector<CFPoint>& out) {
    AppendCubicPieces(p, tolerance > 0 ? tolerance : 0.01f, 0, out);
}

CFont::~CFont() = default;

std::unique_ptr<CFont> CFont::CreateFontIndirect(const LOGFONT& request) {
    CFontLibrary& library = CFontLibrary::Get();
    std::lock_guard lock(library.mutex);
    const CFaceMatch* match = library.FindMatch(request);
    if (!match)
        return nullptr;
    FT_Face face = library.OpenFace(match->file, match->index);
    if (!face)
        return nullptr;

    std::unique_ptr<CFont> font(new CFont);
    font->m_request = request;
    font->m_family = match->family;
    font->m_file = match->file;
    font->m_faceIndex = match->index;
    font->m_face = face;
    font->m_substituted = match->substituted;

    const float em = float(face->units_per_EM);
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The face's own ascent and descent, font units: the platform's cell
    // metrics (the Windows ascent and descent) where the face has them.
    float ascent = float(face->ascender), descent = float(-face->descender);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = float(os2->usWinAscent);
        descent = float(os2->usWinDescent);
    }
    if (ascent + descent <= 0) {
        ascent = em * 0.8f;
        descent = em * 0.2f;
    }
    float emPixels = kDefaultEm;
    if (request.lfHeight < 0)
        emPixels = float(-request.lfHeight);
    else if (request.lfHeight > 0)
        emPixels = float(request.lfHeight) * em / (ascent + descent);
    font->m_scaleY = emPixels / em;
    const float average =
        library.AverageWidth(face, match->file + '\n' + std::to_string(match->index));
    font->m_scaleX = request.lfWidth > 0 ? float(request.lfWidth) / average : font->m_scaleY;
    font->m_averageWidth = average * font->m_scaleX;
    // Kept within the layout's range however large the size.
    font->m_ascent = RoundHalfAway(double(ascent) * font->m_scaleY);
    font->m_descent = RoundHalfAway(double(descent) * font->m_scaleY);
    if (request.lfWeight >= kBoldWeight && match->weight < kBoldWeight)
        font->m_emboldenUnits = long(face->units_per_EM) / kEmboldenDivisor;
    if (request.lfItalic && !match->italic)
        font->m_shear = kSyntheticShear;

    char key[256];
    std::snprintf(key, sizeof key, "%d %a %a %a %ld", match->index, double(font->m_scaleX),
                  double(font->m_scaleY), double(font->m_shear), font->m_emboldenUnits);
    font->m_cacheKey = library.InternFontKey(match->file + '\n' + key);
    return font;
}

bool CFont::GetGlyphOutline(char32_t code, int turned, CGlyphOutline& out) const {
    CFontLibrary& library = CFontLibrary::Get();
    std::lock_guard lock(library.mutex);
    const CGlyphKey key{m_cacheKey, code, turned ? 1 : 0};
    if (library.cacheEnabled) {
        if (auto it = library.cache.find(key); it != library.cache.end()) {
            out = it->second;
            return true;
        }
    }
    if (!LoadGlyph(code, turned, out))
        return false;
    if (library.cacheEnabled) {
        if (library.cache.size() >= kGlyphCacheLimit)
            library.cache.clear();
        library.cache.emplace(key, out);
    }
    return true;
}

bool CFont::LoadGlyph(char32_t code, int turned, CGlyphOutline& out) const {
    out = CGlyphOutline();
    FT_Face face = static_cast<FT_Face>(m_face);
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
    // Symbol faces map their characters into the private-use page.
    if (index == 0 && code < 0x100 && face->charmap &&
        face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face, FT_ULong(0xF000 + code));
    // Unscaled and unhinted: the outline is scaled here, in floats.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline& outline = slot->outline;
    long advance = slot->metrics.horiAdvance;
    long bearing = slot->metrics.horiBearingX;
    long width = slot->metrics.width;
    advance += m_emboldenUnits;
    if (m_emboldenUnits != 0 && outline.n_points > 0) {
        FT_Outline_Embolden(&outline, m_emboldenUnits);
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        bearing = box.xMin;
        width = box.xMax - box.xMin;
    }
    out.advance = float(advance) * m_scaleX;
    out.abcA = float(bearing) * m_scaleX;
    out.abcB = float(width) * m_scaleX;
    out.abcC = out.advance - out.abcA - out.abcB;

    // Font units (y up) to pixels (y down), slanted when italic is
    // synthesised; a turned glyph lies on its side, its advance running down.
    const float sx = m_scaleX, sy = m_scaleY, shear = m_shear;
    auto map = [sx, sy, shear, turned](const FT_Vector& v) {
        const float x = (float(v.x) + shear * float(v.y)) * sx;
        const float y = -float(v.y) * sy;
        return turned ? CFPoint(-y, x) : CFPoint(x, y);
    };
    // Cubic (CFF) faces become quadratics within the paths' flattening
    // tolerance.
    const float tolerance = kFlatteningTolerance;
    std::vector<CFPoint> pieces;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        const int n = last - first + 1;
        if (n < 2 || last >= outline.n_points) {
            first = last + 1;
            continue;
        }
        auto point = [&](int i) { return map(outline.points[first + (i % n)]); };
        auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + (i % n)]); };
        // Start on an on-curve point; a contour of conic controls only
        // starts at the midpoint of its last and first control.
        int start = -1;
        for (int i = 0; i < n && start < 0; ++i) {
            if (tag(i) == FT_CURVE_TAG_ON)
                start = i;
        }
        CFPoint startPoint = start >= 0 ? point(start) : (point(n - 1) + point(0)) * 0.5f;
        if (start < 0)
            start = 0;
        CBlockWriter block(startPoint);
        const int begin = tag(start) == FT_CURVE_TAG_ON ? start + 1 : start;
        const int end = start + n;
        for (int i = begin; i <= end;) {
            const bool closing = i == end;
            if (closing && tag(start) != FT_CURVE_TAG_ON)
                break;
            const int t = closing ? FT_CURVE_TAG_ON : tag(i);
            if (t == FT_CURVE_TAG_ON) {
                // The straight closing piece back to the start is left out.
                if (!closing)
                    block.Add(1, point(i));
                ++i;
                continue;
            }
            if (t == FT_CURVE_TAG_CONIC) {
                // A run of controls up to the next on-curve point (or the
                // start) is one spline record.
                block.Break();
                while (i < end && tag(i) == FT_CURVE_TAG_CONIC)
                    block.Add(2, point(i++));
                block.Add(2, i < end ? point(i) : startPoint);
                block.Break();
                ++i;
                continue;
            }
            // A cubic: two controls and the next point.
            if (i + 1 >= end)
                break;
            const CFPoint cubic[4] = {block.Last(), point(i), point(i + 1),
                                      i + 2 < end ? point(i + 2) : startPoint};
            pieces.clear();
            AppendCubicAsQuadratics(cubic, tolerance, pieces);
            for (size_t k = 0; k + 1 < pieces.size(); k += 2) {
                block.Break();
                block.Add(2, pieces[k]);
                block.Add(2, pieces[k + 1]);
            }
            block.Break();
            i += 3;
        }
        if (!block.Empty())
            out.contours.push_back(block.Finish());
        first = last + 1;
    }
    return true;
}

void SetGlyphCacheEnabled(bool enabled) {
    CFontLibrary& library = CFontLibrary::Get();
    std::lock_guard lock(library.mutex);
    library.cacheEnabled = enabled;
    if (!enabled)
        library.cache.clear();
}

bool IsGlyphCacheEnabled() {
    CFontLibrary& library = CFontLibrary::Get();
    std::lock_guard lock(library.mutex);
    return library.cacheEnabled;
}

void ClearGlyphCache() {
    CFontLibrary& library = CFontLibrary::Get();
    std::lock_guard lock(library.mutex);
    library.cache.clear();
}
