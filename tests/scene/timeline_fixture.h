// A scene of star figures with a timeline tree and its key-frame
// selection, the figures' rows expanded so that their track rows are
// listed, for the timeline tests.
#pragma once

#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track.h"
#include "scene/key_frame_selection.h"
#include "scene/timeline_tree.h"
#include "undo_fixture.h"

#include <memory>
#include <vector>

class TimelineScene : public UndoScene {
protected:
    void SetUp() override {
        UndoScene::SetUp();
        scene->SetFrameRange(0, 100);
        tree = std::make_unique<CTimelineTree>(*scene);
        selection = std::make_unique<CKeyFrameSelection>(*tree);
    }
    void TearDown() override {
        selection.reset();
        tree.reset();
        UndoScene::TearDown();
    }

    // A star living over [start, end) with opacity keys at the frames, its
    // row expanded.
    CGraph& AddFigure(int start, int end, std::vector<int> keys = {}) {
        scene->AddObject(TaggedStar(0.5f, start, end));
        CGraph& figure = *scene->GetObjectAt(scene->GetObjectCount() - 1);
        for (int frame : keys)
            figure.GetKeyTracks().GetOpacityTrack()->AddKeyAt(frame);
        figure.GetTimelineItem()->expanded = 1;
        return figure;
    }
    static CTCItem& OpacityRow(CGraph& figure) { return *figure.GetTimelineItem()->GetChildAt(1); }
    static std::vector<int> KeyTimes(const CKeyTrack& track) {
        std::vector<int> times;
        for (int i = 0; i < track.GetKeyCount(); ++i)
            times.push_back(track.GetKey(i)->GetTime());
        return times;
    }
    static std::vector<int> OpacityKeys(CGraph& figure) {
        return KeyTimes(*figure.GetKeyTracks().GetOpacityTrack());
    }
    static std::vector<int> Span(const CGraph& figure) {
        return {figure.GetStartFrame(), figure.GetEndFrame()};
    }

    // The project stream at frame 0 with no figure or key selected, so that
    // neither the selection nor the frame a drag leaves counts.
    std::vector<uint8_t> StateBytes() {
        selection->DeselectAllKeys();
        scene->SetCurrentFrame(0, true);
        return ProjectBytes();
    }

    std::unique_ptr<CTimelineTree> tree;
    std::unique_ptr<CKeyFrameSelection> selection;
};
