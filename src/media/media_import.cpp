#include "media/media_import.h"

#include "figures/kinds/painter_object.h"
#include "foundation/imagefile/picture_file.h"
#include "foundation/io/input_files.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/pixel_budget.h"
#include "media/media_import_gif.h"
#include "media/movie_frame_source.h"
#include "scene/project_file.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kMovieOpenErrorText = "Open File Error!";

// A Painter figure of the pixels living from frame to end (by default on
// frame alone).
std::unique_ptr<CPainterObject> MakeFramePainter(CArgbImage pixels, int frame, int end = -1) {
    auto painter = std::make_unique<CPainterObject>();
    pixels.rect = RECT{0, 0, pixels.Width(), pixels.Height()};
    painter->SetImage(std::make_unique<CArgbImage>(std::move(pixels)));
    painter->SetSpan(frame, end > frame ? end : frame + 1);
    painter->SetModified(1);
    return painter;
}

// What every import of a new project ends with.
void FinishNewProject(CSceneManager& scene) {
    scene.NotifyObservers(nullptr, kHintProject);
    if (CTool* tool = scene.GetCurrentTool())
        tool->Activate();
    scene.SetModified(0);
}

// An empty project of the size and frame count, for an import to fill.
void StartProject(CSceneManager& scene, int width, int height, int frames) {
    scene.ResetProject();
    // The reset's empty Painter gives way to the imported figures.
    scene.ClearProject();
    scene.SetCanvasSize(POINT{width, height});
    scene.GetProjectSettings()[ProjectWord::FrameCount] = frames;
}

void AddFrames(CSceneManager& scene, std::vector<std::unique_ptr<CPainterObject>>& figures) {
    for (auto& figure : figures) {
        CPainterObject& added = *figure;
        scene.AddObject(std::move(figure));
        added.ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
    }
}

} // namespace

bool HasImportedFrameLimit(const std::string& path) {
    const std::string ending = LowerFileEnding(path);
    return ending == ".mov" || ending == ".avi" || ending == ".swf";
}

OpenRoute RouteOpenFile(const std::string& path) {
    const std::string ending = LowerFileEnding(path);
    if (ending == ".qrv")
        return OpenRoute::Project;
    if (ending == ".gif")
        return OpenRoute::GifAnimation;
    for (const char* movie :
         {".mov", ".avi", ".swf", ".flc", ".fli", ".mp4", ".mpg", ".mkv", ".webm"})
        if (ending == movie)
            return OpenRoute::MovieFrames;
    return OpenRoute::Image;
}

bool ImportGifAnimation(CSceneManager& scene, const std::string& path) {
    CGifAnimation animation;
    std::string error;
    if (!ReadGifAnimation(path, animation, error)) {
        ReportMessage(kMovieOpenErrorText, ReportKind::Error, error);
        return false;
    }
    const int count = int(animation.frames.size());
    // Each frame keeps the time the file gives it, at the project's frame
    // rate (which the new project keeps).
    const int rate = int(scene.GetProjectSettings()[ProjectWord::FrameRate]);
    const std::vector<int> starts = GifFrameStarts(animation.delays, rate);
    if (starts.back() > kMaxFrameCount) {
        ReportMessage(kMovieOpenErrorText, ReportKind::Error,
                      path + ": its delays last " + std::to_string(starts.back()) + " frames at " +
                          std::to_string(rate) + " frames per second, more than the " +
                          std::to_string(kMaxFrameCount) + " a project holds");
        return false;
    }
    std::vector<std::unique_ptr<CPainterObject>> figures;
    for (int j = 0; j < count; ++j) {
        CArgbImage pixels(RECT{0, 0, animation.width, animation.height});
        std::memcpy(pixels.Pixels(), animation.frames[size_t(j)].data(), pixels.PixelCount() * 4);
        // Each frame's pixels go as soon as its figure holds them.
        std::vector<uint32_t>().swap(animation.frames[size_t(j)]);
        figures.push_back(
            MakeFramePainter(std::move(pixels), starts[size_t(j)], starts[size_t(j) + 1]));
    }
    StartProject(scene, animation.width, animation.height, starts.back());
    if (animation.transparentColour != 0)
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(animation.transparentColour);
    AddFrames(scene, figures);
    FinishNewProject(scene);
    return true;
}

