#include "builtins/project_fuzz.h"

#include "builtins/builtins.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"

bool ReadProjectBytes(const uint8_t* data, size_t size, std::string& error) {
    RegisterBuiltins();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    if (!scene.SerializeProject(ar, error))
        return false;
    // What was read must be whole enough to be written again.
    CMemFile out;
    CArchive store(&out, CArchive::store);
    std::string storeError;
    if (!scene.SerializeProject(store, storeError)) {
        error = "read, but cannot be written again: " + storeError;
        return false;
    }
    return true;
}

void FuzzProjectFile(const uint8_t* data, size_t size) {
    std::string error;
    ReadProjectBytes(data, size, error);
}
