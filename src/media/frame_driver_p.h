// What the export drivers share: the range of frames an export covers and
// the loop that renders them in turn.
#pragma once

#include "foundation/geometry/geometry.h"
#include "media/frame_export.h"

#include <cstdint>
#include <functional>

class CArgbImage;
struct CWaveFormat;

struct CFrameRange {
    int first = 0;
    int end = 0;
    int Count() const { return end - first; }
};

// The settings' frames checked against the project's; false with the reason
// in result.error (also when the scene has no renderer).
bool ResolveRange(CSceneManager& scene, const CExportFrames& frames, CFrameRange& range,
                  CExportResult& result);
// True, with the export failed and the reason in result.error, when path is
// a file the project reads.
bool RefuseProjectInput(const CSceneManager& scene, const std::string& path, CExportResult& result);
// What an output keeps of a frame's alpha: all of it, or none (the frame is
// then handed over as it shows over black, as the frame's colour is straight
// and dropping its alpha would show every part-covered pixel at full
// strength).
enum class FrameAlpha { Kept, OverBlack };

// Renders the range's frames in turn at width x height and hands each to
// add, which returns false (with result.error set) when it failed; sets
// result.status. A movie whose encoder needs sides larger than the output's
// gives the output size as drawn: its figures then keep the output's scale
// and place, and the added columns and rows show what lies beyond.
void RunFrames(CSceneManager& scene, const CFrameRange& range, int width, int height,
               IRenderProgress& progress, FrameAlpha alpha,
               const std::function<bool(int, const CArgbImage&)>& add, CExportResult& result,
               POINT drawn = POINT{0, 0});
// The project's frame rate, at least 1.
int ProjectFramesPerSecond(const CSceneManager& scene);
// The bytes of the sound before frame first of frames shown at
// rateNum / rateDen frames per second, in whole sample frames.
uint64_t SoundBytesBefore(const CWaveFormat& format, int first, int64_t rateNum, int64_t rateDen);
