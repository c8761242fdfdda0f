// The predefined key-frame effect setup dialog: its preset lists and
// defaults, and the chosen pair applied over the spans as one undo step.
#include "app/timeline/keyframe_presets_dialog.h"
#include "app_fixture.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/animation/motion_path_track.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/io/archive.h"
#include "ui/time_edit.h"

#include <QComboBox>

namespace {

// Checks how the choices in two combo boxes and three time edits become keys on a figure's tracks.
// The dialog works in two stages: accept() reads the controls into setup, and ApplyToObject() then
// writes the keys from a given frame on. Undo is checked by comparing the serialized project from
// before the change with the one after a single Undo(), so a leftover in any saved value would
// show.
class KeyFramePresetsDialog : public CAppTest {
protected:
    // The scene takes ownership, so the figure is fetched back as the last object; the reference
    // holds only while the scene keeps it.
    CGraph& AddFigure() {
        auto figure = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, 96, 56};
        figure->RebuildPath(&rect);
        figure->GetTransform().position = CFPoint(300, 200);
        figure->SetSpan(0, 20);
        scene->AddObject(std::move(figure));
        return *scene->GetObjectAt(scene->GetObjectCount() - 1);
    }
    // Clears the selection before writing, so that two snapshots are taken in the same selection
    // state and can be compared byte by byte.
    std::vector<uint8_t> ProjectBytes() {
        scene->DeselectAll();
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        std::string error;
        EXPECT_TRUE(scene->SerializeProject(ar, error)) << error;
        return file.Detach();
    }
    // A failed ASSERT leaves only this helper, which must return void for that; the calling test
    // runs on with the combo unchanged.
    static void Choose(QComboBox* combo, const char* name) {
        const int index = combo->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        combo->setCurrentIndex(index);
    }
};

TEST_F(KeyFramePresetsDialog, ListsThePresetsAndStartsWithFadeOverSixFrames) {
    CKeyFrameEffectSetupDlg dialog(*scene);
    for (QComboBox* combo : {dialog.InCombo(), dialog.OutCombo()}) {
        ASSERT_EQ(combo->count(), 22);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("Top to Bottom Center Scale"));
        EXPECT_EQ(combo->itemText(21), QStringLiteral("No Effect"));
        EXPECT_EQ(combo->currentText(), QStringLiteral("Fade"));
    }
    // The item data tells the directions apart: the same Fade text carries 2 in the in list and 3
    // in the out list.
    EXPECT_EQ(dialog.InCombo()->currentData().toInt(), 2);
    EXPECT_EQ(dialog.OutCombo()->currentData().toInt(), 3);
    for (int id : {CKeyFrameEffectSetupDlg::kInTime, CKeyFrameEffectSetupDlg::kStayTime,
                   CKeyFrameEffectSetupDlg::kOutTime}) {
        auto* edit = FindControlAs<CTimeEditCtrl>(&dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(edit->GetFrames(), 6) << id;
    }
}

TEST_F(KeyFramePresetsDialog, AppliesTheChosenPairOverTheSpansAsOneUndoStep) {
    scene->SetCanvasSize(POINT{640, 480});
    scene->SetFrameRange(0, 20);
    CGraph& figure = AddFigure();
    const std::vector<uint8_t> before = ProjectBytes();

    CKeyFrameEffectSetupDlg dialog(*scene);
    Choose(dialog.InCombo(), "Left to right move");
    Choose(dialog.OutCombo(), "Fade");
    // Three different spans, so that mixing two of them up moves a key: 5 + 4 = 9, 9 + 10 = 19, 19
    // + 8 = 27.
    FindControlAs<CTimeEditCtrl>(&dialog, CKeyFrameEffectSetupDlg::kInTime)->SetFrames(4);
    FindControlAs<CTimeEditCtrl>(&dialog, CKeyFrameEffectSetupDlg::kStayTime)->SetFrames(10);
    FindControlAs<CTimeEditCtrl>(&dialog, CKeyFrameEffectSetupDlg::kOutTime)->SetFrames(8);
    // Has to run before ApplyToObject(), as it fills setup from the controls.
    dialog.accept();
    EXPECT_EQ(dialog.setup.inPreset, 6);
    EXPECT_EQ(dialog.setup.outPreset, 3);
    dialog.ApplyToObject(figure, 5);

    // In: from off the left edge (half the 100-unit width) to the figure,
    // over 5..9; the stay holds nothing; out: a fade over 19..27.
    CKeyTrackSet& tracks = figure.GetKeyTracks();
    const CMotionPathTrack* position = tracks.GetPositionTrack();
    ASSERT_EQ(position->GetKeyCount(), 2);
    EXPECT_EQ(position->GetTypedKey(0)->GetTime(), 5);
    EXPECT_EQ(position->GetTypedKey(0)->value.point.x, -50.0f);
    EXPECT_EQ(position->GetTypedKey(1)->GetTime(), 9);
    EXPECT_EQ(position->GetTypedKey(1)->value.point.x, 300.0f);
    const CFloatKeyTrack* opacity = tracks.GetOpacityTrack();
    ASSERT_EQ(opacity->GetKeyCount(), 2);
    EXPECT_EQ(opacity->GetTypedKey(0)->GetTime(), 19);
    EXPECT_EQ(opacity->GetTypedKey(1)->GetTime(), 27);
    // The end frame lies one past the last key, 27 + 1, and the scene grows from 20 frames to hold
    // it.
    EXPECT_EQ(figure.GetEndFrame(), 28);
    EXPECT_EQ(scene->GetFrameCount(), 28);

    CComandmanger& undo = scene->GetUndoManager();
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(ProjectBytes(), before) << "one step takes every change back";
    EXPECT_EQ(scene->GetFrameCount(), 20);
}

TEST_F(KeyFramePresetsDialog, CancelLeavesTheChoicesUnread) {
    CKeyFrameEffectSetupDlg dialog(*scene);
    FindControlAs<CTimeEditCtrl>(&dialog, CKeyFrameEffectSetupDlg::kInTime)->SetFrames(40);
    dialog.reject();
    // The 40 stays in the control; setup keeps its initial span.
    EXPECT_EQ(dialog.setup.inSpan, 6);
}

} // namespace
