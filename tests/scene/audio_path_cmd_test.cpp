// The sound file path as an undo step, without a window: the project bytes
// before and after each step, and records that do not read.
#include "foundation/io/archive.h"
#include "scene/audio_path_cmd.h"
#include "undo_fixture.h"

namespace {

class AudioPathUndo : public UndoScene {};

TEST_F(AudioPathUndo, EachChangeIsOneStepOfTheProject) {
    AddTags({0.5f});
    std::vector<std::vector<uint8_t>> states{ProjectBytes()};
    for (const char* path : {"/sounds/one.wav", "/sounds/two.mp3"}) {
        ChangeAudioPath(*scene, path);
        states.push_back(ProjectBytes());
    }
    // No step for a path that stays.
    ChangeAudioPath(*scene, "/sounds/two.mp3");
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 4);
    EXPECT_NE(states[0], states[1]);

    for (int i = 2; i > 0; --i) {
        ASSERT_EQ(Undo().Undo(), 1);
        EXPECT_EQ(ProjectBytes(), states[size_t(i - 1)]) << "undo to " << i - 1;
    }
    EXPECT_EQ(Undo().Undo(), 0);
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(Undo().Redo(), 1);
        EXPECT_EQ(ProjectBytes(), states[size_t(i)]) << "redo to " << i;
    }
    // A new change after an undo drops what could be redone.
    ASSERT_EQ(Undo().Undo(), 1);
    ChangeAudioPath(*scene, "/sounds/three.wav");
    EXPECT_FALSE(Undo().CanRedo());
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(scene->GetAudioPath(), "/sounds/one.wav");
}

// A saved project whose sound file changes, or whose change is undone or
// redone, has changes to save: closing it must not lose them unasked.
TEST_F(AudioPathUndo, ChangesMarkTheProjectModified) {
    scene->SetModified(0);
    ChangeAudioPath(*scene, "/sounds/one.wav");
    EXPECT_TRUE(scene->IsModified());
    const struct {
        bool undo;
        std::string path;
    } steps[] = {{true, ""}, {false, "/sounds/one.wav"}};
    for (const auto& step : steps) {
        scene->SetModified(0);
        ASSERT_EQ(step.undo ? Undo().Undo() : Undo().Redo(), 1);
        EXPECT_EQ(scene->GetAudioPath(), step.path);
        EXPECT_TRUE(scene->IsModified()) << (step.undo ? "undo" : "redo");
    }
    // No change, no mark.
    scene->SetModified(0);
    ChangeAudioPath(*scene, "/sounds/one.wav");
    EXPECT_FALSE(scene->IsModified());
}

TEST_F(AudioPathUndo, CutRecordsDoNotRead) {
    ChangeAudioPath(*scene, "/sounds/one.wav");
    const std::vector<uint8_t> record = TopRecord();
    // The whole record reads back and installs its path.
    {
        CMemFile whole(record.data(), record.size());
        CArchive ar(&whole, CArchive::load);
        std::unique_ptr<CUndoCommand> command = CreateUndoCommand(ar, *scene);
        ASSERT_TRUE(command && ar.IsOk());
        scene->SetAudioPath("");
        EXPECT_TRUE(command->Redo());
        EXPECT_EQ(scene->GetAudioPath(), "/sounds/one.wav");
    }
    for (size_t size : {size_t(4), size_t(8), record.size() - 1}) {
        CMemFile cut(record.data(), size);
        CArchive ar(&cut, CArchive::load);
        EXPECT_EQ(CreateUndoCommand(ar, *scene), nullptr) << size;
        EXPECT_FALSE(ar.IsOk()) << size;
    }
}

} // namespace
