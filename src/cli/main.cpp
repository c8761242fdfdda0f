// quorvane-render: renders a project headless and writes the chosen output.
#include "argb_image.h"
#include "brush_services.h"
#include "builtin_effects.h"
#include "doc_version.h"
#include "headless_renderer.h"
#include "image_file_reader.h"
#include "project_file.h"
#include "render_options.h"
#include "report.h"
#include "settings_records.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintVersion() {
    CFixedFileInfo info;
    GetExeVersionInfo(info);
    std::printf("quorvane-render %u.%u.%u.%u\n", info.productVersionMS >> 16,
                info.productVersionMS & 0xFFFF, info.productVersionLS >> 16,
                info.productVersionLS & 0xFFFF);
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: quorvane-render [PROJECT.QRV] -o OUT [--frames A-B] [--size WxH]\n"
                      "                       [--stats] [--format png]\n"
                      "       quorvane-render --version\n"
                      "\n"
                      "Renders the project (the built-in sample when none is named) headless.\n"
                      "  -o OUT        numbered frame files; OUT holds one frame-number field,\n"
                      "                %%d or %%0Nd (\"frame_%%04d.png\": frame_0000.png, ...)\n"
                      "  --frames A-B  renders frames A to B, both included (default: all)\n"
                      "  --size WxH    output size in pixels (default: the project's)\n"
                      "  --stats       prints the frame count and the rendering time\n"
                      "  --format png  the output format (default: OUT's extension)\n");
}

// Figure kinds are not registered yet: a project holding figures cannot be
// read.
class CUnknownFigureKinds : public IFigureRecords {
public:
    int32_t GetFigureCount() const override { return 0; }
    std::string GetFigureTypeName(int32_t) const override { return {}; }
    void StoreFigure(CArchive&, int32_t) override {}
    bool LoadFigure(CArchive&, const std::string&) override { return false; }
};

// The settings of a new project: what the built-in sample renders with, and
// what a project file's settings are read over.
CProjectRecord NewProject() {
    CSystemSettings system;
    SystemSettingsDefaults(system);
    CProjectRecord project;
    ProjectSettingsDefaults(project.settings);
    project.settings[ProjectWord::FrameCount] = system[SystemWord::DefaultFrames];
    return project;
}

int Render(const CRenderOptions& options) {
    CProjectRecord project = NewProject();
    if (!options.project.empty()) {
        CUnknownFigureKinds figures;
        std::string detail;
        switch (LoadProjectFile(options.project, project, figures, detail)) {
        case ProjectFileStatus::Ok:
            break;
        case ProjectFileStatus::OpenFailed:
            ReportMessage(kOpenFileErrorText, ReportKind::Error, detail);
            return kExitFailure;
        case ProjectFileStatus::ReadFailed:
            ReportMessage(kLoadFileErrorText, ReportKind::Error, detail);
            return kExitFailure;
        }
    }

    const int32_t frameCount = project.settings[ProjectWord::FrameCount];
    const int32_t first = options.hasFrames ? options.firstFrame : 0;
    const int32_t last = options.hasFrames ? options.lastFrame : frameCount - 1;
    if (last >= frameCount) {
        std::fprintf(stderr,
                     "quorvane-render: --frames %d-%d: the project has frames 0 to %d only\n",
                     first, last, frameCount - 1);
        PrintUsage(stderr);
        return kExitUsage;
    }
    const int32_t width =
        options.hasSize ? options.width : project.settings[ProjectWord::OutputWidth];
    const int32_t height =
        options.hasSize ? options.height : project.settings[ProjectWord::OutputHeight];

    CHeadlessRenderer renderer;
    if (!renderer.Create(width, height))
        return kExitFailure;

    const auto start = std::chrono::steady_clock::now();
    CArgbImage frame(RECT{0, 0, width, height});
    for (int32_t i = first; i <= last; ++i) {
        if (!renderer.RenderFrame(i, frame)) {
            std::fprintf(stderr, "quorvane-render: frame %d could not be rendered\n", i);
            return kExitFailure;
        }
        const std::string path = options.pattern.Format(i);
        CImageFileReader writer;
        if (!writer.Save(path, 0, 0, width, height, frame.Pixels(), 0)) {
            std::fprintf(stderr, "quorvane-render: %s\n", writer.GetError().c_str());
            return kExitFailure;
        }
    }
    if (options.stats) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int32_t frames = last - first + 1;
        std::printf("frames %d-%d: %d frames of %dx%d in %.3f s (%.2f ms per frame)\n", first, last,
                    frames, width, height, seconds, seconds * 1000.0 / frames);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    RegisterBuiltinEffects();
    RegisterFigureBrushServices();
    CRenderOptions options;
    std::string error;
    if (!ParseRenderOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quorvane-render: %s\n", error.c_str());
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (options.help) {
        PrintUsage(stdout);
        return 0;
    }
    if (options.version) {
        PrintVersion();
        return 0;
    }
    return Render(options);
}
