#include "figures/kinds/movie_object.h"

#include "figures/kinds/image_object.h"
#include "figures/kinds/scene_services.h"
#include "foundation/gl/frame_request.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"
#include "foundation/raster/shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kPlaceholderField = 0xFF808080u;
constexpr uint32_t kPlaceholderLines = 0xFF404040u;

// A grey field with a dark border and both diagonals.
void DrawPlaceholder(CArgbImage& picture) {
    picture.Fill(kPlaceholderField);
    const int width = picture.Width(), height = picture.Height();
    for (int y = 0; y < height; ++y) {
        uint32_t* row = picture.Row(y);
        row[0] = row[width - 1] = kPlaceholderLines;
        const int a = int(int64_t(y) * (width - 1) / std::max(1, height - 1));
        row[a] = row[width - 1 - a] = kPlaceholderLines;
    }
    std::fill_n(picture.Row(0), width, kPlaceholderLines);
    std::fill_n(picture.Row(height - 1), width, kPlaceholderLines);
}

int Clamped(double v, int low, int high) {
    if (!(v > low))
        return low;
    return v < high ? int(v) : high;
}

// The frame scaled over the part of the picture that the outline's box
// covers (in object coordinates, as the picture's rectangle); the rest of
// the picture (the border the shape's bounds keep around the outline for
// its edge) stays clear, so that a video on an outline of its own size shows
// pixel for pixel.
void ScaleOverArea(const CArgbImage& frame, CArgbImage& picture, const CFRect& box) {
    const RECT& bounds = picture.rect;
    // Pixel x has its centre at x: an edge at x - 0.5 starts with it.
    const auto edge = [](float v) { return std::floor(double(v) + 0.5); };
    RECT area{Clamped(edge(box.left), bounds.left, bounds.right),
              Clamped(edge(box.top), bounds.top, bounds.bottom),
              Clamped(edge(box.right), bounds.left, bounds.right),
              Clamped(edge(box.bottom), bounds.top, bounds.bottom)};
    if (area.right <= area.left || area.bottom <= area.top)
        area = bounds;
    const int width = area.right - area.left, height = area.bottom - area.top;
    const int frameWidth = frame.Width(), frameHeight = frame.Height();
    picture.Fill(0);
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = frame.Row(int(int64_t(y) * frameHeight / height));
        uint32_t* to = picture.Row(area.top - bounds.top + y) + (area.left - bounds.left);
        for (int x = 0; x < width; ++x)
            to[x] = from[int64_t(x) * frameWidth / width];
    }
}

} // namespace

CMovieObject::CMovieObject() {
    typeName = "Movie";
    decorations->DeleteAll();
}

CMovieObject::~CMovieObject() {
    if (player)
        player->Stop();
}

void CMovieObject::SetVideoStartFrame(int frame) {
    videoStartFrame = frame;
    renderedIndex = -1;
    reRender = 1;
}

int CMovieObject::GetFrameCount() const {
    return player ? player->FrameCount() : 0;
}

int CMovieObject::VideoIndexAt(int frame) const {
    // The end frame itself is past the span: its last frame stays shown.
    const int clamped = std::clamp(frame, startFrame, std::max(startFrame, endFrame - 1));
    return clamped - startFrame + videoStartFrame;
}

bool CMovieObject::ResetToVideoSize() {
    if (!player)
        return false;
    ResetOutlineToSize(*this, player->Width(), player->Height());
    renderedIndex = -1;
    CCurverObject::PostLoad();
    SetModified(1);
    return true;
}

int CMovieObject::PostLoad() {
    if (player)
        player->Stop();
    playing = false;
    std::string error;
    // A project moved together with its movies finds them beside it; the
    // figure keeps the path it has.
    const std::string beside = FindBesideProject(moviePath);
    player = GetScene().OpenMovie(beside.empty() ? moviePath : beside, error);
    reportedUndecodable = false;
    renderedIndex = -1;
    reRender = 1;
    if (!player) {
        ReportMessage("Open File Error!", ReportKind::Warning, error);
    } else {
        endFrame =
            int32_t(std::min<int64_t>(int64_t(startFrame) + player->FrameCount(), INT32_MAX));
        const int wanted = std::min(endFrame, kMovieProjectGrowLimit);
        ISceneServices& scene = GetScene();
        if (scene.GetFrameCount() < wanted)
            scene.EnsureFrameCount(wanted);
    }
    return CCurverObject::PostLoad();
}

void CMovieObject::ShowFrame(const CArgbImage* frame, const CPictureRaster& raster) {
    RECT bounds;
    GetDecoratedBounds(bounds, raster);
    if (!picture || picture->rect.left != bounds.left || picture->rect.top != bounds.top ||
        picture->rect.right != bounds.right || picture->rect.bottom != bounds.bottom)
        picture = std::make_unique<CArgbImage>(bounds);
    if (!picture->HasPixels() || picture->PixelCount() == 0)
        return;
    if (!frame || !frame->HasPixels()) {
        DrawPlaceholder(*picture);
        return;
    }
    CShape shape;
    BuildRasterShape(shape, raster);
    ScaleOverArea(*frame, *picture, shape.GetControlBounds());
}

int CMovieObject::DrawImage(const CPictureRaster& raster) {
    const int index = VideoIndexAt(shownFrame);
    // A frame that cannot be decoded shows the placeholder, as it does when
    // nothing was drawn before it: what a frame shows does not depend on the
    // frames drawn earlier.
    const CArgbImage* frame = player ? player->GetFrame(index) : nullptr;
    if (player && !frame && !reportedUndecodable) {
        // Once for the open video, not on every frame that fails.
        reportedUndecodable = true;
        const int count = std::max(1, player->FrameCount());
        const int wrapped = (index % count + count) % count;
        const std::string why = player->GetFrameError();
        ReportMessage(UndecodableMovieText(moviePath), ReportKind::Warning,
                      why.empty() ? "frame " + std::to_string(wrapped) + " cannot be decoded"
                                  : why);
    }
    ShowFrame(frame, raster);
    renderedIndex = index;
    return 0;
}

int CMovieObject::UpdateTexture(const CFrameRequest& frame) {
    if (playing && player) {
        if (const CArgbImage* frame = player->TakeNextFrame()) {
            // A streamed frame goes onto the stored geometry as it is.
            ShowFrame(frame, CPictureRaster());
            textureModified = 1;
        }
    }
    return CCurverObject::UpdateTexture(frame);
}

void CMovieObject::PreparePicture(const CFrameRequest& frame) {
    shownFrame = frame.frame;
    CCurverObject::PreparePicture(frame);
    if (!player)
        return;
    player->Start(VideoIndexAt(frame.frame) + 1);
    playing = true;
}

void CMovieObject::Unprepare() {
    if (player)
        player->Stop();
    playing = false;
    renderedIndex = -1;
    reRender = 1;
    CCurverObject::Unprepare();
}

void CMovieObject::FollowFrame(int frame) {
    shownFrame = frame;
    if (!playing && VideoIndexAt(frame) != renderedIndex)
        reRender = 1;
}

void CMovieObject::GoToFrame(int frame) {
    FollowFrame(frame);
    CCurverObject::GoToFrame(frame);
}

void CMovieObject::ApplyKeys(int frame, KeyMode mode) {
    FollowFrame(frame);
    CCurverObject::ApplyKeys(frame, mode);
}

void CMovieObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << moviePath;
        CGraph::Serialize(ar);
        return;
    }
    ar.ReadString(moviePath, CArchive::kMaxStringBytes, "movie figure path");
    CGraph::Serialize(ar);
}
