// Output renders off screen even where the canvas shares its context with
// the off-screen slot: a window's surface does not grow to the output size.
// For its lifetime the scene renders output in a context of its own; the
// setting goes back afterwards.
#pragma once

#include "scene/scene_manager.h"
#include "scene/settings_records.h"

#include <cstdint>

class COwnOutputDevice {
public:
    explicit COwnOutputDevice(CSceneManager& scene)
        : m_word(scene.GetSystemSettings()[SystemWord::IndependentDevice]), m_saved(m_word) {
        m_word = 1;
    }
    ~COwnOutputDevice() { m_word = m_saved; }
    COwnOutputDevice(const COwnOutputDevice&) = delete;
    COwnOutputDevice& operator=(const COwnOutputDevice&) = delete;

private:
    int32_t& m_word;
    int32_t m_saved;
};
