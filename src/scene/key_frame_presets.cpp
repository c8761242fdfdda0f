#include "scene/key_frame_presets.h"

#include "figures/animation/float_key_track.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/point_key_track.h"
#include "figures/kinds/graph.h"
#include "foundation/raster/shape.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace {

// What the motions are measured by: the canvas, the figure's outline bounds
// (untransformed) and its position; y grows downward.
struct CMotionFrame {
    float cw, ch;
    float w, h;
    CFPoint t;
    // The places just off the canvas: the figure's centre half its size
    // beyond each edge.
    float xl, xr, yt, yb;
};

using PointOf = CFPoint (*)(const CMotionFrame&);

struct CMove {
    const char* name;
    PointOf inFrom; // where an in effect starts
    PointOf outTo;  // where an out effect ends
};

// The moves run from one side (or corner) of the canvas across to the
// opposite one.
const CMove kMoves[] = {
    {"Left to right move",
     [](const CMotionFrame& q) {
         return CFPoint{q.xl, q.t.y};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.xr, q.t.y};
     }},
    {"Right to left move",
     [](const CMotionFrame& q) {
         return CFPoint{q.xr, q.t.y};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.xl, q.t.y};
     }},
    {"Top to bottom move",
     [](const CMotionFrame& q) {
         return CFPoint{q.t.x, q.yt};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.t.x, q.yb};
     }},
    {"Bottom to top move",
     [](const CMotionFrame& q) {
         return CFPoint{q.t.x, q.yb};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.t.x, q.yt};
     }},
    {"Left top to right bottom move",
     [](const CMotionFrame& q) {
         return CFPoint{q.xl, q.yt};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.xr, q.yb};
     }},
    {"Right bottom to left top move",
     [](const CMotionFrame& q) {
         return CFPoint{q.xr, q.yb};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.xl, q.yt};
     }},
    {"Right top to left bottom move",
     [](const CMotionFrame& q) {
         return CFPoint{q.xr, q.yt};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.xl, q.yb};
     }},
    {"Left bottom to right top move",
     [](const CMotionFrame& q) {
         return CFPoint{q.xl, q.yb};
     },
     [](const CMotionFrame& q) {
         return CFPoint{q.xr, q.yt};
     }},
};

struct CCentreScale {
    const char* name;
    CFPoint inFrom;
    CFPoint outTo;
    bool turns; // the angle goes round once as well
};

// "Center Scale" leaves at 0.01 as it enters at 0.01: a figure shrunk to
// nothing has a transform without an inverse.
const CCentreScale kCentreScales[] = {
    {"Center Scale", {0.01f, 0.01f}, {0.01f, 0.01f}, false},
    {"Left to Right Center Scale", {0, 1}, {0, 1}, false},
    {"Top to Bottom Center Scale", {1, 0}, {1, 0}, false},
    {"Scale Rotate", {0.01f, 0.01f}, {0.01f, 0.01f}, true},
};

struct CAnchoredScale {
    const char* name;
    CFPoint inAnchor; // in half sizes from the position
    CFPoint outAnchor;
    CFPoint shrunk;
};

// The position moves between the figure's own and the anchor as the scale
// moves between 1 and shrunk, so the edge or corner at the anchor stays put.
// Each corner scale keeps the corner its name starts from.
const CAnchoredScale kAnchoredScales[] = {
    {"Left to Right Scale", {-1, 0}, {-1, 0}, {0, 1}},
    {"Right to Left Scale", {1, 0}, {1, 0}, {0, 1}},
    {"Top to Bottom Scale", {0, -1}, {0, 1}, {1, 0}},
    {"Bottom to Top Scale", {0, 1}, {0, 1}, {1, 0}},
    {"Left Top to Right Bottom Scale", {-1, -1}, {-1, -1}, {0, 0}},
    {"Right Bottom to Left Top Scale", {1, 1}, {1, 1}, {0, 0}},
    {"Right Top to Left Bottom Scale", {1, -1}, {1, -1}, {0, 0}},
    {"Left Bottom to Right Top Scale", {-1, 1}, {-1, 1}, {0, 0}},
};

