// Replays the project reader's fuzz corpus (tests/fuzz/project/) through its
// fuzz entry, so the sanitizer build runs the reader over valid, damaged
// and hand-broken files. Good files must read; hand-broken ones, each made
// to break one check, must fail with a reason. Every good file is also cut
// at every length and has an int32 of awkward value laid at every offset
// (under AddressSanitizer the sample with a one-letter title stands for
// them there).
#include "builtins/builtins.h"
#include "builtins/project_fuzz.h"
#include "figures/kinds/text_object.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "sanitizers.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// The sample project with a one-letter title: every record the corpus's
// good file holds (the three figures, their faces, edge and shadows, the
// key tracks and the motion path) in a fraction of its bytes.
std::vector<uint8_t> CompactSample() {
    RegisterBuiltins();
    CSceneManager scene(SceneSettingsFiles::Ignore);
    BuildSampleProject(scene);
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        if (auto* text = dynamic_cast<CTextObject*>(scene.GetObjectAt(i))) {
            CTextAttrib attrib;
            text->GetTextAttrib(attrib);
            attrib.text = "Q";
            text->SetTextAttrib(attrib);
        }
    }
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    std::string error;
    EXPECT_TRUE(scene.SerializeProject(ar, error)) << error;
    return file.Detach();
}

} // namespace

TEST(ProjectFuzzCorpus, ReplaysEveryFile) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("project", [](const CCorpusFile& file, std::string& error) {
            FuzzProjectFile(file.bytes.data(), file.bytes.size());
            return ReadProjectBytes(file.bytes.data(), file.bytes.size(), error);
        });
    EXPECT_GE(counts.files, 8);
    EXPECT_GE(counts.good, 1);
}

TEST(ProjectFuzzCorpus, EveryTruncationOfAGoodFileFailsCleanly) {
    for (const CCorpusFile& file : ReadFuzzCorpus("project", "good-")) {
        ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
            std::string error;
            EXPECT_FALSE(ReadProjectBytes(cut.data(), cut.size(), error))
                << file.name << " at " << size;
            EXPECT_FALSE(error.empty()) << file.name << " at " << size;
        });
    }
}

// Under AddressSanitizer, where a load costs ten times as much, the values
// are laid over the compact sample alone; the other builds take the
// corpus's good files too.
TEST(ProjectFuzzCorpus, AwkwardCountsAnywhereDoNotBreakTheReader) {
    std::vector<std::vector<uint8_t>> projects{CompactSample()};
    std::string error;
    ASSERT_TRUE(ReadProjectBytes(projects[0].data(), projects[0].size(), error)) << error;
    if (!QUORVANE_ADDRESS_SANITIZER) {
        for (CCorpusFile& file : ReadFuzzCorpus("project", "good-"))
            projects.push_back(std::move(file.bytes));
    }
    for (const std::vector<uint8_t>& bytes : projects) {
        ForEachInt32Laid(bytes, {-1, 0x7fffffff, 0x00010000}, [](const std::vector<uint8_t>& laid) {
            FuzzProjectFile(laid.data(), laid.size());
        });
    }
}

TEST(ProjectFuzzCorpus, TheRenderEntryDrawsFrameZeroOfEveryGoodFile) {
    for (const CCorpusFile& file : ReadFuzzCorpus("project")) {
        std::string error;
        const bool rendered = RenderProjectBytes(file.bytes.data(), file.bytes.size(), error);
        if (file.IsGood()) {
            EXPECT_TRUE(rendered) << file.name << ": " << error;
        }
        if (file.IsHandBroken()) {
            EXPECT_FALSE(rendered) << file.name;
        }
    }
    // The entry switches the settings blocks off only while it renders.
    EXPECT_TRUE(AreUserDataFilesEnabled());
}
