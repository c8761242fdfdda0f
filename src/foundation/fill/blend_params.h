// A picture reference with two values: the mask and material records of the
// decoration lists and the texture layers of the paint brushes.
#pragma once

#include <cstdint>
#include <string>

class CArchive;

// Document versions from which blend parameters store a field.
constexpr uint16_t kBlendAmountSince = 29; // amount and picture path
constexpr uint16_t kBlendScaleSince = 50;
constexpr uint16_t kBlendModeSince = 51;

class CBlendParams {
public:
    int32_t mode = 1;
    float amount = 0.5f; // handed to the picture loader as its contrast
    float scale = 100.0f;
    std::string path;

    virtual ~CBlendParams() = default;
    void Copy(const CBlendParams& other) {
        mode = other.mode;
        amount = other.amount;
        scale = other.scale;
        path = other.path;
    }
    // Writes amount, path, scale, mode. Reads amount and path from document
    // version 29, scale from 50 and mode from 51 on.
    virtual void Serialize(CArchive& ar);
};
