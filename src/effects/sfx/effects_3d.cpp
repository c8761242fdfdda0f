#include "effects/special/effects_3d.h"

#include "effects/core/effect_registry.h"
#include "effects/special/cylinder_sphere.h"
#include "effects/special/explode.h"
#include "effects/special/flag.h"
#include "effects/special/page_curl.h"
#include "effects/special/rotate_3d.h"
#include "effects/special/tile.h"
#include "effects/special/twist.h"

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
