/*
 * Routes the figures' requests to the installed scene, or to a fallback scene while the pointer is
 * null. The pointer is not owned, so an installed scene must stay alive until it is replaced or
 * removed.
 */
#include "figures/kinds/scene_services.h"

#include "figures/editing/tool_settings.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/movie_frames.h"

namespace {

ISceneServices* g_services = nullptr;

// The answers of a scene that holds one new project and no figures.
class CNoScene : public ISceneServices {
public:
    void SetModified(int flag) override { (void)flag; }
    CToolSettings& GetToolSettings() override { return m_toolSettings; }

private:
    CToolSettings m_toolSettings;
};

CNoScene& NoScene() {
    static CNoScene noScene;
    return noScene;
}

} // namespace

void SetSceneServices(ISceneServices* services) {
    g_services = services;
}

ISceneServices* GetSceneServices() {
    return g_services;
}

ISceneServices& GetScene() {
    return g_services ? *g_services : NoScene();
}

void SetSceneModified(int flag) {
    GetScene().SetModified(flag);
}

CToolSettings& ISceneServices::GetToolSettings() {
    // Asks the fallback directly: going through GetScene would call this same default again,
    // without end, for an installed scene that does not override it.
    return NoScene().GetToolSettings();
}

std::unique_ptr<IMovieFrames> ISceneServices::OpenMovie(const std::string& path,
                                                        std::string& error) {
    return OpenMovieFrames(nullptr, path, error);
}

std::unique_ptr<CGraph> ISceneServices::ReplaceObjectAt(int index, std::unique_ptr<CGraph> figure) {
    (void)index;
    (void)figure;
    return nullptr;
}
