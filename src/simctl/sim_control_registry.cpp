/*
 * Keeps a map from control kind id to a name and a factory, and fills it with the built-in kinds.
 * RegisterSimControlKinds makes one sample item of each kind to learn its id and name, then stores
 * a factory that makes further items. While nothing is registered, Create returns null and
 * GetKinds an empty list. The same call also registers the figure that holds such items, with the
 * separate figure factory.
 */
#include "simctl/sim_control_registry.h"

#include "figures/kinds/figure_factory.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_object.h"
#include "simctl/sim_standard_kinds.h"

#include <ctime>

void CSimControlRegistry::Register(unsigned kind, const std::string& name,
                                   SimControlFactory create) {
    entries[kind] = CSimControlRegInfo{create, name};
}

std::unique_ptr<CSimControlItem> CSimControlRegistry::Create(unsigned kind) const {
    const CSimControlRegInfo* info = Find(kind);
    // Register stores whatever factory it is given, so an entry can exist with a null one; that
    // case also ends in null.
    if (!info || !info->create)
        return nullptr;
    return info->create();
}

const CSimControlRegInfo* CSimControlRegistry::Find(unsigned kind) const {
    const auto found = entries.find(kind);
    // The pointer leads into the map: adding other kinds leaves it valid, and registering the same
    // id again changes the entry it points to.
    return found == entries.end() ? nullptr : &found->second;
}

std::vector<unsigned> CSimControlRegistry::GetKinds() const {
    std::vector<unsigned> kinds;
    for (const auto& entry : entries)
        kinds.push_back(entry.first);
    return kinds;
}

int32_t CSimControlRegistry::Now() const {
    return m_clock ? m_clock() : int32_t(std::time(nullptr));
}

CSimControlRegistry& GetSimControlRegistry() {
    // Built on the first call, so code that runs during static initialisation can already use it.
    static CSimControlRegistry registry;
    return registry;
}

namespace {

// A kind registers the id and name its own new item reports.
template <class Kind> void RegisterKind(CSimControlRegistry& registry) {
    const Kind sample;
    registry.Register(
        unsigned(sample.GetKind()), sample.GetName(),
        []() -> std::unique_ptr<CSimControlItem> { return std::make_unique<Kind>(); });
}

} // namespace

void RegisterSimControlKinds() {
    CSimControlRegistry& registry = GetSimControlRegistry();
    RegisterKind<CSimButtonItem>(registry);
    RegisterKind<CSimDialogItem>(registry);
    RegisterKind<CSimProgressItem>(registry);
    RegisterKind<CSimCheckBoxItem>(registry);
    RegisterKind<CSimRadioBoxItem>(registry);
    RegisterKind<CSimComboBoxItem>(registry);
    RegisterKind<CSimListBoxItem>(registry);
    RegisterKind<CSimGroupBoxItem>(registry);
    RegisterKind<CSimEditItem>(registry);
    RegisterKind<CSimStaticItem>(registry);
    RegisterKind<CSimHScrollItem>(registry);
    RegisterKind<CSimVScrollItem>(registry);
    RegisterKind<CSimSpinItem>(registry);
    RegisterKind<CSimSliderItem>(registry);
    RegisterKind<CSimTabItem>(registry);
    RegisterKind<CSimDateTimeItem>(registry);
    RegisterKind<CSimMonthCalendarItem>(registry);
    RegisterKind<CSimMessageBoxItem>(registry);
    RegisterFigureKind(kSimControlTypeName, []() -> std::unique_ptr<CGraph> {
        return std::make_unique<CSimControlObject>();
    });
}
