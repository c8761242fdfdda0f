/*
 * Enters the 3-D form effects in the form registry, pairing each effect class with the key class
 * it animates. An effect added to this folder needs its header included here and a line in the
 * function, with the key type its class was derived with.
 */
#include "effects/sfx/effects_3d.h"

#include "effects/core/effect_registry.h"
#include "effects/sfx/cylinder_sphere.h"
#include "effects/sfx/explode.h"
#include "effects/sfx/flag.h"
#include "effects/sfx/page_curl.h"
#include "effects/sfx/rotate_3d.h"
#include "effects/sfx/tile.h"
#include "effects/sfx/twist.h"

void Register3DFormEffects() {
    RegisterFormEffect<CFlagEffect, CFlagParam>();
    RegisterFormEffect<CRotate3DEffect, CRotate3DParam>();
    RegisterFormEffect<CPageCurlEffect, CPageCurlParam>();
    RegisterFormEffect<CScrollRotate3DEffect, CScrollRotate3DParam>();
    RegisterFormEffect<CTwistEffect, CTwistParam>();
    RegisterFormEffect<CExplodeEffect, CExplodeParam>();
    RegisterFormEffect<CCylinderEffect, CCylinderParam>();
    RegisterFormEffect<CSphereEffect, CSphereParam>();
    RegisterFormEffect<CTileEffect, CTileParam>();
    RegisterFormEffect<CTileTransitionEffect, CTileTransitionParam>();
}
