/*
 * Keeps a preset's emitters together with their settings and sprite textures, and moves them to
 * and from streams, preset files and the clipboard. The registry creates a set by id, SetParams
 * attaches the shared parameters and may load the preset file, and LoadTextures needs a current GL
 * context before texture names can be had. Incoming bytes are parsed into copies that replace the
 * live data only after the whole stream has been read, so a failed read leaves the set or emitter
 * as it was. Writing goes through the same Serialize routines that define the stream order.
 */
#include "effects/sfx/particle_set.h"

#include "effects/core/gl_display_lists.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "scene/clipboard.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// In registration order.
const CParticlePresetInfo kPresets[] = {
    {0, "simple burst", {"Blur_Star.gif"}},
    {1, "Heavy fire sparkles", {"Blur_Star.gif"}},
    {2, "super colorful", {"Blur_Star.gif"}},
    {10,
     "Fire work",
     {"basic blur gigger.gif", "Blur_Star.gif", "Blur_Star.gif", "blur spikey star.gif"}},
    {20,
     "Explosion",
     {"blurry_cloud.gif", "specks.gif", "cloud with specks.gif", "Spikey_Star.gif", "cresty.gif"}},
    {30, "simple white smokes", {"blurry_cloud.gif"}},
    {40, "shooting star", {"Spikey_Star.gif", "Spikey_Star.gif", "Spikey_Star.gif"}},
    {50, "shoot out", {"round wedge.gif"}},
    {60, "spinning", {"blur spikey star.gif"}},
    {70, "spinners", {"sinner.gif"}},
    {80, "photon", {"basic blur.gif", "basic blur.gif", "Spikey_Star.gif", "Spikey_Star.gif"}},
};

// A stream position-checked reader for the set and emitter records: reads
// into copies and hands them over only when the archive is still good.
bool ReadWhole(const uint8_t* data, size_t size, const std::function<void(CArchive&)>& read,
               std::string& error) {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    read(ar);
    // Tested once, after the callback has finished, so its targets may be partly filled when this
    // returns false. Callers have to pass copies.
    if (ar.IsBad()) {
        error = ar.Error();
        return false;
    }
    return true;
}

std::vector<uint8_t> WriteWith(const std::function<void(CArchive&)>& write) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    return file.Detach();
}

std::string UserPresetDir() {
    // Nothing is put between the two parts, so the data directory has to end in a separator.
    return GetDataDir() + "Texture/";
}

// A file of the program's read-only "Texture" folder.
std::string ProgramTextureFile(const std::string& file) {
    return FindProgramPath("Texture/" + file);
}

// Far more than the largest set stream: every emitter of the largest preset
// with every curve at its most points.
constexpr uint64_t kMaxPresetFileBytes = uint64_t(64) << 20;

bool FileExists(const std::string& path) {
    // The error_code overload reports failure without throwing; a path that cannot be examined
    // counts as absent, and so does a directory.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Stands in for a sprite picture the installation does not hold: a white
// dot whose alpha falls off smoothly to its rim.
std::vector<uint32_t> SoftDotPixels(int side) {
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    // For a side of 32 the centre is 15.5 and the radius 16. Pixel (15, 15) lies about 0.71 away,
    // so d is 0.044, a is 0.914 and the alpha 232; the corners lie beyond the radius and get 0.
    const float centre = float(side - 1) * 0.5f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(float(x) - centre, float(y) - centre) / (centre + 0.5f);
            const float a = d < 1 ? (1 - d) * (1 - d) : 0.0f;
            pixels[size_t(y * side + x)] = (uint32_t(a * 255.0f) << 24) | 0xFFFFFFu;
        }
    }
    return pixels;
}

} // namespace

CParticleSet::CParticleSet(int32_t presetId, std::string presetName,
                           const std::vector<std::string>& sprites)
    : m_presetId(presetId), m_presetName(std::move(presetName)) {
    // The number of sprites fixes the number of emitters. The stream stores no count, so this also
    // decides how many emitter records are read and written.
    emitters.resize(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        emitters[i].spriteFile = sprites[i];
        emitters[i].Reset();
        emitters[i].name = "Paticle " + std::to_string(i);
    }
}

