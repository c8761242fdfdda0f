// A fresh scene, a temporary settings home and captured reports for each
// window-layer test.
#pragma once

#include "app/core/app_context.h"
#include "foundation/geometry/transform.h"
#include "media/movie_frame_source.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class CAppTest : public testing::Test {
protected:
    std::string TempPath(const std::string& name) const { return home.Path() + "/" + name; }

    CTempHome home;
    CCapturingReportSink reports;
    // The services a test's main window fills and its tools call, as the
    // program's main owns them.
    CAppContext context;
    // A new scene for each test; the panels and windows under test take it.
    std::unique_ptr<CSceneManager> ownedScene =
        std::make_unique<CSceneManager>(SceneSettingsFiles::Ignore, &OpenMovieFrameSource);
    CSceneManager* scene = ownedScene.get();
};

inline const char* SampleProjectPath() {
    return QUORVANE_SAMPLE_PROJECT;
}
