/*
 * Keeps the recording settings and moves them between fields, a fixed byte layout and a file. The
 * setters recompute the average byte rate at once, while block align is refreshed only in
 * GetFormat, so a format for capture has to come from there. Serialize and Parse mirror each other
 * field by field, and Save and Load wrap them with file access. GetRecordSetup builds the one
 * shared record, which SaveRecordSetup writes back.
 */
#include "media/record_setup.h"

#include "foundation/io/data_files.h"
#include "media/byte_order_p.h"
#include "media/input_file_p.h"
#include "media/mp3_encoder.h"
#include "media/temp_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

void CRecordSetup::UpdateAverage() {
    // The product is widened to 64 bits so that it cannot overflow before the division: 16 bits x
    // 2 channels x 44100 / 8 gives 176400.
    avgBytesPerSec = uint32_t(uint64_t(bitsPerSample) * channels * samplesPerSec / 8);
}

CWaveFormat CRecordSetup::GetFormat() {
    // Refreshes the stored fields as well as the returned copy, because Parse takes both derived
    // values from the file unchecked. 176400 / 44100 gives a block align of 4; a rate of 0 gives 0
    // instead of dividing by zero.
    UpdateAverage();
    blockAlign = samplesPerSec ? uint16_t(avgBytesPerSec / samplesPerSec) : 0;
    CWaveFormat format;
    format.formatTag = formatTag;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.avgBytesPerSec = avgBytesPerSec;
    format.blockAlign = blockAlign;
    format.bitsPerSample = bitsPerSample;
    return format;
}

void CRecordSetup::SetChannelsIndex(int index) {
    channels = uint16_t(index + 1);
    UpdateAverage();
}

void CRecordSetup::SetBitsIndex(int index) {
    bitsPerSample = index == 1 ? 16 : 8;
    UpdateAverage();
}

int CRecordSetup::GetSampleRateIndex() const {
    const auto at = std::find(kSampleRates.begin(), kSampleRates.end(), samplesPerSec);
    return at == kSampleRates.end() ? 0 : int(at - kSampleRates.begin());
}

void CRecordSetup::SetSampleRate(uint32_t rate) {
    samplesPerSec = rate;
    UpdateAverage();
}

int32_t CRecordSetup::GetBitrate() const {
    // Parse stores the index unchecked, so it is tested here, the sign before the cast to size_t.
    // The fallback asks a default record, whose own index must lie in the table or the call would
    // repeat without end.
    if (bitrateIndex < 0 || size_t(bitrateIndex) >= std::size(kMp3Bitrates))
        return CRecordSetup().GetBitrate();
    return kMp3Bitrates[size_t(bitrateIndex)];
}

int32_t CRecordSetup::GetSilenceSeconds() const {
    return silenceSeconds[silenceMode == SilenceMode::Message ? 1 : 0];
}

std::array<uint8_t, CRecordSetup::kFileSize> CRecordSetup::Serialize() const {
    CByteWriter out;
    // The order and width of these writes are the file layout: 18 bytes of format fields, then
    // five 32-bit values, 38 in all. The copy below has no bound of its own, so the total must not
    // exceed kFileSize.
    out.U16(formatTag);
    out.U16(channels);
    out.U32(samplesPerSec);
    out.U32(avgBytesPerSec);
    out.U16(blockAlign);
    out.U16(bitsPerSample);
    out.U16(extraSize);
    out.U32(uint32_t(silenceSensitivity));
    out.U32(uint32_t(flag));
    out.U32(uint32_t(silenceMode));
    out.U32(uint32_t(silenceStop));
    out.U32(uint32_t(bitrateIndex));
    std::array<uint8_t, kFileSize> bytes{};
    std::copy(out.data.begin(), out.data.end(), bytes.begin());
    return bytes;
}

bool CRecordSetup::Parse(const uint8_t* data, size_t size, std::string& error) {
    if (size != kFileSize) {
        error =
            "settings of " + std::to_string(size) + " bytes, expected " + std::to_string(kFileSize);
        return false;
    }
    // Fields that can be refused go into locals first, so a failed check leaves the record
    // untouched. The size test above keeps the reads in bounds: the last one ends at 34 + 4 = 38.
    const uint16_t fileTag = ReadLe16(data);
    const uint16_t fileChannels = ReadLe16(data + 2);
    const uint32_t fileRate = ReadLe32(data + 4);
    const uint16_t fileBits = ReadLe16(data + 14);
    // The recorder writes plain PCM only, and the page has no control that
    // could change the tag back.
    if (fileTag != CWaveFormat::kPcm) {
        error = "format tag " + std::to_string(fileTag) + ", expected " +
                std::to_string(CWaveFormat::kPcm) + " (PCM)";
        return false;
    }
    if (fileChannels != 1 && fileChannels != 2) {
        error = "channels " + std::to_string(fileChannels) + ", expected 1 or 2";
        return false;
    }
    if (fileBits != 8 && fileBits != 16) {
        error = "bits per sample " + std::to_string(fileBits) + ", expected 8 or 16";
        return false;
    }
    if (fileRate == 0) {
        error = "sample rate 0";
        return false;
    }
    formatTag = fileTag;
    channels = fileChannels;
    samplesPerSec = fileRate;
    avgBytesPerSec = ReadLe32(data + 8);
    blockAlign = ReadLe16(data + 12);
    bitsPerSample = fileBits;
    extraSize = ReadLe16(data + 16);
    silenceSensitivity = int32_t(ReadLe32(data + 18));
    flag = int32_t(ReadLe32(data + 22));
    // Negative modes read as the first.
    silenceMode = int32_t(ReadLe32(data + 26)) == 1 ? SilenceMode::Message : SilenceMode::Command;
    silenceStop = int32_t(ReadLe32(data + 30));
    bitrateIndex = int32_t(ReadLe32(data + 34));
    return true;
}

bool CRecordSetup::Load(const std::string& path, std::string& error) {
    uint64_t length = 0;
    std::FILE* file = OpenInputFile(path, length, error);
    if (!file) {
        error = path + ": " + error;
        return false;
    }
    // Read one byte more than a settings file holds, so that a longer
    // file is refused by its size.
    std::vector<uint8_t> bytes(kFileSize + 1);
    // A short file shrinks the vector to the bytes read, and Parse refuses that size too.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    if (!Parse(bytes.data(), bytes.size(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool CRecordSetup::Save(const std::string& path, std::string& error) const {
    CTemporaryOutput output;
    if (!output.Create(path, error))
        return false;
    const auto bytes = Serialize();
    if (std::fwrite(bytes.data(), 1, bytes.size(), output.File()) != bytes.size()) {
        error = path + ": write failed: " + std::strerror(errno);
        return false;
    }
    return output.Commit(error);
}

std::string GetRecordSetupPath() {
    return GetDataDir() + CRecordSetup::kFileName;
}

CRecordSetup& GetRecordSetup() {
    // Initialised once, on the first call, even if threads race for it; later changes through the
    // reference are not synchronised.
    static CRecordSetup setup = [] {
        CRecordSetup loaded;
        std::string error;
        // A missing or damaged file keeps the defaults.
        if (AreUserDataFilesEnabled() && !loaded.Load(GetRecordSetupPath(), error))
            loaded = CRecordSetup();
        return loaded;
    }();
    return setup;
}

bool SaveRecordSetup(std::string& error) {
    // Disabled data files count as success, so the caller sees no error.
    if (!AreUserDataFilesEnabled())
        return true;
    std::error_code ignored;
    std::filesystem::create_directories(GetDataDir(), ignored);
    return GetRecordSetup().Save(GetRecordSetupPath(), error);
}
