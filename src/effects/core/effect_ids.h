// The ids of the program's effects. A figure's record stores the ids of its
// form and image effects and every key of an effect track stores its key's
// id, so these numbers are file values: never renumber one. Form and image
// effects number apart, each in its own registry (200 is Twist among the
// form effects and Gray among the image effects). Their order is the order
// of the Effect menu and of the effect panel's lists.
#pragma once

#include <cstdint>

// The placeholder of either kind: a figure without an effect.
inline constexpr int32_t kNoEffectId = -1;

enum EFormEffectId : int32_t {
    kFreeFormEffectId = 0,
    kGridFormEffectId = 1,
    kMorpherEffectId = 2,
    kWaterWobbleEffectId = 3,
    kLensFormEffectId = 4,
    kFlagEffectId = 5,
    kCircleWaterWaveEffectId = 6,
    kWaterWaveEffectId = 7,
    kRotate3DEffectId = 10,
    kPageCurlEffectId = 15,
    kFlyEffectId = 20,
    kSprayLightEffectId = 22,
    kScrollRotate3DEffectId = 30,
    kParticleEffectId = 35,
    kSkewEffectId = 36,
    kTwistEffectId = 200,
    kExplodeEffectId = 203,
    kTwirlEffectId = 204,
    kCylinderEffectId = 302,
    kSphereEffectId = 303,
    kIllusionEffectId = 1000,
    kTileEffectId = 1001,
    kFeatureFormEffectId = 1005,
    kSphereWaveEffectId = 1200,
    kScaleLenEffectId = 1201,
    kCircleFormEffectId = 3007,
    kBlockScaleFormEffectId = 3008,
    kLibrateFormEffectId = 3009,
    kRotateCircleEffectId = 3010,
    kRotateBlurEffectId = 5000,
    kZoomBlurEffectId = 5001,
    kTileTransitionEffectId = 10000,
    kFireEffectId = 10001,
    kPathFormEffectId = 20000,
};

enum EImageEffectId : int32_t {
    kLightEffectId = 100,
    kWipeEffectId = 101,
    kBlurEffectId = 102,
    kColorChangeEffectId = 103,
    kGrayEffectId = 200,
    kEmbossEffectId = 201,
    kBrightContrastEffectId = 202,
    kNoiseEffectId = 203,
    kFlareEffectId = 205,
    kMosaicEffectId = 300,
    kCrackEffectId = 3000,
    kColorWipeEffectId = 3001,
    kDissolveEffectId = 3002,
    kRippleEffectId = 3003,
};
