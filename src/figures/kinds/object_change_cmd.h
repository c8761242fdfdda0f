// The undo snapshot of one figure. Callers build one on the stack before an
// edit and one after it; each records at once through the scene, which owns
// the undo list.
#pragma once

class CGraph;

class CObjectChangeCmd {
public:
    // keepRedo 0 empties the redo stack; extra travels with the snapshot.
    CObjectChangeCmd(CGraph& figure, int keepRedo, int extra);
    CObjectChangeCmd(const CObjectChangeCmd&) = delete;
    CObjectChangeCmd& operator=(const CObjectChangeCmd&) = delete;
};
