// The table of the program's effects: each row's kind, stored id, name and
// family. The registries take the name and the family of an effect from its
// row when the builtins register its factory, the Effect menu groups the
// rows by family, and the window layer attaches a parameter page to the
// registered effect of a row's id. A new effect is one row here, its id in
// effects/core/effect_ids.h and its registration in RegisterBuiltinEffects.
#pragma once

#include "effects/core/effect_param.h"

#include <cstdint>
#include <span>
#include <string_view>

// Which popup of the Effect menu lists an effect. Every image effect is of
// the Image family; a form effect of one of the other three.
enum class EEffectFamily { Form2D, Form3D, Special, Image };

struct CEffectRow {
    EEffectKind kind;
    int32_t id;
    // The name of the menus and of the effect panel's lists.
    std::string_view name;
    EEffectFamily family;
};

// Every row: the placeholders first, then the form and the image effects,
// each kind in ascending id order.
std::span<const CEffectRow> EffectTable();
// The row of the kind's id, or null.
const CEffectRow* FindEffectRow(EEffectKind kind, int32_t id);
// The name of that row; empty when there is none.
std::string_view EffectRowName(EEffectKind kind, int32_t id);
// An effect's name as the menus, the effect panel and the object list show
// it: the stored name but for one stored cut short ("Scale Len" shows as
// "Scale Lens"). Projects and the key-frame clipboard keep the stored name.
std::string_view EffectDisplayName(std::string_view name);
// The title of the family's popup in the Effect menu.
std::string_view EffectFamilyMenuTitle(EEffectFamily family);
