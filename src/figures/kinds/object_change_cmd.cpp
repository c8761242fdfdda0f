/*
 * Records a figure's undo snapshot through the scene during construction.
 */
#include "figures/kinds/object_change_cmd.h"

#include "figures/kinds/scene_services.h"

CObjectChangeCmd::CObjectChangeCmd(CGraph& figure, int keepRedo, int extra) {
    GetScene().RecordObjectChange(figure, keepRedo, extra);
}
