// A scene for the editing tests: a current figure, and a log of the undo
// snapshots and notifications the editors send it.
#pragma once

#include "figures/kinds/graph.h"
#include "figures/kinds/scene_services.h"

#include <string>
#include <vector>

class CEditTestScene : public ISceneServices {
public:
    CEditTestScene() : previous(GetSceneServices()) { SetSceneServices(this); }
    ~CEditTestScene() override { SetSceneServices(previous); }
    CEditTestScene(const CEditTestScene&) = delete;
    CEditTestScene& operator=(const CEditTestScene&) = delete;

    void SetModified(int flag) override { modified = flag; }
    CGraph* GetCurrentObject() const override { return current; }
    void NotifyObservers(int hint) override { hints.push_back(hint); }
    void RecordObjectChange(CGraph& figure, int keepRedo, int) override {
        undo.push_back(figure.GetTypeName() + (keepRedo ? " after" : " before"));
    }

    CGraph* current = nullptr;
    int modified = 0;
    std::vector<int> hints;
    std::vector<std::string> undo;

private:
    ISceneServices* previous;
};
