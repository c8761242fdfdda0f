// What the export drivers share: the range of frames an export covers and
// the loop that renders them in turn.
#pragma once

#include "foundation/geometry/geometry.h"
#include "media/frame_export.h"

#include <cstdint>
#include <functional>
#include <string>

class CArgbImage;
class CPictureRows;
class CFrameRenderer;
struct CWaveFormat;

struct CFrameRange {
    int first = 0;
    int end = 0;
    POINT size{0, 0}; // of each frame, pixels
    int Count() const { return end - first; }
};

// The size the frames are rendered at: the settings' own, or the project's
// output size when they give none.
POINT ExportFrameSize(const CSceneManager& scene, const CExportFrames& frames);
// The settings' frames checked against the project's, and the size they are
// rendered at; false with the reason in result.error (also when the scene
// has no renderer).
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

// The frame into image at the scale and on the page of an output of the
// drawn size, which may be smaller than the image (the image's added
// columns and rows show what lies beyond).
bool RenderExportFrame(CFrameRenderer& renderer, int frame, CArgbImage& image, POINT drawn);
// Renders the range's frames in turn at width x height and hands each to
// add, which returns false (with result.error set) when it failed; sets
// result.status. The frames are drawn at the scale and on the page of an
// output of the range's size: a movie whose encoder needs larger sides shows
// what lies beyond in the added columns and rows.
void RunFrames(CSceneManager& scene, const CFrameRange& range, int width, int height,
               IRenderProgress& progress, FrameAlpha alpha,
               const std::function<bool(int, const CArgbImage&)>& add, CExportResult& result);
// RunFrames for frames too large to hold twice (kBandedFramePixels and
// more): each frame is drawn on the renderer's surface at the
// range's size and add reads it from there band by band.
void RunBandedFrames(CSceneManager& scene, const CFrameRange& range, IRenderProgress& progress,
                     FrameAlpha alpha, const std::function<bool(int, CPictureRows&)>& add,
                     CExportResult& result);
// The project's frame rate, at least 1.
int ProjectFramesPerSecond(const CSceneManager& scene);
// Why PCM of the format cannot go into a movie or a package as it is;
// empty when it can: 1 to 64 channels of 8, 16, 24 or 32 bits, each sample
// frame whole.
std::string PcmSoundFault(const CWaveFormat& format);
// The bytes of the sound before frame first of frames shown at
// rateNum / rateDen frames per second, in whole sample frames.
uint64_t SoundBytesBefore(const CWaveFormat& format, int first, int64_t rateNum, int64_t rateDen);