const char* const kPresetNames[] = {
    "No Effect",
    "Fade",
    "Scale Rotate",
    "Left to right move",
    "Right to left move",
    "Top to bottom move",
    "Bottom to top move",
    "Left top to right bottom move",
    "Right bottom to left top move",
    "Right top to left bottom move",
    "Left bottom to right top move",
    "Center Scale",
    "Left to Right Scale",
    "Right to Left Scale",
    "Top to Bottom Scale",
    "Bottom to Top Scale",
    "Left Top to Right Bottom Scale",
    "Right Bottom to Left Top Scale",
    "Right Top to Left Bottom Scale",
    "Left Bottom to Right Top Scale",
    "Left to Right Center Scale",
    "Top to Bottom Center Scale",
};

CMotionFrame MeasureFigure(CGraph& figure, const CPresetStage& stage) {
    RECT bounds{0, 0, 0, 0};
    if (figure.outline)
        bounds = figure.outline->CalcBounds();
    CMotionFrame q{};
    q.cw = float(stage.canvas.x);
    q.ch = float(stage.canvas.y);
    q.w = float(bounds.right - bounds.left);
    q.h = float(bounds.bottom - bounds.top);
    q.t = figure.GetTransform().position;
    q.xl = float(bounds.left - bounds.right) * 0.5f;
    q.xr = float(bounds.right - bounds.left) * 0.5f + q.cw;
    q.yt = float(bounds.top - bounds.bottom) * 0.5f;
    q.yb = float(bounds.bottom - bounds.top) * 0.5f + q.ch;
    return q;
}

// Two keys in a track: the first value at start, the second at end.
void PointKeys(CPointKeyTrack* track, CFPoint first, CFPoint second, int start, int end) {
    if (!track)
        return;
    AddPointKey(*track, first.x, first.y, start);
    AddPointKey(*track, second.x, second.y, end);
}

void FloatKeys(CFloatKeyTrack* track, float first, float second, int start, int end) {
    if (!track)
        return;
    AddFloatKey(*track, first, start);
    AddFloatKey(*track, second, end);
}

template <class TKey, class TTrack, class TValue>
void InsertCapturedKey(TTrack& track, const TValue& value, int frame) {
    auto key = std::make_unique<TKey>();
    key->hasControlPoints = track.HasControlPoints();
    key->value.CaptureFrom(value, key->controlPoints);
    key->SetTime(frame);
    track.InsertKey(std::move(key));
}

} // namespace

void AddPointKey(CPointKeyTrack& track, float x, float y, int frame) {
    InsertCapturedKey<CPointKey>(track, CFPoint{x, y}, frame);
}

void AddFloatKey(CFloatKeyTrack& track, float value, int frame) {
    InsertCapturedKey<CFloatKey>(track, value, frame);
}

void CMotionKeyFramePreset::Apply(CGraph& figure, int start, int end,
                                  const CPresetStage& stage) const {
    const std::string name = GetName();
    const bool in = GetKind() == EPresetKind::In;
    CKeyTrackSet& tracks = figure.GetKeyTracks();
    const CMotionFrame q = MeasureFigure(figure, stage);
    // An in effect runs from away to the figure's own value, an out effect
    // back.
    const auto ordered = [&](auto away, auto own) {
        return in ? std::make_pair(away, own) : std::make_pair(own, away);
    };
    for (const CMove& move : kMoves) {
        if (name != move.name)
            continue;
        const auto [first, second] = ordered(in ? move.inFrom(q) : move.outTo(q), q.t);
        PointKeys(tracks.GetPositionTrack(), first, second, start, end);
        return;
    }
    const CFPoint whole{1, 1};
    for (const CCentreScale& scale : kCentreScales) {
        if (name != scale.name)
            continue;
        const auto [first, second] = ordered(in ? scale.inFrom : scale.outTo, whole);
        PointKeys(tracks.GetScaleTrack(), first, second, start, end);
        if (scale.turns) {
            const auto [from, to] = ordered(360.0f, 0.0f);
            FloatKeys(tracks.GetAngleTrack(), from, to, start, end);
        }
        return;
    }
    for (const CAnchoredScale& scale : kAnchoredScales) {
        if (name != scale.name)
            continue;
        const CFPoint side = in ? scale.inAnchor : scale.outAnchor;
        const CFPoint anchor{q.t.x + side.x * q.w / 2, q.t.y + side.y * q.h / 2};
        const auto [firstPlace, secondPlace] = ordered(anchor, q.t);
        PointKeys(tracks.GetPositionTrack(), firstPlace, secondPlace, start, end);
        const auto [firstScale, secondScale] = ordered(scale.shrunk, whole);
        PointKeys(tracks.GetScaleTrack(), firstScale, secondScale, start, end);
        return;
    }
}

