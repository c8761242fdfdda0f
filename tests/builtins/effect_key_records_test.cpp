// The record of every registered effect key, written out field by field:
// what a key stores and reads back, how it copies, compares, blends halfway
// and takes each preset. Every key class of both registries has its row, so
// a key whose fields move, change type or lose their version gate fails
// here whatever produces its bodies.
#include "builtins/builtins.h"
#include "effects/core/effect_param.h"
#include "effects/core/effect_registry.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// How a cell is written: an int32 id that the key reads back as it finds
// it, an int32 id that the key checks against its own, an int32 value, a
// float value, or a colour (uint32) whose bytes blend apart from its alpha.
enum class ECell { StoredId, CheckedId, Int, Float, Colour };

constexpr double kKeep = std::numeric_limits<double>::quiet_NaN();

struct CCell {
    ECell type;
    double a;   // the value in record A
    double b;   // ... in record B
    double mid; // after blending a fresh key halfway from A to B
    // The value after SetPreset from record A: enter, leave, full (kKeep:
    // A's value stays).
    double enter = kKeep;
    double leave = kKeep;
    double full = kKeep;
    // Keys closer than this are equal; 0 compares exactly.
    double tolerance = 0;
    // The document version from which the key reads the cell (0: always).
    uint16_t since = 0;
};

struct CRow {
    EEffectKind kind;
    int id;
    std::vector<CCell> cells;
};

CCell Id(int id) {
    return {ECell::StoredId, double(id), double(id), double(id)};
}
CCell CheckedId(int id) {
    return {ECell::CheckedId, double(id), double(id), double(id)};
}
// A float that blends from 2 to 6 and takes the three presets.
CCell Preset(double enter, double leave, double full, double tolerance = 0) {
    return {ECell::Float, 2, 6, 4, enter, leave, full, tolerance};
}
CCell Plain(double a, double b, double tolerance = 0) {
    return {ECell::Float, a, b, (a + b) / 2, kKeep, kKeep, kKeep, tolerance};
}

constexpr EEffectKind kForm = EEffectKind::Form;
constexpr EEffectKind kImage = EEffectKind::Image;

// Shrink presets 100, 100, 0; grow presets 0, 0, 100.
CCell Shrink(double tolerance = 0) {
    return Preset(100, 100, 0, tolerance);
}
CCell Grow(double tolerance = 0) {
    return Preset(0, 0, 100, tolerance);
}

