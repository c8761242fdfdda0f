// Particle sets: the eleven presets, the set stream and preset files, and
// one emitter's attributes through the "PATICLE_FMT" clipboard.
#include "effects/sfx/particle_set.h"
#include "foundation/io/archive.h"
#include "scene/clipboard.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using C = EParticleChannel;

// The set goes on using params after the call: tests change params later and find the change in
// what the set writes. The params must therefore outlive the set. With load false the saved preset
// file is not read, so the set starts from its defaults.
std::unique_ptr<CParticleSet> Preset(int32_t id, CParticleParams& params, bool load = true) {
    std::unique_ptr<CParticleSet> set = GetParticlePresetRegistry().Create(id);
    EXPECT_TRUE(set) << id;
    set->SetParams(&params, load);
    return set;
}

TEST(ParticleSet, PresetsListInTheirHashOrderWithTheirSprites) {
    std::vector<std::string> names;
    for (const CParticlePresetInfo* info : GetParticlePresetRegistry().List())
        names.push_back(info->name);
    // The order itself is under test. It is not alphabetical, so sorting the list would fail here.
    EXPECT_EQ(names, (std::vector<std::string>{"Fire work", "super colorful", "Heavy fire sparkles",
                                               "simple burst", "simple white smokes", "Explosion",
                                               "shooting star", "spinning", "shoot out", "spinners",
                                               "photon"}));
    CParticleParams params;
    const auto fireWork = Preset(10, params);
    ASSERT_EQ(fireWork->emitters.size(), 4u);
    EXPECT_EQ(fireWork->name, "Fire work");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fireWork->emitters[i].name, "Paticle " + std::to_string(i));
    EXPECT_EQ(fireWork->emitters[3].spriteFile, "blur spikey star.gif");
    // An id without a preset gives null rather than some default set.
    EXPECT_EQ(GetParticlePresetRegistry().Create(11), nullptr);
}

TEST(ParticleSet, StreamRoundTripsByteForByteAndOldVersionsKeepTheMixMode) {
    CParticleParams params;
    auto set = Preset(20, params, false);
    // The edits cover both levels of the stream: mix mode, tint and shape belong to the whole set,
    // the others to single emitters. They sit in different emitters, so a reader that loses its
    // place is likely to show.
    set->mixMode = kParticleMixModulate;
    params.tintColour = 0xFF102030;
    params.shape = kEmitEllipse;
    set->emitters[2].single = 1;
    set->emitters[4].Channel(C::Size).curve.SetPoints({{0, 3}, {60, 9}});
    set->emitters[1].gradient.stopCount = 2;
    const std::vector<uint8_t> bytes = set->Write();

    CParticleParams readParams;
    auto read = Preset(20, readParams, false);
    std::string error;
    ASSERT_TRUE(read->Read(bytes.data(), bytes.size(), error)) << error;
    // Writing the set again compares everything the stream carries, without naming each field.
    EXPECT_EQ(read->Write(), bytes);
    EXPECT_EQ(readParams.shape, kEmitEllipse);
    EXPECT_EQ(read->mixMode, kParticleMixModulate);

    // Version 2: no mix mode; the set keeps its own.
    std::vector<uint8_t> old = bytes;
    old[0] = 2;
    // Bytes 4 to 7 hold the mix mode, right after the version. Cutting them out and setting the
    // version to 2 gives an older stream from the same data.
    old.erase(old.begin() + 4, old.begin() + 8);
    // The first read left Modulate here. Another mode is set so that the check can tell a kept
    // value from one left over or read by mistake.
    read->mixMode = kParticleMixAdd;
    ASSERT_TRUE(read->Read(old.data(), old.size(), error)) << error;
    EXPECT_EQ(read->mixMode, kParticleMixAdd);
    // This flag lies behind the missing field, so it is only right if the reader did not skip four
    // bytes too many.
    EXPECT_EQ(read->emitters[2].single, 1);
}

TEST(ParticleSet, ADamagedStreamChangesNothing) {
    CParticleParams params;
    auto set = Preset(10, params, false);
    const std::vector<uint8_t> good = set->Write();
    // The set now differs from the good stream in an emitter and in the params. A read that stored
    // values before it failed would put the old ones back and show in the bytes.
    set->emitters[0].Channel(C::Number).curve.SetPoints({{0, 77}});
    params.shape = kEmitLine;
    const std::vector<uint8_t> before = set->Write();
    std::string error;
    // The cuts give an empty stream, one broken off near its start, one cut in half and one that
    // lacks only its last byte. The last is the hardest: nearly everything has been read when the
    // failure appears.
    for (size_t cut : {size_t(0), size_t(10), good.size() / 2, good.size() - 1}) {
        EXPECT_FALSE(set->Read(good.data(), cut, error)) << cut;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(set->Write(), before) << cut;
    }
}

