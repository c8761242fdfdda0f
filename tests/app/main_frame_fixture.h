// A main window (not shown) over each test's scene, for tests that run the
// program's commands.
#pragma once

#include "app/shell/main_frame.h"
#include "app_fixture.h"
#include "scene/sample_project.h"
#include "scene/undo_manager.h"

#include <memory>

class CMainFrameTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        frame = std::make_unique<CMainFrame>(*scene, context);
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }
    bool Enabled(int id) {
        frame->Commands().UpdateActions();
        return frame->Commands().Action(id)->isEnabled();
    }
    // The sample project at frame 0, with nothing to undo.
    void OpenSample() {
        BuildSampleProject(*scene);
        scene->SetCurrentFrame(0, true);
        scene->GetUndoManager().ClearAll();
    }

    std::unique_ptr<CMainFrame> frame;
};
