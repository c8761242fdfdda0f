// libFuzzer entry around the settings blocks: the bytes as a data file (an
// int32 length, then the block), whose block is read as the project and
// system settings, the old setup of every document version, the project
// settings' archive form, and a folder list ("IAMGE_PATH").
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/string_array.h"
#include "scene/settings_records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The block of a data file, as LoadDataFile takes it; false when damaged.
bool DataFileBlock(const uint8_t* data, size_t size, std::vector<uint8_t>& block) {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    int32_t length = 0;
    ar >> length;
    if (!ar.CheckCount(length, 1, "settings block"))
        return false;
    block.resize(size_t(length));
    return ar.Read(block.data(), block.size());
}

template <class Block> void ReadFixedBlock(const std::vector<uint8_t>& block) {
    Block settings{};
    if (!block.empty())
        std::memcpy(settings.words.data(), block.data(), std::min(block.size(), Block::kBytes));
    if constexpr (std::is_same_v<Block, CProjectSettings>) {
        std::string why;
        CheckProjectSettings(settings, why);
    }
}

void ReadArchiveForms(const std::vector<uint8_t>& block, uint16_t version) {
    const CDocumentVersionScope scope(version);
    {
        CMemFile file(block.data(), block.size());
        CArchive ar(&file, CArchive::load);
        CProjectSettings settings;
        ProjectSettingsDefaults(settings);
        SerializeProjectSettings(ar, settings);
    }
    {
        CMemFile file(block.data(), block.size());
        CArchive ar(&file, CArchive::load);
        COldSetup setup;
        OldSetupDefaults(setup);
        ReadOldSetup(ar, setup);
        CProjectSettings settings;
        ApplyOldSetup(setup, settings);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block;
    if (!DataFileBlock(data, size, block))
        return 0;
    ReadFixedBlock<CProjectSettings>(block);
    ReadFixedBlock<CSystemSettings>(block);
    // The first byte of the block picks the document version of the
    // archive forms.
    ReadArchiveForms(block, block.empty() ? 0 : uint16_t(block[0] % 70));
    CMemFile file(block.data(), block.size());
    CArchive ar(&file, CArchive::load);
    CStringArray folders;
    folders.Serialize(ar);
    return 0;
}
