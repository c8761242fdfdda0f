#include "figures/kinds/movie_object.h"

#include "figures/kinds/image_object.h"
#include "figures/kinds/scene_services.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"
#include "foundation/raster/shape.h"

#include <algorithm>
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
    player = OpenMovieFrames(moviePath, error);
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

void CMovieObject::ShowFrame(const CArgbImage* frame) {
    RECT bounds;
    GetDecoratedBounds(bounds);
    if (!picture || picture->rect.left != bounds.left || picture->rect.top != bounds.top ||
        picture->rect.right != bounds.right || picture->rect.bottom != bounds.bottom)
        picture = std::make_unique<CArgbImage>(bounds);
    if (!picture->HasPixels() || picture->PixelCount() == 0)
        return;
    if (frame && frame->HasPixels())
        ScaleNearest(frame->Pixels(), frame->Width(), frame->Height(), picture->Pixels(),
                     picture->Width(), picture->Height());
    else
        DrawPlaceholder(*picture);
}

int CMovieObject::RenderImage() {
    const int index = VideoIndexAt(shownFrame);
    const CArgbImage* frame = player ? player->GetFrame(index) : nullptr;
    // A frame that cannot be decoded keeps the picture there is.
    if (player && !frame && picture)
        return 0;
    ShowFrame(frame);
    renderedIndex = index;
    return 0;
}

int CMovieObject::UpdateTexture() {
    if (playing && player) {
        if (const CArgbImage* frame = player->TakeNextFrame()) {
            ShowFrame(frame);
            textureModified = 1;
        }
    }
    return CCurverObject::UpdateTexture();
}

void CMovieObject::PreparePicture(int frame) {
    shownFrame = frame;
    CCurverObject::PreparePicture(frame);
    if (!player)
        return;
    player->Start(VideoIndexAt(frame) + 1);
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
