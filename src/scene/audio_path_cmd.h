// The project's sound file path as an undo step: a before and an after
// record of the path, each installing its own path when replayed.
#pragma once

#include "scene/undo_command.h"

#include <string>

class CAudioPathCmd final : public CUndoCommand {
public:
    explicit CAudioPathCmd(CSceneManager& scene) : CUndoCommand(scene, UndoType::AudioPath) {}
    // Records the scene's current path.
    CAudioPathCmd(CSceneManager& scene, bool keepRedo);
    bool Redo() override;
    bool Undo() override { return Redo(); }
    // The record: the type ids, then the path as a string.
    void Serialize(CArchive& ar) override;

private:
    std::string m_path;
};

// Sets the scene's sound file path as one undo step; no step when the path
// does not change.
void ChangeAudioPath(CSceneManager& scene, const std::string& path);
