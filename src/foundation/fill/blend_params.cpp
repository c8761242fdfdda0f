/*
 * Stores and loads blend parameters; fields newer than the document's version are not read and
 * keep the values they had.
 */
#include "foundation/fill/blend_params.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

void CBlendParams::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << amount << path << scale << mode;
        return;
    }
    const uint16_t version = GetDocumentVersion();
    if (version >= kBlendAmountSince)
        ar >> amount >> path;
    if (version >= kBlendScaleSince)
        ar >> scale;
    if (version >= kBlendModeSince)
        ar >> mode;
}
