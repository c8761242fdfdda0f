// Named procedural textures laid over a fill: the texture object interface,
// the registry that makes texture objects by name, and the reference a fill
// style holds.
//
// The registry is filled by explicit registration at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CArgbImage;

// How an image a texture is laid over lies over the canvas-size picture it
// stands for: scale image pixels per canvas unit, the image position of the
// canvas-size picture's top-left pixel, and that picture's size (0: the
// image's own). The default is the canvas-size picture itself.
struct CTextureLayout {
    float scale = 1.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int32_t width = 0;
    int32_t height = 0;

    // The canvas-size picture's column or row under an image column or row.
    float CanvasX(int x) const { return (float(x) - originX) / scale; }
    float CanvasY(int y) const { return (float(y) - originY) / scale; }
};

class CTextureEffect {
public:
    virtual ~CTextureEffect() = default;
    // Reads or writes the parameters: 4-byte fields in the texture's fixed
    // order, no header, no version.
    virtual void Serialize(CArchive& ar) = 0;
    // Copies every parameter of a texture of the same kind.
    virtual void CopyFrom(const CTextureEffect& other) = 0;
    // True for a texture of the same kind with equal parameters.
    virtual bool IsEqual(const CTextureEffect& other) const = 0;
    // Changes the colour bytes in place, never the alpha or the size. The
    // texture is laid on the canvas-size picture the layout places over the
    // image: a picture rasterised for a larger output shows the canvas
    // picture's grain enlarged, not a finer one.
    void Apply(CArgbImage& image, const CTextureLayout& layout = {}) const;

protected:
    // Apply with a layout whose scale is above 0 and whose origin is finite.
    virtual void ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const = 0;
};

// The texture kinds in the order the texture combo boxes list them; the
// registry holds "NoEffect" first from its construction.
class CTextureRegistry {
public:
    using Factory = std::unique_ptr<CTextureEffect> (*)();

    CTextureRegistry();

    // Appends an entry; the first entry of a name wins every look-up.
    void Register(const std::string& name, Factory factory);
    // A new texture with its default parameters. A texture kind of the
    // program whose class is not registered keeps its stored parameters
    // as they are; null for a name that is no texture kind.
    std::unique_ptr<CTextureEffect> Create(const std::string& name) const;

    int Count() const { return int(m_entries.size()); }
    // The first entry of the name (exact, case-sensitive), or -1.
    int IndexOf(const std::string& name) const;
    // The entry at a combo box position; null and "" outside 0 .. Count() - 1.
    std::unique_ptr<CTextureEffect> CreateAt(int index) const;
    std::string GetName(int index) const;

private:
    struct CEntry {
        std::string name;
        Factory factory;
    };
    std::vector<CEntry> m_entries;
};

// The process-wide registry, made on first use.
CTextureRegistry& GetTextureRegistry();

class CTextureRef {
public:
    // The name of "no texture", which stores no parameters.
    static constexpr const char* kNoTexture = "NoEffect";

    std::string name = kNoTexture;
    std::unique_ptr<CTextureEffect> texture; // made by name; null when unregistered

    CTextureRef();
    CTextureRef(const CTextureRef&) = delete;
    // Takes the other's name, makes a new texture object by it and copies
    // the other's parameters into it.
    CTextureRef& operator=(const CTextureRef& other);

    // Same name and equal texture parameters.
    bool IsEqual(const CTextureRef& other) const;
    // The name, then the texture's own parameters. Loading makes the
    // texture again by the name read; a name that is no texture kind fails
    // the archive, because the length of its parameters is unknown.
    void Serialize(CArchive& ar);
};
