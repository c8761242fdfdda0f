// The program's angle constants. Stored pictures depend on the exact number
// each computation multiplies by, so these are the program's own roundings,
// not the nearest floats: kPi is one float step below
// std::numbers::pi_v<float>, kRadToDeg one step above the float nearest to
// 180 / pi. Code written with the true pi uses std::numbers.
#pragma once

// pi and its multiples; doubling and halving are exact in float.
constexpr float kPi = 3.1415925f;
constexpr float kTwoPi = 6.283185f;
constexpr float kHalfPi = 1.5707963f;
static_assert(kTwoPi == 2.0f * kPi && kHalfPi == 0.5f * kPi);

// Degrees to radians and back.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295784f;
// Half a degree in radians: half a field of view.
constexpr float kHalfDegToRad = 0.008726646f;
static_assert(kHalfDegToRad == 0.5f * kDegToRad);
// Degrees to half turns: 1 / 180.
constexpr float kDegToHalfTurns = 0.0055555557f;

// The same decimals for the computations done in double. They are not the
// float constants widened (3.1415925 differs from double(kPi) by 2.6e-9),
// and the outlines, gradients and text paths worked out with them keep
// their pixels only with these exact values.
constexpr double kPiDouble = 3.1415925;
constexpr double kTwoPiDouble = 6.283185;
constexpr double kHalfPiDouble = 1.5707963;
constexpr double kDegToRadDouble = 0.017453292;
// 180 / double(kPi): radians to degrees of the text along a path.
constexpr double kRadToDegDouble = 57.29578226691561;
static_assert(kRadToDegDouble == 180.0 / double(kPi));
constexpr double kDegToHalfTurnsDouble = 0.005555555555555556;