const std::vector<CRow>& Rows() {
    static const std::vector<CRow> rows = {
        {kForm, -1, {}},
        {kForm, 3008, {Grow()}},                                                  // BlockScale Form
        {kForm, 20, {Shrink()}},                                                  // Fly
        {kForm, 204, {Id(204), Shrink(0.0001)}},                                  // Twirl
        {kForm, 2, {Id(2), Grow(0.0001)}},                                        // Morpher
        {kForm, 3007, {Shrink()}},                                                // Circle Form
        {kForm, 3010, {Shrink()}},                                                // Rotate Circle
        {kForm, 1200, {Id(1200), Shrink(0.0001)}},                                // Sphere Wave
        {kForm, 1201, {Id(1201), Shrink(0.0001)}},                                // Scale Len
        {kForm, 3009, {Shrink()}},                                                // Librate Form
        {kForm, 36, {Preset(-80, 80, 0), Preset(-80, 80, 0)}},                    // Skew
        {kForm, 5, {Plain(12, 30), Plain(3, 9), Plain(1, 5), Preset(0, 20, 10)}}, // Flag
        {kForm, 3, {Plain(12, 30), Plain(3, 9), Plain(1, 5), Preset(0, 20, 10)}}, // Water wobble
        {kForm, 1000, {Id(1000), Shrink(0.0001)}},                                // Illusion
        {kForm,
         10,
         {Preset(180, 180, 0, 0.0001), Preset(180, 180, 0, 0.0001),
          Preset(180, 180, 0, 0.0001)}}, // Rotate 3D
        {kForm, 15, {Shrink(0.002)}},    // Page Curl
        {kForm,
         30,
         {Plain(10, 20, 0.0001), Plain(-4, 8, 0.0001), Plain(7, 1, 0.0001),
          Preset(100, 100, 0, 0.0001)}},   // Scroll With Rotate 3D
        {kForm, 200, {Id(200), Shrink()}}, // Twist
        {kForm, 203, {Id(203), Shrink()}}, // Explode
        {kForm,
         302,
         {Id(302), Preset(50, 50, 30, 0.002), Preset(45, 45, 45, 0.002), Preset(360, 360, 0, 0.002),
          Preset(0, 0, 0, 0.002)}}, // Cylinder
        {kForm,
         303,
         {Id(303), Preset(30, 30, 30, 0.002), Preset(0, 0, 0, 0.002), Preset(360, 360, 0, 0.002),
          Preset(0, 0, 0, 0.002)}},          // Sphere
        {kForm, 1001, {Id(1001), Grow()}},   // Tile
        {kForm, 10000, {Id(10000), Grow()}}, // Tile Transition
        {kForm, 35, {}},                     // Particle
        {kForm,
         10001,
         {Plain(1, 3),
          Plain(-2, 4),
          {ECell::Int, 3, 8, 5},
          Plain(6, 10),
          Plain(20, 40),
          Plain(0.5, 1.5),
          {ECell::Float, 2, 6, 4, 0, 0, 15, 0, 40}}},                       // Fire
        {kForm, 22, {Preset(0, 0, 0), Preset(0, 0, 0), Preset(0, 0, 100)}}, // Spray Light
        {kForm, 5000, {Preset(180, 180, 0)}},                               // Rotate Blur
        {kForm, 5001, {Preset(100, 100, 0)}},                               // Zoom Blur

        {kImage, -1, {}},
        // Light: the colour's alpha stays as the blended key had it (a fresh
        // key's 0xFF).
        {kImage,
         100,
         {{ECell::Colour, double(0x40102030u), double(0x80306050u), double(0xFF204040u)},
          Plain(100, 140),
          Plain(5, 15),
          Shrink()}},
        {kImage, 102, {CheckedId(102), Preset(60, 60, 0)}}, // Blur
        {kImage,
         103,
         {CheckedId(103), Preset(360, 360, 0), Preset(kKeep, kKeep, 0),
          Preset(kKeep, kKeep, 0)}},                                           // Color Change
        {kImage, 200, {CheckedId(200), Shrink()}},                             // Gray
        {kImage, 201, {CheckedId(201), Shrink()}},                             // Emboss
        {kImage, 202, {CheckedId(202), Plain(-20, 40), Preset(-100, 100, 0)}}, // Bright Contrast
        {kImage, 203, {CheckedId(203), Shrink()}},                             // Noise
        {kImage, 205, {CheckedId(205), Shrink()}},                             // Flare
        {kImage, 300, {CheckedId(300), Shrink()}},                             // Mosaic
        {kImage, 101, {Shrink()}},                   // Wipe: no id in its stream
        {kImage, 3000, {CheckedId(3000), Shrink()}}, // Crack
        {kImage, 3001, {CheckedId(3001), Shrink()}}, // Color Wipe
        {kImage, 3002, {CheckedId(3002), Shrink()}}, // Dissolve
        {kImage, 3003, {CheckedId(3003), Shrink()}}, // Ripple
    };
    return rows;
}

const CRow& FindRow(EEffectKind kind, int id) {
    for (const CRow& row : Rows()) {
        if (row.kind == kind && row.id == id)
            return row;
    }
    ADD_FAILURE() << "no row " << id;
    return Rows().front();
}

// A key of another class than the row's: Fly's, or Skew's for Fly.
const CRow& ForeignRow(const CRow& row) {
    return FindRow(kForm, row.kind == kForm && row.id == 20 ? 36 : 20);
}

// Keys that are their effect's own grid, whose stream is the grid's.
// Keys whose record is a list (a grid, lenses, path nodes, feature lines):
// their own tests cover them.
bool IsGridKey(EEffectKind kind, int id) {
    // Free form, Grid Form, Lens Form, Feature Form, PathForm
    return kind == kForm && (id == 0 || id == 1 || id == 4 || id == 1005 || id == 20000);
}

enum class EColumn { A, B, Mid, Enter, Leave, Full };

double ValueIn(const CCell& cell, EColumn column) {
    double v = cell.a;
    switch (column) {
    case EColumn::A:
        return cell.a;
    case EColumn::B:
        return cell.b;
    case EColumn::Mid:
        return cell.mid;
    case EColumn::Enter:
        v = cell.enter;
        break;
    case EColumn::Leave:
        v = cell.leave;
        break;
    case EColumn::Full:
        v = cell.full;
        break;
    }
    return std::isnan(v) ? cell.a : v;
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t w) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(w >> (8 * i)));
}

