// A list of strings stored as the framework's string array: a count (16-bit,
// or 0xFFFF followed by a 32-bit count), then each string record.
#pragma once

#include "foundation/io/archive.h"

#include <string>
#include <vector>

class CStringArray : public CObject {
public:
    std::vector<std::string> items;

    void Serialize(CArchive& ar) override;
};
