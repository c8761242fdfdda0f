// A fresh scene, a temporary settings home and captured reports for each
// window-layer test.
#pragma once

#include "foundation/geometry/transform.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

class CAppTest : public testing::Test {
protected:
    void SetUp() override {
        GetViewTransform() = CViewTransform{};
        scene = &CreateSceneManager(SceneSettingsFiles::Ignore);
    }
    void TearDown() override { DeleteSceneManager(); }

    std::string TempPath(const std::string& name) const { return home.Path() + "/" + name; }

    CTempHome home;
    CCapturingReportSink reports;
    CSceneManager* scene = nullptr;
};

inline const char* SampleProjectPath() {
    return QUORVANE_SAMPLE_PROJECT;
}
