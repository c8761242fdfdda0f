// A live control for Simulate Control figures in tests: side x side pixels
// of one grey, which pack at once however large.
#pragma once

#include "simctl/sim_control_object.h"

#include <cstdint>
#include <vector>

class CGreyControl : public ISimControlCapture {
public:
    explicit CGreyControl(int side) : m_side(side) {}
    POINT GetWindowSize() const override { return POINT{m_side, m_side}; }
    bool GrabPixels(std::vector<uint32_t>& pixels) override {
        pixels.assign(size_t(m_side) * size_t(m_side), 0x00C0C0C0u);
        return true;
    }
    bool GetWindowRegion(std::vector<uint8_t>&) override { return false; }

private:
    int m_side;
};
