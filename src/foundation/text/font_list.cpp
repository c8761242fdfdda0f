#include "foundation/text/font_list.h"

#include "foundation/text/font_config_p.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#include <set>

// fontconfig keeps its configuration for the life of the process; release
// it at exit so leak checkers see a clean run.
void EnsureFontconfig() {
    static std::once_flag once;
    std::call_once(once, [] {
        FcInit();
        std::atexit([] { FcFini(); });
    });
}

void EnumTrueTypeFamilies(std::vector<std::string>& families) {
    EnsureFontconfig();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return;
    std::set<std::string> seen(families.begin(), families.end());
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* format = nullptr;
        // Bitmap formats (PCF, BDF) have no outlines to lay out.
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch) {
            const std::string f(reinterpret_cast<const char*>(format));
            if (f != "TrueType" && f != "CFF")
                continue;
        }
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        std::string name(reinterpret_cast<const char*>(family));
        if (seen.insert(name).second)
            families.push_back(name);
    }
    FcFontSetDestroy(set);
}
