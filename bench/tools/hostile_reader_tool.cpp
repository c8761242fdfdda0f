// Helper of hostile_readers.sh: reads one file with one of the desktop
// program's readers, as the program does, so that the script can measure
// what the reading costs.
//   hostile_reader_tool project FILE   opens FILE as the open command does
//                                      (projects, and the files the importers
//                                      turn into projects)
//   hostile_reader_tool icons FILE     lists the icon groups of a program file
//                                      and decodes each group's picture, as
//                                      the Icon Extract panel fills its list
//   hostile_reader_tool area FILE      loads a selection area and builds its
//                                      mask and its merged outline, as "Load
//                                      Selection Area" and the canvas do
//   hostile_reader_tool abr FILE       imports the brushes of an ABR file into
//                                      a temporary folder and reads every
//                                      picture written back as a texture
// Exit status: 0 read whole, 1 refused (the reason on stderr), 3 read with
// parts left out (named on stderr), 2 a wrong command line.
#include "builtins/builtins.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/pe_icons.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "foundation/io/report_line.h"
#include "foundation/raster/argb_image.h"
#include "media/abr_reader.h"
#include "media/media_import.h"
#include "media/movie_frame_source.h"
#include "scene/scene_manager.h"
#include "tools/painter/paint_selection.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRead = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kPartly = 3;

class CPrintedReports : public IReportSink {
public:
    ReportAnswer Show(ReportKind kind, const std::string& text,
                      const std::string& detail) override {
        std::fputs(ReportLine("hostile_reader_tool", kind, text, detail).c_str(), stderr);
        return ReportAnswer::Ok;
    }

private:
    CInstalledReportSink m_installed{*this};
};

int Refused(const std::string& why) {
    std::fprintf(stderr, "hostile_reader_tool: %s\n", why.c_str());
    return kRefused;
}

int ReadProject(const std::string& path) {
    SetUserDataFilesEnabled(false);
    RegisterBuiltins();
    CSceneManager scene(SceneSettingsFiles::Ignore, &OpenMovieFrameSource);
    const CPrintedReports reports;
    return OpenProjectOrMedia(scene, path, RECT{0, 0, 0, 0}) ? kRead : kRefused;
}

int ReadIcons(const std::string& path) {
    CIconFile file;
    std::string error;
    if (!file.OpenFile(path, error))
        return Refused(error);
    int unread = 0;
    for (size_t i = 0; i < file.Groups().size(); ++i) {
        CArgbImage icon;
        if (!file.LoadIcon(i, icon, error) && unread++ == 0)
            std::fprintf(stderr, "hostile_reader_tool: icon group %zu: %s\n", i, error.c_str());
    }
    std::printf("%zu icon groups, %d unread\n", file.Groups().size(), unread);
    return unread ? kPartly : kRead;
}

int ReadArea(const std::string& path) {
    // Hard edges, then anti-aliased and feathered by 2 pixels: the user's
    // settings choose either.
    for (const int feather : {0, 2}) {
        CPaintSelection selection;
        selection.SetFeather(feather);
        std::string error;
        if (!LoadSelectionAreaFile(selection, path, error))
            return Refused(error);
        selection.GetMask();
        const CFloatPolygonList& outline = selection.GetOutline();
        std::printf("feather %d: %zu regions, %zu outline polygons\n", feather,
                    selection.GetRegions().size(), outline.size());
    }
    return kRead;
}

int ReadBrushes(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("hostile_reader_tool." + std::to_string(getpid()));
    std::vector<std::string> pictures;
    const CAbrImportResult result =
        ImportPhotoshopBrushes(path, folder.string() + "/", [&](int, const std::string& picture) {
            pictures.push_back(picture);
        });
    int status = result.opened ? kRead : kRefused;
    for (const std::string& problem : result.problems) {
        std::fprintf(stderr, "hostile_reader_tool: %s\n", problem.c_str());
        status = status == kRead ? kPartly : status;
    }
    // Each picture as the brush library reads its texture back.
    int unread = 0;
    for (const std::string& picture : pictures) {
        CImageFileReader reader;
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint32_t> pixels;
        const bool read = reader.Open(picture) && reader.GetInfo(x, y, w, h) &&
                          (pixels.resize(size_t(w) * size_t(h)), true) &&
                          reader.ReadPixels(pixels.data(), w, h);
        if (!read && unread++ == 0)
            std::fprintf(stderr, "hostile_reader_tool: %s: %s\n", picture.c_str(),
                         reader.GetError().c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("%d brushes imported, %d pictures not read back\n", result.added, unread);
    return unread && status == kRead ? kPartly : status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hostile_reader_tool project|icons|area|abr FILE\n");
        return kUsage;
    }
    const std::string kind = argv[1], path = argv[2];
    if (kind == "project")
        return ReadProject(path);
    if (kind == "icons")
        return ReadIcons(path);
    if (kind == "area")
        return ReadArea(path);
    if (kind == "abr")
        return ReadBrushes(path);
    std::fprintf(stderr, "hostile_reader_tool: unknown reader %s\n", kind.c_str());
    return kUsage;
}