void PutCell(std::vector<uint8_t>& bytes, ECell type, double v) {
    if (type == ECell::Float) {
        const float f = float(v);
        uint32_t w;
        std::memcpy(&w, &f, 4);
        PutWord(bytes, w);
    } else if (type == ECell::Colour) {
        PutWord(bytes, uint32_t(v));
    } else {
        PutWord(bytes, uint32_t(int32_t(v)));
    }
}

// The record in the layout written out by the row: one little-endian
// 4-byte word a cell. Cells read from a later version than readVersion are
// left out.
std::vector<uint8_t> Record(const CRow& row, EColumn column,
                            uint16_t readVersion = kProgramDocumentVersion) {
    std::vector<uint8_t> bytes;
    for (const CCell& cell : row.cells) {
        if (cell.since <= readVersion)
            PutCell(bytes, cell.type, ValueIn(cell, column));
    }
    return bytes;
}

std::vector<uint8_t> Store(CEffectParam& key) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    key.Serialize(ar);
    return file.Bytes();
}

std::unique_ptr<CEffectParam> NewKey(const CRow& row) {
    std::unique_ptr<CEffectParam> key = CreateEffectParam(row.id, row.kind);
    EXPECT_NE(key, nullptr) << row.id;
    return key;
}

// Loads the bytes into the key; true when the archive stayed good and
// every byte was read.
bool LoadInto(CEffectParam& key, const std::vector<uint8_t>& bytes) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    key.Serialize(ar);
    return ar.IsOk() && ar.BytesLeft() == 0;
}

std::unique_ptr<CEffectParam> Loaded(const CRow& row, EColumn column) {
    std::unique_ptr<CEffectParam> key = NewKey(row);
    EXPECT_TRUE(LoadInto(*key, Record(row, column))) << row.id;
    return key;
}

std::string Name(const CRow& row) {
    return std::string(row.kind == kForm ? "form " : "image ") + std::to_string(row.id);
}

class EffectKeyRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterBuiltins(); }
};

TEST_F(EffectKeyRecords, EveryRegisteredKeyHasItsRow) {
    for (const EEffectKind kind : {kForm, kImage}) {
        for (const CEffectRegistry::CEntry& e : GetEffectRegistry(kind).List()) {
            if (IsGridKey(kind, e.id))
                continue;
            // Effects that share a key (the water effects share id 3's) are
            // covered by the row of the key's own id.
            const std::unique_ptr<CEffectParam> key = CreateEffectParam(e.id, kind);
            const int keyId = key ? key->GetId() : e.id;
            bool found = false;
            for (const CRow& row : Rows())
                found = found || (row.kind == kind && row.id == keyId);
            EXPECT_TRUE(found) << e.info->name << " (" << e.id << ") has no row";
        }
    }
}

TEST_F(EffectKeyRecords, StoreReadsBackInRecordOrder) {
    for (const CRow& row : Rows()) {
        SCOPED_TRACE(Name(row));
        for (const EColumn column : {EColumn::A, EColumn::B}) {
            std::unique_ptr<CEffectParam> key = Loaded(row, column);
            EXPECT_EQ(Store(*key), Record(row, column));
            EXPECT_EQ(key->GetId(), row.id);
        }
    }
}

TEST_F(EffectKeyRecords, FieldsOfLaterVersionsAreNotRead) {
    for (const CRow& row : Rows()) {
        for (const CCell& gated : row.cells) {
            if (gated.since == 0)
                continue;
            SCOPED_TRACE(Name(row));
            // The gated fields keep what B gave them; the others take A.
            std::unique_ptr<CEffectParam> key = Loaded(row, EColumn::B);
            {
                const CDocumentVersionScope older(uint16_t(gated.since - 1));
                EXPECT_TRUE(LoadInto(*key, Record(row, EColumn::A, gated.since - 1)));
            }
            std::vector<uint8_t> expected;
            for (const CCell& cell : row.cells)
                PutCell(expected, cell.type, cell.since ? cell.b : cell.a);
            EXPECT_EQ(Store(*key), expected);
        }
    }
}

TEST_F(EffectKeyRecords, AnotherIdInTheStreamFailsTheLoad) {
    for (const CRow& row : Rows()) {
        if (row.cells.empty() || row.cells.front().type != ECell::CheckedId)
            continue;
        SCOPED_TRACE(Name(row));
        CRow other = row;
        other.cells.front().a += 1;
        std::unique_ptr<CEffectParam> key = NewKey(row);
        EXPECT_FALSE(LoadInto(*key, Record(other, EColumn::A)));
    }
}

