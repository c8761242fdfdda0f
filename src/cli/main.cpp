// quorvane-render: renders a project headless and writes the chosen output.
#include "builtin_effects.h"
#include "doc_version.h"

#include <cstdio>
#include <cstring>

namespace {

void PrintVersion() {
    CFixedFileInfo info;
    GetExeVersionInfo(info);
    std::printf("quorvane-render %u.%u.%u.%u\n", info.productVersionMS >> 16,
                info.productVersionMS & 0xFFFF, info.productVersionLS >> 16,
                info.productVersionLS & 0xFFFF);
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: quorvane-render [PROJECT.QRV] -o OUT [--frames A-B]\n"
                      "       quorvane-render --version\n");
}

} // namespace

int main(int argc, char** argv) {
    RegisterBuiltinEffects();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            PrintVersion();
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
    }
    PrintUsage(stderr);
    return 2;
}
