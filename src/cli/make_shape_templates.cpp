// Writes the Special Graphics library, "SpecialGraphic0.dat" ..
// "SpecialGraphic17.dat", into the folder given: each template shape as a
// Curver figure's own record. Run by the build.
#include "builtins/builtins.h"
#include "figures/kinds/curver_object.h"
#include "tools/shape_templates.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    RegisterBuiltins();
    const std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    for (int i = 0; i < kSpecialGraphicCount; ++i) {
        CBezierPath path;
        BuildSpecialGraphicShape(i, path);
        CCurverObject figure(path, 1);
        std::string error;
        const std::string file = folder + "/" + SpecialGraphicName(i) + ".dat";
        if (!SerializeToDataFile(figure, file, false, error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
