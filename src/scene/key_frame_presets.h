// The predefined key-frame effects: 44 ready-made ways for a figure to come
// onto the canvas (in effects) or leave it (out effects), each writing two
// keys into the figure's position, scale, angle or opacity track. The list
// is fixed and built on first use; every name is there twice, first as an
// in effect (even id), then as an out effect (odd id).
#pragma once

#include "foundation/geometry/geometry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CGraph;
class CSceneManager;
class CFloatKeyTrack;
class CPointKeyTrack;

enum class EPresetKind { In = 0, Out = 1 };

// What a preset needs of the project besides the figure.
struct CPresetStage {
    POINT canvas{0, 0}; // the canvas size in pixels
};

class CKeyFramePreset {
public:
    CKeyFramePreset(EPresetKind kind, std::string name) : m_kind(kind), m_name(std::move(name)) {}
    virtual ~CKeyFramePreset() = default;

    // Writes the keys: the first value at start, the second at end.
    virtual void Apply(CGraph& figure, int start, int end, const CPresetStage& stage) const = 0;

    int GetId() const { return m_id; }
    EPresetKind GetKind() const { return m_kind; }
    std::string GetName() const { return m_name; }

private:
    friend class CKeyFramePresetMap;
    int m_id = -1;
    EPresetKind m_kind;
    std::string m_name;
};

// Position, scale and angle keys chosen by the name; a name that no motion
// has ("No Effect") writes nothing.
class CMotionKeyFramePreset final : public CKeyFramePreset {
public:
    using CKeyFramePreset::CKeyFramePreset;
    void Apply(CGraph& figure, int start, int end, const CPresetStage& stage) const override;
};

// Opacity keys, for the name "Fade" only.
class CFadeKeyFramePreset final : public CKeyFramePreset {
public:
    using CKeyFramePreset::CKeyFramePreset;
    void Apply(CGraph& figure, int start, int end, const CPresetStage& stage) const override;
};

// One item of a preset list as a combo box shows it.
struct CPresetChoice {
    int id;
    std::string name;
};

class CKeyFramePresetMap {
public:
    // Gives the preset the next id (from 0, in the order of adding).
    void Add(std::unique_ptr<CKeyFramePreset> preset);
    // Null when no preset has the id.
    const CKeyFramePreset* Find(int id) const;
    // Applies the preset of the id; false, with nothing written, when no
    // preset has it (-1, an empty choice, included).
    bool Apply(int id, CGraph& figure, int start, int end, const CPresetStage& stage) const;
    // The presets of a kind, highest id first ("No Effect" last): the items
    // of the setup dialog's combo boxes, whose item index is the position
    // here.
    std::vector<CPresetChoice> Choices(EPresetKind kind) const;
    int Count() const { return int(m_presets.size()); }

private:
    std::map<int, std::unique_ptr<CKeyFramePreset>> m_presets;
    int m_nextId = 0;
};

// The program's one list, built on the first call and never changed.
const CKeyFramePresetMap& GetKeyFramePresetMap();
// Builds the 44 presets into map in their fixed order.
void BuildKeyFramePresets(CKeyFramePresetMap& map);

// The key writers of the presets: a key at frame holding the value, whose
// control points move with the value; a key already at that frame is
// replaced.
void AddPointKey(CPointKeyTrack& track, float x, float y, int frame);
void AddFloatKey(CFloatKeyTrack& track, float value, int frame);

// The setup dialog's choices: the spans in frames and the two presets.
struct CKeyFramePresetSetup {
    int inSpan = 6;
    int staySpan = 6;
    int outSpan = 6;
    int inPreset = 2;  // "Fade", in
    int outPreset = 3; // "Fade", out
};

// Applies the setup to the figure from the start frame as one undo step:
// the in preset over [start, start + in], nothing of its own over the stay,
// the out preset over the out span; the figure's life and the project are
// grown to hold start + in + stay + out + 1 frames; observers get hint 4.
void ApplyKeyFramePresets(CSceneManager& scene, CGraph& figure, int start,
                          const CKeyFramePresetSetup& setup);
