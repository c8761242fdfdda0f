// Particle sets: the emitters one Particle effect runs, one per sprite
// picture, built from one of the eleven presets. A preset's numbers live in
// its preset file; the set reads the file when the preset is chosen and
// writes it only when asked to (SavePresetFile), never on its own. One
// emitter's attributes travel through the clipboard as "PATICLE_FMT".
//
// The set stream (preset files and the Particle effect's own stream):
//   int32 version (3); int32 mix mode when the version is above 2; the
//   emission parameters (CParticleParams::Serialize); every emitter's
//   stream in order. The emitter count is not stored: it is the preset's.
// Bytes from files and the clipboard come from outside: a stream that does
// not read whole changes nothing.
#pragma once

#include "effects/sfx/particle_emitter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGLTexture;
class IClipboard;

inline constexpr const char* kParticleClipboardFormat = "PATICLE_FMT";

enum EParticleMix : int32_t {
    kParticleMixAdd = 0,      // additive
    kParticleMixModulate = 1, // ordinary alpha blending
};

class CParticleSet {
public:
    static constexpr int32_t kVersion = 3;
    // The version from which the stream holds the mix mode.
    static constexpr int32_t kMixModeSince = 3;

    // One emitter per sprite, named "Paticle %d" by its index.
    CParticleSet(int32_t presetId, std::string presetName, const std::vector<std::string>& sprites);
    ~CParticleSet();
    CParticleSet(const CParticleSet&) = delete;
    CParticleSet& operator=(const CParticleSet&) = delete;

    // Binds the owning effect's parameters and takes the preset's name; the
    // first binding with load reads the preset file when there is one.
    void SetParams(CParticleParams* params, bool load);
    // The stream above. Loading into a set without parameters reads the
    // parameters record past.
    void Serialize(CArchive& ar);
    // Reads a whole set stream; false with the reason, the set unchanged,
    // when the bytes do not read whole.
    bool Read(const uint8_t* data, size_t size, std::string& error);
    std::vector<uint8_t> Write();

    // The preset file this set writes (the user's Texture folder) and the
    // ones it reads, the user's first, then the program's.
    std::string GetPresetFilePath() const;
    // Writes the preset file; false after the message when it cannot.
    bool SavePresetFile();
    // Reads the preset file, or "<name>Default.dat" with defaults; false
    // when there is none or it does not read whole (reported).
    bool ReadPresetFile(bool defaults = false);
    bool ReadDefaults() { return ReadPresetFile(true); }

    // Loads the sprites into textures in the current GL context, again
    // after the context changed. A sprite file that is missing draws as a
    // soft round dot.
    void LoadTextures();
    // The texture of an emitter's sprite, 0 (null) before LoadTextures.
    unsigned GetTextureName(int emitter) const;
    const CGLTexture* GetTexture(int emitter) const;

    int32_t GetPresetId() const { return m_presetId; }
    const std::string& GetPresetName() const { return m_presetName; }

    int32_t mixMode = kParticleMixAdd;
    std::string name;
    int32_t currentEmitter = 0;
    int32_t version = kVersion;
    std::vector<CParticleEmitter> emitters;

private:
    CParticleParams* m_params = nullptr;
    int32_t m_presetId;
    std::string m_presetName;
    std::vector<std::unique_ptr<CGLTexture>> m_textures;
    uint64_t m_textureContext = 0;
};

// One preset: its id, display name and sprite pictures.
struct CParticlePresetInfo {
    int32_t id;
    std::string name;
    std::vector<std::string> sprites;
};

// The presets by id. Ids hash into 17 buckets by (id / 16) mod 17, a new
// entry goes to the front of its bucket, and the listing runs bucket by
// bucket from the front: the order of the library tree.
class CParticlePresetRegistry {
public:
    static constexpr int kBuckets = 17;

    // An id already present gets the new record.
    void Register(const CParticlePresetInfo& info);
    const CParticlePresetInfo* Find(int32_t id) const;
    std::vector<const CParticlePresetInfo*> List() const;
    // A new set of the preset, null for an unknown id.
    std::unique_ptr<CParticleSet> Create(int32_t id) const;

private:
    std::vector<CParticlePresetInfo> m_buckets[kBuckets];
};

// Holds the eleven built-in presets from its first use.
CParticlePresetRegistry& GetParticlePresetRegistry();
constexpr int32_t kDefaultParticlePreset = 1; // "Heavy fire sparkles"

// The clipboard exchange of one emitter under "PATICLE_FMT". Copy does not
// empty the clipboard first. Paste reads the record whole into the emitter,
// keeping its name and sprite, or changes nothing; false when the clipboard
// cannot be opened, holds no such record or the record is damaged.
bool CopyParticleAttributes(const CParticleEmitter& emitter, IClipboard& clipboard);
bool PasteParticleAttributes(CParticleEmitter& emitter, IClipboard& clipboard);
// Reads one emitter's record whole; false with the reason otherwise.
bool ReadParticleEmitter(const uint8_t* data, size_t size, CParticleEmitter& emitter,
                         std::string& error);
std::vector<uint8_t> WriteParticleEmitter(const CParticleEmitter& emitter);

// The fuzz entry of both readers: the bytes as an emitter record and as the
// set stream of a one-emitter and a five-emitter preset; what reads whole
// is written again. Never crashes, whatever the bytes.
void FuzzParticleSet(const uint8_t* data, size_t size);