TEST_F(EffectKeyRecords, CopyTakesEveryFieldFromTheSameClassOnly) {
    for (const CRow& row : Rows()) {
        SCOPED_TRACE(Name(row));
        const std::unique_ptr<CEffectParam> a = Loaded(row, EColumn::A);
        const std::unique_ptr<CEffectParam> fresh = NewKey(row);
        const std::vector<uint8_t> defaults = Store(*fresh);
        std::unique_ptr<CEffectParam> copy = NewKey(row);
        copy->CopyFrom(*a);
        EXPECT_EQ(Store(*copy), Record(row, EColumn::A));
        // A key of another class changes nothing.
        std::unique_ptr<CEffectParam> untouched = NewKey(row);
        untouched->CopyFrom(*Loaded(ForeignRow(row), EColumn::A));
        EXPECT_EQ(Store(*untouched), defaults);
    }
}

// A's record with one cell moved by the step.
std::vector<uint8_t> Nudged(const CRow& row, size_t index, double step) {
    CRow moved = row;
    moved.cells[index].a += step;
    return Record(moved, EColumn::A);
}

TEST_F(EffectKeyRecords, CompareWithinEachFieldsTolerance) {
    for (const CRow& row : Rows()) {
        SCOPED_TRACE(Name(row));
        const std::unique_ptr<CEffectParam> a = Loaded(row, EColumn::A);
        EXPECT_TRUE(a->IsEqual(*Loaded(row, EColumn::A)));
        if (!row.cells.empty()) {
            EXPECT_FALSE(a->IsEqual(*Loaded(row, EColumn::B)));
        }
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const CCell& cell = row.cells[i];
            if (cell.type == ECell::StoredId || cell.type == ECell::CheckedId)
                continue;
            SCOPED_TRACE("cell " + std::to_string(i));
            // Exact cells differ by a few of the smallest steps a float of
            // A's size has (integers by 1); tolerant ones by twice their
            // tolerance.
            double apart = 1;
            if (cell.tolerance > 0)
                apart = 2 * cell.tolerance;
            else if (cell.type == ECell::Float)
                apart = std::max(std::fabs(cell.a), 1.0) / (1 << 20);
            std::unique_ptr<CEffectParam> far = NewKey(row);
            ASSERT_TRUE(LoadInto(*far, Nudged(row, i, apart)));
            EXPECT_FALSE(a->IsEqual(*far));
            if (cell.tolerance > 0) {
                std::unique_ptr<CEffectParam> near = NewKey(row);
                ASSERT_TRUE(LoadInto(*near, Nudged(row, i, cell.tolerance / 4)));
                EXPECT_TRUE(a->IsEqual(*near));
            }
        }
    }
}

TEST_F(EffectKeyRecords, HalfwayBlendOfEveryField) {
    for (const CRow& row : Rows()) {
        SCOPED_TRACE(Name(row));
        std::unique_ptr<CEffectParam> mid = NewKey(row);
        mid->Interpolate(*Loaded(row, EColumn::A), *Loaded(row, EColumn::B), 0.5f);
        EXPECT_EQ(Store(*mid), Record(row, EColumn::Mid));
        // Keys of another class blend nothing.
        std::unique_ptr<CEffectParam> untouched = NewKey(row);
        const std::vector<uint8_t> defaults = Store(*untouched);
        untouched->Interpolate(*Loaded(row, EColumn::A), *Loaded(ForeignRow(row), EColumn::A),
                               0.5f);
        EXPECT_EQ(Store(*untouched), defaults);
    }
}

TEST_F(EffectKeyRecords, PresetsSetTheirFieldsAndKeepTheRest) {
    const struct {
        int kind;
        EColumn column;
    } kinds[] = {{kPresetEnter, EColumn::Enter},
                 {kPresetLeave, EColumn::Leave},
                 {kPresetFull, EColumn::Full},
                 {7, EColumn::A}};
    for (const CRow& row : Rows()) {
        SCOPED_TRACE(Name(row));
        for (const auto& k : kinds) {
            std::unique_ptr<CEffectParam> key = Loaded(row, EColumn::A);
            key->SetPreset(k.kind);
            EXPECT_EQ(Store(*key), Record(row, k.column)) << "preset " << k.kind;
        }
    }
}

} // namespace
