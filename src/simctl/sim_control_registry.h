// The control kinds by id: what the figure reader, the control maker's
// panel and its tool tips make items and names from. Filled once at
// start-up by RegisterSimControlKinds (through RegisterBuiltins), read
// afterwards.
#pragma once

#include "simctl/sim_control_item.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using SimControlFactory = std::unique_ptr<CSimControlItem> (*)();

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

private:
    std::map<unsigned, CSimControlRegInfo> entries;
};

CSimControlRegistry& GetSimControlRegistry();

// Registers the eighteen control kinds and the "Simulate Control" figure
// kind. Calling it again replaces each entry by an equal one.
void RegisterSimControlKinds();
