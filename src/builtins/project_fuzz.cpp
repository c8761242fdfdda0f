/*
 * Runs raw bytes through the project reader in a scene made for that one call. One path saves the
 * loaded scene again to memory, the other renders its first frame off screen. Both register the
 * built-in kinds first and report the failing step in the error text; the fuzz wrappers drop that
 * result.
 */
#include "builtins/project_fuzz.h"

#include "builtins/builtins.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"
#include "media/movie_frame_source.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <algorithm>

bool ReadProjectBytes(const uint8_t* data, size_t size, std::string& error) {
    RegisterBuiltins();
    CSceneManager scene(SceneSettingsFiles::Ignore, &OpenMovieFrameSource);
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    if (!scene.SerializeProject(ar, error))
        return false;
    // What was read must be whole enough to be written again.
    CMemFile out;
    CArchive store(&out, CArchive::store);
    // The second pass writes to its own string, so that its reason can be put behind a prefix
    // saying that reading had worked.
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

namespace {

// As headless: no settings block of the machine takes part while it lives.
class CNoUserDataFiles {
public:
    // The earlier state is remembered and put back at the end of the scope, whichever return is
    // taken. Copying is barred because each copy would restore the flag again.
    CNoUserDataFiles() : m_wasEnabled(AreUserDataFilesEnabled()) { SetUserDataFilesEnabled(false); }
    ~CNoUserDataFiles() { SetUserDataFilesEnabled(m_wasEnabled); }
    CNoUserDataFiles(const CNoUserDataFiles&) = delete;
    CNoUserDataFiles& operator=(const CNoUserDataFiles&) = delete;

private:
    bool m_wasEnabled;
};

} // namespace

bool RenderProjectBytes(const uint8_t* data, size_t size, std::string& error) {
    RegisterBuiltins();
    // Declared before the scene, so it is destroyed after it and the files stay disabled during
    // the scene's teardown too.
    const CNoUserDataFiles headless;
    CSceneManager scene(SceneSettingsFiles::Ignore, &OpenMovieFrameSource);
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    if (!scene.SerializeProject(ar, error))
        return false;
    CProjectSettings& settings = scene.GetProjectSettings();
    // Each side is only ever lowered, and on its own: 1920 by 1080 becomes 64 by 64, while a side
    // of 40 stays 40.
    for (ProjectWord side : {ProjectWord::OutputWidth, ProjectWord::OutputHeight})
        settings[side] = std::min(settings[side], int32_t(kFuzzRenderSide));
    const POINT output = scene.GetOutputSize();
    if (!scene.AttachWindow(nullptr, output.x, output.y)) {
        error = "no off-screen context";
        return false;
    }
    CArgbImage frame(RECT{0, 0, output.x, output.y});
    if (!scene.GetFrameRenderer()->RenderFrame(0, frame)) {
        error = "frame 0 did not render";
        return false;
    }
    return true;
}

void FuzzProjectRender(const uint8_t* data, size_t size) {
    std::string error;
    RenderProjectBytes(data, size, error);
}
