// What the form-effect project tests share: a small white star carrying an
// effect keyed over in, stay and out, and a project's stored bytes.
#pragma once

#include "command_runner.h"
#include "effects/core/effect_keys.h"
#include "effects/core/form_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/star_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "scene/scene_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A white star of the radius at the position, living frames 0 to 40, with
// the effect keyed over 10 frames in, 20 staying and 10 out, or unkeyed.
inline void AddEffectStar(CSceneManager& scene, std::unique_ptr<CFormEffect> effect,
                          const CFPoint& position, float radius = 16, bool keyed = true) {
    auto star = std::make_unique<CStarObject>();
    star->radius = radius;
    star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xffffffffu);
    star->decorations->decorations.push_back(std::move(face));
    star->SetSpan(0, 40);
    star->GetTransform().position = position;
    CStarObject& ref = *star;
    scene.AddObject(std::move(star));
    const CEffectTiming timing{10, 20, 10};
    ref.SetFormEffect(std::move(effect), keyed ? &timing : nullptr);
}

// The project's stream in memory.
inline std::vector<uint8_t> SavedProject(CSceneManager& scene) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    std::string error;
    EXPECT_TRUE(scene.SerializeProject(ar, error)) << error;
    return file.Detach();
}

// Reads a stored project back: every figure carries the effect of ids in
// turn, and the project stores again to the very bytes it was read from.
template <size_t count>
void ExpectEffectProjectRoundTrip(const std::vector<uint8_t>& stored, const int (&ids)[count]) {
    CSceneManager other(SceneSettingsFiles::Ignore);
    CMemFile file(stored.data(), stored.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    ASSERT_TRUE(other.SerializeProject(ar, error)) << error;
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_EQ(other.GetObjectCount(), int(count));
    for (int i = 0; i < other.GetObjectCount(); ++i)
        EXPECT_EQ(other.GetObjectAt(i)->GetFormEffect()->GetId(), ids[i]);
    EXPECT_EQ(SavedProject(other), stored);
}

#ifdef QUORVANE_RENDER_BIN
// The count of pixels in which the headless renderer's frame of the saved
// project differs from here (a size x size frame); -1 when it did not run.
inline int HeadlessFrameDifference(const std::string& project, const std::string& folder, int frame,
                                   const CArgbImage& here) {
    const int size = here.Width();
    const std::string frames = std::to_string(frame) + "-" + std::to_string(frame);
    const std::string sizeText = std::to_string(size) + "x" + std::to_string(size);
    const CCommandResult run = RunCommand({QUORVANE_RENDER_BIN, project, "-o", folder + "/f_%d.png",
                                           "--frames", frames, "--size", sizeText});
    EXPECT_EQ(run.status, 0) << run.err;
    CImageFileReader reader;
    if (reader.Open(folder + "/f_" + std::to_string(frame) + ".png") != 1)
        return -1;
    int x = 0, y = 0, w = 0, h = 0;
    if (reader.GetInfo(x, y, w, h) != 1 || w != size || h != here.Height())
        return -1;
    CArgbImage there(RECT{0, 0, w, h});
    if (reader.ReadPixels(there.Pixels(), w, h) != 1)
        return -1;
    int differing = 0;
    for (size_t i = 0; i < here.PixelCount(); ++i)
        differing += here.Pixels()[i] != there.Pixels()[i];
    return differing;
}
#endif
