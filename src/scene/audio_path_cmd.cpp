#include "scene/audio_path_cmd.h"

#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"

CAudioPathCmd::CAudioPathCmd(CSceneManager& scene, bool keepRedo)
    : CUndoCommand(scene, UndoType::AudioPath), m_path(scene.GetAudioPath()) {
    Record(keepRedo);
}

void CAudioPathCmd::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring())
        ar << m_path;
    else
        ar >> m_path;
}

bool CAudioPathCmd::Redo() {
    m_scene.SetAudioPath(m_path);
    m_scene.SetModified(1);
    // The sound file is the project's, stored with it: a change of the
    // project, which the attribute panel passes on to its audio page.
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

void ChangeAudioPath(CSceneManager& scene, const std::string& path) {
    if (scene.GetAudioPath() == path)
        return;
    CAudioPathCmd(scene, false);
    scene.SetAudioPath(path);
    scene.SetModified(1);
    CAudioPathCmd(scene, true);
}
