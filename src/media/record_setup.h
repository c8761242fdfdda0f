// The recording settings: the capture format, the silence stop and the MP3
// bit rate of the SWF sound. One record per process, loaded from
// "Record Setup.sys" in the data folder on first use and saved at exit.
//
// "Record Setup.sys", little-endian, no header, 38 bytes:
//   0 u16 format tag      2 u16 channels        4 u32 samples per second
//   8 u32 average bytes per second             12 u16 block align
//  14 u16 bits per sample 16 u16 extra size    18 i32 silence sensitivity
//  22 i32 a flag kept as it was read            26 i32 silence mode
//  30 i32 silence stop   34 i32 bit-rate index
#pragma once

#include "media/wave_file.h"

#include <array>
#include <cstdint>
#include <string>

enum class SilenceMode : int32_t {
    Command = 0, // the stop arrives as a command
    Message = 1, // the stop arrives as a message
};

class CRecordSetup {
public:
    static constexpr size_t kFileSize = 38;
    static constexpr const char* kFileName = "Record Setup.sys";
    static constexpr std::array<uint32_t, 4> kSampleRates = {8000, 11025, 22050, 44100};

    // The wave format record as stored; GetFormat derives the rest.
    uint16_t formatTag = CWaveFormat::kPcm;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 18;
    int32_t bitrateIndex = 4;
    int32_t silenceStop = 1; // 1: stop when silence follows sound
    int32_t silenceSensitivity = 500;
    int32_t flag = 1;
    SilenceMode silenceMode = SilenceMode::Command;
    // Seconds of silence that stop a recording, by silence mode; not stored.
    std::array<int32_t, 2> silenceSeconds = {5, 5};

    // The format to capture and write: average bytes per second and block
    // align follow from rate, channels and bits.
    CWaveFormat GetFormat();
    int GetChannelsIndex() const { return channels - 1; }
    void SetChannelsIndex(int index);
    bool Is16Bit() const { return bitsPerSample == 16; }
    void SetBitsIndex(int index);
    // Index of the rate in kSampleRates, 0 when it is not there.
    int GetSampleRateIndex() const;
    void SetSampleRate(uint32_t rate);
    // Kilobits per second of the MP3 sound; the default's for an index out
    // of the table.
    int32_t GetBitrate() const;
    int32_t GetSilenceSeconds() const;

    // The 38 bytes of the settings file, and back. Parse refuses anything
    // but 38 bytes, and formats no recorder can take (a tag other than PCM,
    // channels other than 1 or 2, bits other than 8 or 16, a rate of 0),
    // leaving the record as it was; error names the field.
    std::array<uint8_t, kFileSize> Serialize() const;
    bool Parse(const uint8_t* data, size_t size, std::string& error);
    // The file in the data folder; a missing file keeps the defaults.
    bool Load(const std::string& path, std::string& error);
    bool Save(const std::string& path, std::string& error) const;

private:
    void UpdateAverage();
};

// The process's record: defaults, then the settings file of the data
// folder when there is one.
CRecordSetup& GetRecordSetup();
// Writes the process's record to its file (at exit); false when it could
// not be written.
bool SaveRecordSetup(std::string& error);
// Path of the settings file in the data folder.
std::string GetRecordSetupPath();