// Defined here, where CGLTexture is a complete type, as unique_ptr needs when it deletes one.
CParticleSet::~CParticleSet() = default;

void CParticleSet::SetParams(CParticleParams* params, bool load) {
    CParticleParams* const previous = m_params;
    m_params = params;
    name = m_presetName;
    // The file is read only when parameters are attached to a set that had none, so swapping them
    // later does not overwrite edited emitters. m_params must already be set, because Read stores
    // the tint, shape and trailing value through it. A failed read leaves the constructor's
    // defaults.
    if (!previous && load)
        ReadPresetFile();
}

void CParticleSet::Serialize(CArchive& ar) {
    // Without attached parameters the three values still have to pass through the stream, or the
    // emitters behind them would be read from the wrong position.
    CParticleParams scratch;
    CParticleParams& params = m_params ? *m_params : scratch;
    if (ar.IsStoring()) {
        ar << kVersion << mixMode;
        params.Serialize(ar);
        for (CParticleEmitter& e : emitters)
            e.Serialize(ar);
    } else {
        ar >> version;
        // Older streams lack the mix mode, and the current one then stays.
        if (version >= kMixModeSince)
            ar >> mixMode;
        params.Serialize(ar);
        for (CParticleEmitter& e : emitters)
            e.Serialize(ar);
    }
    version = kVersion;
}

// Follows the loading branch of Serialize field by field, so a change to the stream has to be made
// in both.
bool CParticleSet::Read(const uint8_t* data, size_t size, std::string& error) {
    // Everything the stream reaches, in copies.
    int32_t mix = mixMode;
    CParticleParams params = m_params ? *m_params : CParticleParams();
    // Starting from the current emitters keeps their names and sprite files, which the stream does
    // not carry, and gives the right number of records to read.
    std::vector<CParticleEmitter> read = emitters;
    const bool ok = ReadWhole(
        data, size,
        [&](CArchive& ar) {
            int32_t v = 0;
            ar >> v;
            if (v >= kMixModeSince)
                ar >> mix;
            params.Serialize(ar);
            for (CParticleEmitter& e : read)
                e.Serialize(ar);
        },
        error);
    if (!ok)
        return false;
    mixMode = mix;
    // Only what the stream holds is copied back; the rectangle, path and transform stay as the
    // effect filled them.
    if (m_params) {
        m_params->trailing = params.trailing;
        m_params->tintColour = params.tintColour;
        m_params->shape = params.shape;
    }
    // References to single emitters taken before this line no longer hold, since the elements are
    // replaced.
    emitters = std::move(read);
    version = kVersion;
    return true;
}

std::vector<uint8_t> CParticleSet::Write() {
    // Serialize also loads and sets the version, so it is not const, and neither is this.
    return WriteWith([&](CArchive& ar) { Serialize(ar); });
}

std::string CParticleSet::GetPresetFilePath() const {
    return UserPresetDir() + m_presetName + ".dat";
}

bool CParticleSet::SavePresetFile() {
    std::error_code ec;
    // The error is ignored here because a missing folder makes the Open below fail, and that is
    // reported.
    fs::create_directories(UserPresetDir(), ec);
    CDiskFile file;
    if (!file.Open(GetPresetFilePath(), CDiskFile::Mode::AtomicWrite)) {
        ShowLastErrorMessage();
        return false;
    }
    const std::vector<uint8_t> bytes = Write();
    if (!file.Write(bytes.data(), bytes.size())) {
        file.Abandon();
        ShowLastErrorMessage();
        return false;
    }
    // Closing can fail too, so success is reported only after it.
    if (!file.Close()) {
        ShowLastErrorMessage();
        return false;
    }
    return true;
}