bool ImportMovieFrames(CSceneManager& scene, const std::string& path, bool append) {
    std::string error;
    std::unique_ptr<IFrameDecoder> decoder = OpenFrameDecoder(path, error);
    if (!decoder) {
        ReportMessage(kMovieOpenErrorText, ReportKind::Error, error);
        return false;
    }
    // Every frame the project cannot hold is left out with a word, so that
    // the frames written from it are known to be fewer than the file's.
    const int frames = decoder->FrameCount();
    int count = frames;
    if (HasImportedFrameLimit(path) && count > kMaxImportedMovieFrames) {
        count = kMaxImportedMovieFrames;
        ReportMessage(kMovieOpenErrorText, ReportKind::Warning,
                      path + ": the movie has " + std::to_string(frames) + " frames; its first " +
                          std::to_string(count) + " are taken (a QuickTime, AVI or Flash movie " +
                          "gives at most " + std::to_string(kMaxImportedMovieFrames) + ")");
    }
    // Every frame becomes a figure holding its pixels: together they are
    // held to the animation budget.
    const int64_t framePixels = int64_t(decoder->Width()) * decoder->Height();
    if (framePixels > 0 && count > kAnimationPixelBudget / framePixels) {
        const int fits = int(std::max<int64_t>(1, kAnimationPixelBudget / framePixels));
        ReportMessage(kMovieOpenErrorText, ReportKind::Warning,
                      path + ": " +
                          FramesBudgetExcess(count, decoder->Width(), decoder->Height(),
                                             kAnimationPixelBudget) +
                          "; its first " + std::to_string(fits) + " frames are taken");
        count = fits;
    }
    if (count > kMaxFrameCount) {
        ReportMessage(kMovieOpenErrorText, ReportKind::Warning,
                      path + ": the movie has " + std::to_string(frames) +
                          " frames, more than the " + std::to_string(kMaxFrameCount) +
                          " a project holds; its first " + std::to_string(kMaxFrameCount) +
                          " are taken");
        count = kMaxFrameCount;
    }
    const int first = append ? scene.GetCurrentFrame() : 0;
    std::vector<std::unique_ptr<CPainterObject>> figures;
    for (int i = 0; i < count; ++i) {
        CArgbImage pixels;
        if (!decoder->Decode(i, pixels, error)) {
            ReportMessage(kMovieOpenErrorText, ReportKind::Error,
                          path + ": frame " + std::to_string(i) + ": " + error);
            return false;
        }
        figures.push_back(MakeFramePainter(std::move(pixels), first + i));
    }
    if (!append) {
        StartProject(scene, decoder->Width(), decoder->Height(), count);
        AddFrames(scene, figures);
        FinishNewProject(scene);
        return true;
    }
    scene.EnsureFrameCount(first + count);
    AddFrames(scene, figures);
    scene.SetModified(1);
    scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

bool ImportImageFile(CSceneManager& scene, const std::string& path, bool append, const RECT& crop) {
    CArgbImage picture;
    // Shows the program's messages when the picture cannot be read.
    if (!ReadPictureFile(path, picture))
        return false;
    const int width = picture.Width(), height = picture.Height();
    const bool cropped = crop.left != 0 || crop.top != 0 || crop.right != 0 || crop.bottom != 0;
    if (cropped) {
        const RECT inside{std::clamp(crop.left, 0, width), std::clamp(crop.top, 0, height),
                          std::clamp(crop.right, 0, width), std::clamp(crop.bottom, 0, height)};
        if (inside.right <= inside.left || inside.bottom <= inside.top) {
            ReportMessage(path + " could not load!", ReportKind::Error,
                          path + ": the part chosen lies outside the picture");
            return false;
        }
        CArgbImage cut;
        cut.CropFrom(picture, inside);
        picture = std::move(cut);
    }
    const int start = append ? scene.GetCurrentFrame() : 0;
    // A picture lives as long as any new figure does: inserted, from the
    // current frame on (a picture shown for one frame would only flash
    // past); opened as a new project, the project lasts as long as it.
    const int length = std::max(1, scene.GetDefaultFigureLength());
    std::unique_ptr<CPainterObject> figure =
        MakeFramePainter(std::move(picture), start, start + length);
    if (!append)
        StartProject(scene, figure->GetBlock()->Width(), figure->GetBlock()->Height(), length);
    CPainterObject& added = *figure;
    scene.DeselectAll();
    added.SetSelected(1);
    scene.AddObject(std::move(figure));
    // A new project starts with nothing to undo; an inserted picture can
    // be taken back.
    if (append)
        CObjectListCmd(scene, added);
    added.ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
    if (!append) {
        FinishNewProject(scene);
        return true;
    }
    scene.SetModified(1);
    scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

namespace {

bool OpenByRoute(CSceneManager& scene, const std::string& path, const RECT& crop) {
    switch (RouteOpenFile(path)) {
    case OpenRoute::Project:
        return scene.OpenFile(path, crop);
    case OpenRoute::GifAnimation:
        return ImportGifAnimation(scene, path);
    case OpenRoute::MovieFrames:
        return ImportMovieFrames(scene, path, false);
    case OpenRoute::Image:
        return ImportImageFile(scene, path, false, crop);
    }
    return false;
}

} // namespace

bool OpenProjectOrMedia(CSceneManager& scene, const std::string& path, const RECT& crop) {
    // The files the new project reads replace those of the old; a file
    // that fails to open leaves the old project, and its files, as they were.
    std::vector<std::string> before = GetProjectInputFiles();
    ForgetProjectInputFiles();
    NoteProjectInputFile(path);
    if (OpenByRoute(scene, path, crop))
        return true;
    SetProjectInputFiles(std::move(before));
    return false;
}
