// Entry for fuzzing the project file reader: reads the bytes as a project
// stream into a scene of its own, with every figure kind of the model
// registered. It must never crash, hang or read out of bounds, whatever the
// bytes; a stream that reads leaves a scene that saves again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when the bytes read as a whole project; error holds the reason
// otherwise.
bool ReadProjectBytes(const uint8_t* data, size_t size, std::string& error);

void FuzzProjectFile(const uint8_t* data, size_t size);

// Largest output side the render entry draws: the fuzzer looks for
// projects whose figures cost more than their frames justify, not for big
// frames.
constexpr int kFuzzRenderSide = 64;

// Reads the bytes as a project, as ReadProjectBytes does, with the output
// size cut to kFuzzRenderSide, and renders frame 0 off screen. The fuzzer's
// time and memory limits are the budget: a project that loads must render
// within them. False when the project did not read or the frame did not
// render; the reason in error.
bool RenderProjectBytes(const uint8_t* data, size_t size, std::string& error);
void FuzzProjectRender(const uint8_t* data, size_t size);