bool CParticleSet::ReadPresetFile(bool defaults) {
    // For the preset "spinners" this gives "spinners.dat", or "spinnersDefault.dat" when the
    // defaults are asked for.
    const std::string file = m_presetName + (defaults ? "Default.dat" : ".dat");
    std::vector<std::string> candidates;
    // The user's files only where the program may read them: the headless
    // renderer's frames depend on the project alone.
    if (AreUserDataFilesEnabled())
        candidates.push_back(UserPresetDir() + file);
    candidates.push_back(ProgramTextureFile(file));
    // The first file that exists decides. A user file that cannot be read is reported and ends the
    // search without falling back to the program's copy; when no file exists the result is false
    // without a message.
    for (const std::string& path : candidates) {
        if (!FileExists(path))
            continue;
        std::string error;
        const std::vector<uint8_t> bytes = [&] {
            CDiskFile disk;
            std::vector<uint8_t> all;
            if (!disk.Open(path, CDiskFile::Mode::Read))
                return all;
            // Checked before the buffer is sized, so an oversized file costs no memory.
            if (disk.GetLength() > kMaxPresetFileBytes) {
                error = std::to_string(disk.GetLength()) + " bytes, more than a set holds";
                return all;
            }
            all.resize(size_t(disk.GetLength()));
            // Shrinks the buffer to the bytes that arrived, so a short read does not pass its zero
            // filling off as data.
            all.resize(disk.Read(all.data(), all.size()));
            return all;
        }();
        if (error.empty() && Read(bytes.data(), bytes.size(), error))
            return true;
        ReportMessage("The particle preset file cannot be read.", ReportKind::Warning,
                      path + ": " + error);
        return false;
    }
    return false;
}

void CParticleSet::LoadTextures() {
    const uint64_t context = CurrentGLContextKey();
    // Textures belong to one context, so a new context key loads them again, as does a changed
    // number of emitters. Without a context the call does nothing and can be repeated later.
    if (context == 0 || (context == m_textureContext && m_textures.size() == emitters.size()))
        return;
    m_textureContext = context;
    m_textures.clear();
    for (const CParticleEmitter& e : emitters) {
        auto texture = std::make_unique<CGLTexture>();
        texture->SetPremultiplied(true);
        texture->SetMipmaps(1);
        const std::string path = ProgramTextureFile(e.spriteFile);
        // A missing or unreadable picture still yields a texture. One entry per emitter keeps the
        // indices aligned for GetTexture and lets the size test above recognise a finished load.
        if (!FileExists(path) || !texture->LoadFromFile(path, 1)) {
            constexpr int kSide = 32;
            const std::vector<uint32_t> dot = SoftDotPixels(kSide);
            texture->SetImage(dot.data(), 0, 0, kSide, kSide, 1);
        }
        m_textures.push_back(std::move(texture));
    }
}

const CGLTexture* CParticleSet::GetTexture(int emitter) const {
    if (emitter < 0 || size_t(emitter) >= m_textures.size())
        return nullptr;
    return m_textures[size_t(emitter)].get();
}

unsigned CParticleSet::GetTextureName(int emitter) const {
    const CGLTexture* texture = GetTexture(emitter);
    const int name = texture ? texture->GetTextureName() : 0;
    // Zero is OpenGL's name for no texture, so an index out of range, a set not yet loaded and a
    // name that is not positive all give 0.
    return name > 0 ? unsigned(name) : 0u;
}

void CParticlePresetRegistry::Register(const CParticlePresetInfo& info) {
    // (id / 16) mod 17 of a negative id stays inside the table.
    const int bucket = ((info.id / 16) % kBuckets + kBuckets) % kBuckets;
    // Ids 0, 1, 2 and 10 share bucket 0, and 80 goes to bucket 5. For -40 the quotient is -2,
    // which becomes 15. Equal ids meet in the same bucket, so looking through one chain is enough
    // to keep ids unique.
    std::vector<CParticlePresetInfo>& chain = m_buckets[bucket];
    const auto present =
        std::find_if(chain.begin(), chain.end(), [&](const auto& e) { return e.id == info.id; });
    if (present != chain.end()) {
        *present = info;
        return;
    }
    // New entries go to the front, so List gives the built-in ids as 10, 2, 1, 0, 30, 20, 40 and
    // so on. Inserting moves the chain's elements, so pointers from Find or List into it must not
    // be kept across a Register.
    chain.insert(chain.begin(), info);
}

