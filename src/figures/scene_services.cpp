/*
 * Holds the installed scene pointer without owning it, and drops modified flags while it is null.
 */
#include "scene_services.h"

namespace {

ISceneServices* g_services = nullptr;

} // namespace

void SetSceneServices(ISceneServices* services) {
    g_services = services;
}

ISceneServices* GetSceneServices() {
    return g_services;
}

void SetSceneModified(int flag) {
    if (g_services)
        g_services->SetModified(flag);
}
