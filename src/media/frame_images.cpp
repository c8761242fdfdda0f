/*
 * Turns a list of pictures into Painter figures laid end to end on the timeline from the current
 * frame. Each picture is scaled if asked, centred on the canvas and added to the scene as a
 * selected figure. Once all are in, the project is lengthened and a single undo command records
 * the new figures' indices with the frames gained.
 */
#include "media/frame_images.h"

#include "figures/kinds/painter_object.h"
#include "scene/scene_manager.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<CPainterObject> MakeCanvasPainter(const CSceneManager& scene, CArgbImage picture,
                                                  int start, int end) {
    const POINT canvas = scene.GetCanvasSize();
    // Halves are truncated separately: a picture 101 wide on a 640 canvas spans 320 - 50 = 270 to
    // 371. One wider than the canvas gets a negative left.
    const int width = picture.Width(), height = picture.Height();
    // The block's centre lands on the canvas's centre.
    const int left = canvas.x / 2 - width / 2, top = canvas.y / 2 - height / 2;
    picture.rect = RECT{left, top, left + width, top + height};
    auto painter = std::make_unique<CPainterObject>();
    painter->SetImage(std::make_unique<CArgbImage>(std::move(picture)));
    painter->SetSpan(start, std::max(end, start + 1));
    painter->SetModified(1);
    return painter;
}

void RecordAddedFigures(CSceneManager& scene, std::vector<int> indices, int framesAppended) {
    CObjectsAddedCmd command(scene);
    command.Record(std::move(indices), framesAppended);
}

int AddFrameImages(CSceneManager& scene, std::vector<CArgbImage>& frames, float scale) {
    // The negated test also catches NaN, which std::min would let through.
    if (!(scale >= 0.01f))
        scale = 0.01f;
    scale = std::min(scale, 4.0f);
    const int first = scene.GetCurrentFrame();
    std::vector<int> indices;
    scene.DeselectAll();
    for (CArgbImage& frame : frames) {
        // The first picture without pixels ends the run; later ones stay in the vector untouched.
        if (!frame.HasPixels() || frame.PixelCount() == 0)
            break;
        CArgbImage picture = std::move(frame);
        frame = CArgbImage();
        if (scale != 1.0f) {
            // Rounds to nearest: 3 pixels at 0.5 give 2.
            const int width = std::max(1, int(std::lround(picture.Width() * double(scale))));
            const int height = std::max(1, int(std::lround(picture.Height() * double(scale))));
            CArgbImage scaled(RECT{0, 0, width, height});
            picture.rect = RECT{0, 0, picture.Width(), picture.Height()};
            ScaleNearest(picture.Pixels(), picture.Width(), picture.Height(), scaled.Pixels(),
                         width, height);
            picture = std::move(scaled);
        }
        const int start = first + int(indices.size());
        std::unique_ptr<CPainterObject> figure =
            MakeCanvasPainter(scene, std::move(picture), start, start + 1);
        CPainterObject& added = *figure;
        added.SetSelected(1);
        scene.AddObject(std::move(figure));
        added.ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
        indices.push_back(scene.GetObjectCount() - 1);
    }
    if (indices.empty())
        return 0;
    // Measured before growing, so undo removes just the frames added here, zero if the project was
    // already long enough.
    const int framesBefore = scene.GetFrameCount();
    scene.EnsureFrameCount(first + int(indices.size()));
    // Counted before the indices are moved away.
    const int added = int(indices.size());
    RecordAddedFigures(scene, std::move(indices), scene.GetFrameCount() - framesBefore);
    scene.SetModified(1);
    scene.NotifyObservers(nullptr, kHintProject);
    return added;
}
