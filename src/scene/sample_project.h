// The built-in sample project: what the headless renderer renders when no
// project is named, made through the model so that anyone can make it
// again (data/Sample/Sample.QRV is this project saved; the program lists
// the project files of the "Sample" folder beside it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CFaceAdron;
class CSceneManager;
class CTextObject;

// The sample's canvas and length.
constexpr int kSampleWidth = 640;
constexpr int kSampleHeight = 480;
constexpr int kSampleFrames = 100;
constexpr int kSampleFrameRate = 25;

// Replaces the scene's project by the sample, on a dark blue canvas: a
// fading ellipse at the back, a turning star, and in front a title with a
// gradient fill and decorations moving along a curved motion path. The
// project is unmodified.
void BuildSampleProject(CSceneManager& scene);

// What the installed samples share. A face filled with a two-colour
// gradient at the angle (degrees).
std::unique_ptr<CFaceAdron> SampleGradientFace(uint32_t from, uint32_t to, float angle);
// A bold "Liberation Sans" title of the size in pixels: a top-to-bottom
// gradient face, an edge of the width and colour, and a soft shadow.
std::unique_ptr<CTextObject> SampleTitle(const std::string& text, int size, uint32_t from,
                                         uint32_t to, float edgeWidth, uint32_t edgeColour,
                                         float shadowDistance);