const CParticlePresetInfo* CParticlePresetRegistry::Find(int32_t id) const {
    for (const auto& chain : m_buckets) {
        for (const CParticlePresetInfo& info : chain) {
            if (info.id == id)
                return &info;
        }
    }
    return nullptr;
}

std::vector<const CParticlePresetInfo*> CParticlePresetRegistry::List() const {
    std::vector<const CParticlePresetInfo*> list;
    for (const auto& chain : m_buckets) {
        for (const CParticlePresetInfo& info : chain)
            list.push_back(&info);
    }
    return list;
}

// Gives null for an unknown id. The set comes without parameters, so SetParams has to follow
// before a preset file is loaded.
std::unique_ptr<CParticleSet> CParticlePresetRegistry::Create(int32_t id) const {
    const CParticlePresetInfo* info = Find(id);
    if (!info)
        return nullptr;
    return std::make_unique<CParticleSet>(info->id, info->name, info->sprites);
}

CParticlePresetRegistry& GetParticlePresetRegistry() {
    // Built on the first call and shared from then on; a preset registered later through the
    // reference is seen by every caller.
    static CParticlePresetRegistry registry = [] {
        CParticlePresetRegistry built;
        for (const CParticlePresetInfo& preset : kPresets)
            built.Register(preset);
        return built;
    }();
    return registry;
}

bool ReadParticleEmitter(const uint8_t* data, size_t size, CParticleEmitter& emitter,
                         std::string& error) {
    // The copy brings along the name and sprite file, which the stream leaves out, so pasted
    // attributes do not rename the emitter or change its picture.
    CParticleEmitter read = emitter;
    if (!ReadWhole(
            data, size, [&](CArchive& ar) { read.Serialize(ar); }, error))
        return false;
    emitter = std::move(read);
    return true;
}

std::vector<uint8_t> WriteParticleEmitter(const CParticleEmitter& emitter) {
    // Serialize is not const, as it also loads, so a copy is written.
    CParticleEmitter copy = emitter;
    return WriteWith([&](CArchive& ar) { copy.Serialize(ar); });
}

bool CopyParticleAttributes(const CParticleEmitter& emitter, IClipboard& clipboard) {
    if (!clipboard.Open())
        return false;
    clipboard.SetData(kParticleClipboardFormat, WriteParticleEmitter(emitter));
    clipboard.Close();
    return true;
}

// False covers a clipboard that does not open, one without this format and unreadable data; only
// the last is reported. The emitter changes only on success, and a clipboard that was opened is
// closed in each case.
bool PasteParticleAttributes(CParticleEmitter& emitter, IClipboard& clipboard) {
    if (!clipboard.Open())
        return false;
    std::vector<uint8_t> bytes;
    bool pasted = false;
    if (clipboard.GetData(kParticleClipboardFormat, bytes)) {
        std::string error;
        pasted = ReadParticleEmitter(bytes.data(), bytes.size(), emitter, error);
        if (!pasted)
            ReportMessage("The particle attributes on the clipboard cannot be read.",
                          ReportKind::Warning,
                          kParticleClipboardFormat + std::string(": ") + error);
    }
    clipboard.Close();
    return pasted;
}

void FuzzParticleSet(const uint8_t* data, size_t size) {
    CParticleEmitter emitter;
    std::string error;
    if (ReadParticleEmitter(data, size, emitter, error))
        (void)WriteParticleEmitter(emitter);
    // Preset 1 has one emitter and preset 20 has five, so the same bytes are read as a short and
    // as a long set. Passing false to SetParams keeps preset files on disk out of the run.
    for (int32_t preset : {1, 20}) {
        std::unique_ptr<CParticleSet> set = GetParticlePresetRegistry().Create(preset);
        CParticleParams params;
        set->SetParams(&params, false);
        if (set->Read(data, size, error))
            (void)set->Write();
    }
}
