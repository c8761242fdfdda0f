// A scene whose undo manager remembers a given number of steps, with star
// figures told apart by their opacity, for the undo, Painter and clipboard
// tests; a fixed selection area for the Painter tests.
#pragma once

#include "builtins/builtins.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A selection area that is one given canvas mask.
class CMaskArea : public IPaintSelectionArea {
public:
    explicit CMaskArea(const RECT& r, uint8_t value = 255)
        : mask(r.left, r.top, r.right, r.bottom) {
        mask.Fill(value);
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << int32_t(0);
        else
            SkipPaintSelection(ar);
    }
    bool IsEmpty() const override { return false; }
    const CByteMask* GetMask() override { return &mask; }
    CByteMask mask;
};

inline std::unique_ptr<CGraph> TaggedStar(float tag, int start = 0, int end = 100) {
    auto figure = std::make_unique<CStarObject>();
    figure->radius = 10;
    figure->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    figure->GetOpacity() = tag;
    figure->SetSpan(start, end);
    return figure;
}

class UndoScene : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        MakeScene(5);
    }
    void TearDown() override {
        scene.reset();
        EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion);
    }

    // A new scene whose undo manager keeps levels steps.
    void MakeScene(int levels) {
        scene.reset();
        CSystemSettings system;
        SystemSettingsDefaults(system);
        system[SystemWord::UndoLevels] = levels;
        ASSERT_TRUE(SaveSystemSettings(system));
        scene = std::make_unique<CSceneManager>(SceneSettingsFiles::Use);
    }
    CComandmanger& Undo() { return scene->GetUndoManager(); }

    std::vector<float> Tags() const {
        std::vector<float> tags;
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            tags.push_back(scene->GetObjectAt(i)->GetOpacity());
        return tags;
    }
    std::vector<int> Selected() const {
        std::vector<int> selected;
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            selected.push_back(scene->GetObjectAt(i)->IsSelected());
        return selected;
    }
    void AddTags(std::initializer_list<float> tags) {
        for (float tag : tags)
            scene->AddObject(TaggedStar(tag));
    }
    // The project stream with nothing selected, so that the selection a
    // restore leaves does not count.
    std::vector<uint8_t> ProjectBytes() {
        scene->DeselectAll();
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        std::string error;
        EXPECT_TRUE(scene->SerializeProject(ar, error)) << error;
        return file.Detach();
    }
    // The top record of the undo stack.
    std::vector<uint8_t> TopRecord() {
        CUndoStack copy = Undo().GetUndoStack();
        std::vector<uint8_t> record;
        UndoPairRole role;
        EXPECT_TRUE(copy.Pop(record, role));
        return record;
    }

    CTempHome home;
    std::unique_ptr<CSceneManager> scene;
};
