/*
 * Turns a text's font style into a font request, creates fonts from that request and reports when
 * another family stands in for the one asked for. CreateStyleFont relies on MakeStyleLogFont for
 * the sizes, weight and face, so a null style still yields a complete request.
 */
#include "figures/text/style_font.h"

#include "figures/text/text_attrib.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/report.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

namespace {

// The size of a font made without a style.
constexpr float kDefaultWidth = 72.0f;
// Rounds to a request of -58, as 57.6 + 0.5 truncates to 58.
constexpr float kDefaultHeight = 57.6f;
// Sizes below this many pixels count as this.
constexpr int32_t kSmallestSize = 4;

} // namespace

LOGFONT MakeStyleLogFont(const CFontStyle* style) {
    float width = kDefaultWidth, height = kDefaultHeight;
    LOGFONT lf;
    lf.lfWeight = FW_MEDIUM;
    if (style) {
        width = float(std::max(style->width, kSmallestSize));
        height = float(std::max(style->height, kSmallestSize));
        lf.lfWeight = style->bold ? FW_HEAVY : FW_MEDIUM;
        lf.lfItalic = uint8_t(style->italic);
        lf.lfFaceName = style->faceName;
    }
    // The largest sizes round to 2^31 in float: they saturate.
    lf.lfHeight = -TruncToInt32(height + 0.5f);
    // Half the width, with odd widths rounded up: 5 gives 3, while 4 gives 2.5 and so 2.
    lf.lfWidth = TruncToInt32((width + 1.0f) / 2.0f);
    // Covers both a missing style and a style with an empty face name.
    if (lf.lfFaceName.empty())
        lf.lfFaceName = GetFirstTrueTypeFace();
    return lf;
}

std::unique_ptr<CFont> CreateStyleFont(const CFontStyle* style) {
    return CFont::CreateFontIndirect(MakeStyleLogFont(style));
}

void DeleteStyleFont(std::unique_ptr<CFont>& font) {
    font.reset();
}

void WarnIfFamilySubstituted(const CFont& font) {
    if (!font.IsFamilySubstituted())
        return;
    static std::mutex mutex;
    static std::set<std::string> warned;
    const std::string& name = font.GetLogFont().lfFaceName;
    {
        // The lock guards only the set of names and is released before the message is reported.
        const std::lock_guard lock(mutex);
        if (!warned.insert(name).second)
            return;
    }
    ReportMessage("The font \"" + name + "\" is not installed: the text is drawn with \"" +
                      font.GetFamilyName() + "\".",
                  ReportKind::Warning, font.GetFilePath());
}