TEST(ParticleSet, PresetFilesAreWrittenOnlyWhenSavedAndReadBack) {
    CTempHome home;
    CParticleParams params;
    std::string path;
    {
        auto set = Preset(30, params);
        EXPECT_EQ(set->emitters[0].ValueAt(C::Number, 0), 10.0f) << "no file: defaults";
        set->emitters[0].Channel(C::Number).curve.SetPoints({{0, 42}});
        // The path is kept beyond the block, whose end destroys the set with its unsaved edit.
        path = set->GetPresetFilePath();
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "discarding a set writes nothing";
    {
        auto set = Preset(30, params);
        set->emitters[0].Channel(C::Number).curve.SetPoints({{0, 42}});
        params.tintColour = 0xFFABCDEF;
        ASSERT_TRUE(set->SavePresetFile());
        // The file holds the bytes of Write and nothing around them.
        EXPECT_EQ(ReadFileBytes(path), set->Write());
    }
    // With fresh params, the tint checked below can only have come from the file.
    CParticleParams again;
    auto set = Preset(30, again);
    EXPECT_EQ(set->emitters[0].ValueAt(C::Number, 0), 42.0f);
    EXPECT_EQ(again.tintColour, 0xFFABCDEFu);
    // A set bound a second time does not read its file again.
    set->emitters[0].Channel(C::Number).curve.SetPoints({{0, 5}});
    // The file still says 42 and loading is asked for, but the 5 stays: binding again must not
    // throw away unsaved edits.
    set->SetParams(&again, true);
    EXPECT_EQ(set->emitters[0].ValueAt(C::Number, 0), 5.0f);
}

// A preset file far larger than any set (here a sparse one of a terabyte)
// is reported and leaves the set as it was, without reading it into memory.
TEST(ParticleSet, AnOversizedPresetFileIsReportedAndChangesNothing) {
    CTempHome home;
    CCapturingReportSink reports;
    CParticleParams params;
    auto set = Preset(30, params, false);
    set->emitters[0].Channel(C::Number).curve.SetPoints({{0, 42}});
    const std::vector<uint8_t> before = set->Write();
    const std::string path = set->GetPresetFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The file starts with a valid stream, so its size is what sets it apart from a good one.
    WriteFileBytes(path, before);
    std::error_code ec;
    std::filesystem::resize_file(path, uint64_t(1) << 40, ec);
    // Some file systems refuse a file of 2^40 bytes; that says nothing about the reader, so the
    // test is skipped.
    if (ec)
        GTEST_SKIP() << "no sparse file of a terabyte here: " << ec.message();
    // Starts as true so that an exception, which would leave it unassigned, also fails the check
    // for false.
    bool read = true;
    EXPECT_NO_THROW(read = set->ReadPresetFile());
    EXPECT_FALSE(read);
    EXPECT_EQ(set->Write(), before);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].detail.find(path), std::string::npos);
}

// The two emitters come from different presets and have different names, so a paste that carried
// the name along would show.
TEST(ParticleSet, ClipboardCarriesOneEmitterAndKeepsTheTargetsNameAndSprite) {
    CParticleParams params;
    auto from = Preset(40, params, false);
    auto to = Preset(50, params, false);
    from->emitters[1].Channel(C::Velocity).curve.SetPoints({{0, 12}, {100, 80}});
    from->emitters[1].single = 1;
    CMemoryClipboard clipboard;
    ASSERT_TRUE(CopyParticleAttributes(from->emitters[1], clipboard));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(clipboard.GetData(kParticleClipboardFormat, bytes));
    EXPECT_EQ(bytes, WriteParticleEmitter(from->emitters[1]));

    ASSERT_TRUE(PasteParticleAttributes(to->emitters[0], clipboard));
    // The records are equal although the target keeps its own name, so the name is not part of the
    // record.
    EXPECT_EQ(WriteParticleEmitter(to->emitters[0]), bytes);
    EXPECT_EQ(to->emitters[0].name, "Paticle 0");
    EXPECT_EQ(to->emitters[0].spriteFile, "round wedge.gif");

    // A damaged record and a busy clipboard change nothing.
    CCapturingReportSink reports;
    // The record lacks its last three bytes, so a paste that stored values while reading would
    // already have changed most of the emitter.
    clipboard.SetData(kParticleClipboardFormat,
                      std::vector<uint8_t>(bytes.begin(), bytes.end() - 3));
    auto untouched = Preset(50, params, false);
    const std::vector<uint8_t> before = WriteParticleEmitter(untouched->emitters[0]);
    EXPECT_FALSE(PasteParticleAttributes(untouched->emitters[0], clipboard));
    EXPECT_EQ(WriteParticleEmitter(untouched->emitters[0]), before);
    // Counted before the clipboard is made busy, so the one report belongs to the damaged record.
    EXPECT_EQ(reports.entries.size(), 1u);
    clipboard.busy = true;
    EXPECT_FALSE(CopyParticleAttributes(from->emitters[0], clipboard));
    EXPECT_FALSE(PasteParticleAttributes(untouched->emitters[0], clipboard));
}

// The fuzz corpus (tests/fuzz/particle_set/): "-set1", "-set20" inputs are
// set streams of presets 1 and 20, "-emitter" ones clipboard records. Good
// ones read whole and write back byte for byte; broken ones fail.
TEST(ParticleSet, FuzzCorpusReadsAsItShould) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("particle_set", [](const CCorpusFile& file, std::string& error) {
            // Runs the fuzz entry point on the same bytes first, so each corpus file also passes
            // through it in the ordinary tests.
            FuzzParticleSet(file.bytes.data(), file.bytes.size());
            bool ok = false;
            std::vector<uint8_t> written;
            if (file.name.find("-emitter") != std::string::npos) {
                CParticleEmitter emitter;
                ok = ReadParticleEmitter(file.bytes.data(), file.bytes.size(), emitter, error);
                written = WriteParticleEmitter(emitter);
            } else {
                // A name without "-set20" counts as preset 1, so a file for another preset needs a
                // case of its own here.
                const int32_t preset = file.name.find("-set20") != std::string::npos ? 20 : 1;
                CParticleParams params;
                auto set = Preset(preset, params, false);
                ok = set->Read(file.bytes.data(), file.bytes.size(), error);
                written = set->Write();
            }
            // Only good files must come back unchanged; after a failed read, written holds
            // whatever the target contained.
            if (file.IsGood()) {
                EXPECT_EQ(written, file.bytes) << file.name;
            }
            return ok;
        });
    // The lower limits make the test fail when the corpus is empty or not found, where a loop over
    // no files would pass.
    EXPECT_GE(counts.good, 3);
    EXPECT_GE(counts.broken, 3);
}

} // namespace