void CFadeKeyFramePreset::Apply(CGraph& figure, int start, int end,
                                const CPresetStage& stage) const {
    (void)stage;
    if (GetName() != "Fade")
        return;
    const bool in = GetKind() == EPresetKind::In;
    FloatKeys(figure.GetKeyTracks().GetOpacityTrack(), in ? 0.0f : 1.0f, in ? 1.0f : 0.0f, start,
              end);
}

void CKeyFramePresetMap::Add(std::unique_ptr<CKeyFramePreset> preset) {
    if (!preset)
        return;
    preset->m_id = m_nextId++;
    m_presets[preset->m_id] = std::move(preset);
}

const CKeyFramePreset* CKeyFramePresetMap::Find(int id) const {
    const auto it = m_presets.find(id);
    return it == m_presets.end() ? nullptr : it->second.get();
}

bool CKeyFramePresetMap::Apply(int id, CGraph& figure, int start, int end,
                               const CPresetStage& stage) const {
    const CKeyFramePreset* preset = Find(id);
    if (!preset)
        return false;
    preset->Apply(figure, start, end, stage);
    return true;
}

std::vector<CPresetChoice> CKeyFramePresetMap::Choices(EPresetKind kind) const {
    std::vector<CPresetChoice> choices;
    for (auto it = m_presets.rbegin(); it != m_presets.rend(); ++it)
        if (it->second->GetKind() == kind)
            choices.push_back(CPresetChoice{it->first, it->second->GetName()});
    return choices;
}

void BuildKeyFramePresets(CKeyFramePresetMap& map) {
    for (const char* name : kPresetNames) {
        for (EPresetKind kind : {EPresetKind::In, EPresetKind::Out}) {
            if (std::string(name) == "Fade")
                map.Add(std::make_unique<CFadeKeyFramePreset>(kind, name));
            else
                map.Add(std::make_unique<CMotionKeyFramePreset>(kind, name));
        }
    }
}

const CKeyFramePresetMap& GetKeyFramePresetMap() {
    static const CKeyFramePresetMap map = [] {
        CKeyFramePresetMap built;
        BuildKeyFramePresets(built);
        return built;
    }();
    return map;
}

void ApplyKeyFramePresets(CSceneManager& scene, CGraph& figure, int start,
                          const CKeyFramePresetSetup& setup) {
    const auto clampFrame = [](int64_t frame) {
        return int(std::clamp<int64_t>(frame, 0, std::numeric_limits<int32_t>::max()));
    };
    const int64_t in = std::max(setup.inSpan, 0), stay = std::max(setup.staySpan, 0),
                  out = std::max(setup.outSpan, 0);
    const int needEnd = clampFrame(int64_t(start) + in + stay + out + 1);
    const int frameCount = scene.GetFrameCount();
    // The frames the project gains, which the undo step takes back: none
    // while a sounding background movie fixes the length.
    const int added =
        frameCount < needEnd && !scene.IsLengthFixedByMovie() ? needEnd - frameCount : 0;
    scene.RecordObjectChange(figure, 0, added);

    const CKeyFramePresetMap& map = GetKeyFramePresetMap();
    const CPresetStage stage{scene.GetCanvasSize()};
    const int stayStart = clampFrame(int64_t(start) + in);
    const int outStart = clampFrame(int64_t(stayStart) + stay);
    map.Apply(setup.inPreset, figure, start, stayStart, stage);
    // The stay holds no keys of its own.
    map.Apply(-1, figure, stayStart, outStart, stage);
    map.Apply(setup.outPreset, figure, outStart, clampFrame(int64_t(outStart) + out), stage);

    if (figure.GetEndFrame() < needEnd) {
        const int first = figure.GetStartFrame();
        figure.SetSpan(first, needEnd > first ? needEnd : first + 1);
    }
    if (scene.GetFrameCount() < needEnd)
        scene.EnsureFrameCount(needEnd);
    // The figure takes the new keys' values at the current frame at once;
    // left as it was, its old values would be shown, and kept by the next
    // key recorded there.
    figure.ApplyKeys(scene.GetCurrentFrame(), KeyMode::Evaluate);
    scene.SetModified(1);
    scene.RecordObjectChange(figure, 1, added);
    scene.NotifyObservers(nullptr, 4);
}
