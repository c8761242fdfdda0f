// What the output-size tests share: a project of one frame saved for
// quorvane-render, and its frame rendered at a size of the caller's.
#pragma once

#include "command_runner.h"
#include "png_file.h"
#include "scene/scene_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Saves a project of one frame holding the figure at path: a canvas and
// output of width x height, filled with fill when one is given.
inline void SaveOneFrameProject(const std::string& path, std::unique_ptr<CGraph> figure, int width,
                                int height, std::optional<uint32_t> fill = std::nullopt) {
    CSceneManager scene{SceneSettingsFiles::Ignore};
    scene.ClearProject();
    scene.SetCanvasSize(POINT{width, height});
    if (fill)
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(*fill);
    scene.SetFrameRange(0, 1);
    scene.AddObject(std::move(figure));
    scene.SetCurrentFrame(0, true);
    ASSERT_TRUE(scene.SaveFile(path));
}

// The project's first frame rendered by quorvane-render at width x height
// into folder, read back by libpng.
inline std::vector<uint8_t> RenderFirstFrameAt(const std::string& folder,
                                               const std::string& project, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string out = folder + "/" + size + "_%d.png";
    const CCommandResult result = RunCommand(
        {QUORVANE_RENDER_BIN, project, "-o", out, "--frames", "0-0", "--size", size}, folder);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadRgbaPng(folder + "/" + size + "_0.png", rgba, w, h));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    return rgba;
}
