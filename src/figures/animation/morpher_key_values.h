// The value record of the Morpher effect's parameter key: the morph
// progress in percent, stored after the effect's id.
#pragma once

#include <cstdint>

class CArchive;

class CMorpherKeyValues {
public:
    int32_t id = 2;
    float progress = 4.0f; // percent

    // int32 id, float32 progress.
    void Serialize(CArchive& ar);
};
