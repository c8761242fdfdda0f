// "Tile" cuts the picture into blocks that turn into view one after
// another, each about its own axis; "Tile Transition" turns every block
// over by half a turn so that its back shows a second picture read from an
// image file.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/sfx/effect_3d.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/raster/argb_image.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr CDegreeKeyTraits kTileKey{kTileEffectId, EDegreePresets::Grow, 4.0f, 0.0f, true};
inline constexpr CDegreeKeyTraits kTileTransitionKey{kTileTransitionEffectId, EDegreePresets::Grow,
                                                     4.0f, 0.0f, true};
using CTileParam = CDegreeParam<kTileKey>;
using CTileTransitionParam = CDegreeParam<kTileTransitionKey>;

// How the blocks turn: about a vertical axis delayed by row or by column,
// about a horizontal axis delayed by row or by column, or (Tile alone)
// about the block's diagonal delayed by row and column.
enum ETileStyle : int32_t {
    kTileHorizonRows = 0,
    kTileHorizonColumns = 1,
    kTileVerticalRows = 2,
    kTileVerticalColumns = 3,
    kTileDiagonal = 4,
};

// The grid of blocks: cols x rows points, each cell with four vertices of
// its own, rows from the bottom.
class CTileMesh : public C3DEffectMesh {
public:
    using C3DEffectMesh::C3DEffectMesh;

    int cols = 8;
    int rows = 8;

    // Tile: hidden blocks add nothing; an unknown style hides them all.
    int BuildShape(int32_t style, float progress);
    // Tile Transition: every block kept, turned by up to half a turn; a
    // block turned past a quarter shows the second picture, its texture
    // mirrored so that it reads the right way round. Texture coordinates
    // stay in 0..1 (each picture maps them into its own range).
    int BuildTransition(int32_t style, float progress);

    // Per face: 0 the figure's picture, 1 the second picture.
    const std::vector<int>& FaceSides() const { return m_sides; }
    // Each face drawn with the texture of its side.
    void DrawTwoTextures(uint32_t colour, const unsigned textures[2],
                         const float ranges[2][4]) const;

private:
    struct CCell {
        CMeshVertex q[4]; // bottom-left, top-left, top-right, bottom-right
        float cx, cy, hx, hy;
    };
    CCell Cell(int i, int j) const;
    void AddCell(const CCell& cell, int side);
    void Finish();

    std::vector<int> m_sides;
};

template <CDegreeKeyTraits T> class CTileEffectBase : public C3DFormEffect<CDegreeParam<T>> {
public:
    int32_t style = kTileHorizonRows;
    int32_t horizontalBlocks = 1; // 1..10
    int32_t verticalBlocks = 3;

    int IsStayOnly() const override { return 0; }
    void Step() override { this->key.degree = StepDegree(this->key.degree); }

protected:
    CTileEffectBase() : C3DFormEffect<CDegreeParam<T>>(T.id) {}
    // The tiles draw textures of their own over the picture's rectangle.
    bool LaysOutOnCanvasRect() const override { return false; }
    // Blocks from a file are held to 1..64 a side.
    std::unique_ptr<CTileMesh> NewTileMesh() const;
    void SerializeLayout(CArchive& ar);
};

class CTileEffect : public CTileEffectBase<kTileKey> {
public:
    // Style, blocks across, blocks down, then the key (id and Degree).
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};

class CTileTransitionEffect : public CTileEffectBase<kTileTransitionKey> {
public:
    CTileTransitionEffect();
    ~CTileTransitionEffect() override;

    // Style, blocks across and down, the image path (read from document
    // version 37 on), then the key.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;
    void Render(int alpha, const CFrameRequest& drawing) override;

    // Stores the path and reads its picture (once: later renders reuse it).
    void SetImagePath(const std::string& path);
    const std::string& GetImagePath() const { return m_path; }
    // The picture read from the path, empty when there is none.
    const CArgbImage& GetTransitionPicture() const { return m_picture; }

private:
    void LoadTransitionImage();
    // The second texture: the picture scaled to the figure's raster.
    bool EnsureSecondTexture();

    std::string m_path;
    CArgbImage m_picture;
    bool m_tried = false; // a failed path is reported once
    std::unique_ptr<CGLTexture> m_texture;
    RECT m_textureRect{0, 0, 0, 0};
    bool m_textureForOutput = false;
};
