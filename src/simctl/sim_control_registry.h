// The control kinds by id: what the figure reader, the control maker's
// panel and its tool tips make items and names from. Filled once at
// start-up by RegisterSimControlKinds (through RegisterBuiltins), read
// afterwards.
#pragma once

#include "simctl/sim_control_item.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using SimControlFactory = std::unique_ptr<CSimControlItem> (*)();
// Seconds since 1 January 1970 (UTC).
using SimControlClock = std::function<int32_t()>;

struct CSimControlRegInfo {
    SimControlFactory create = nullptr;
    std::string name;
};

class CSimControlRegistry {
public:
    // An entry stored earlier under the id is replaced.
    void Register(unsigned kind, const std::string& name, SimControlFactory create);
    // A new item of the kind with its defaults; null for an id no kind
    // registered.
    std::unique_ptr<CSimControlItem> Create(unsigned kind) const;
    // Null for an id no kind registered.
    const CSimControlRegInfo* Find(unsigned kind) const;
    // The registered ids in ascending order.
    std::vector<unsigned> GetKinds() const;

    // The time a new date or calendar item starts with. The system clock
    // unless a clock was set; an empty clock restores the system clock.
    int32_t Now() const;
    void SetClock(SimControlClock clock) { m_clock = std::move(clock); }

private:
    std::map<unsigned, CSimControlRegInfo> entries;
    SimControlClock m_clock;
};

CSimControlRegistry& GetSimControlRegistry();

// Registers the eighteen control kinds and the "Simulate Control" figure
// kind. Calling it again replaces each entry by an equal one.
void RegisterSimControlKinds();
