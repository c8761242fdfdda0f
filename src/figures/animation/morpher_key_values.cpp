/*
 * Archives the effect's id and then its progress, in the same order both ways.
 */
#include "figures/animation/morpher_key_values.h"

#include "foundation/io/archive.h"

void CMorpherKeyValues::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << id << progress;
        return;
    }
    ar >> id >> progress;
}
