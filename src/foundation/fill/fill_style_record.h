// The transfer record of one fill style: the bytes a fill carries when it is
// dragged from one swatch or list onto another, within this program or
// between two copies of it. Bytes that arrive this way come from outside and
// are read with every check a file gets.
//
// Layout, little-endian: the tag "QFIL" (4 bytes), the document version the
// fill was written under (uint16), then the fill style's archive form,
// which must end exactly at the last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFillStyle;

std::vector<uint8_t> StoreFillStyleRecord(const CFillStyle& fill);
// fill becomes the record's fill; on failure fill is left as it was and
// error names the field and the value found.
bool ReadFillStyleRecord(const uint8_t* data, size_t size, CFillStyle& fill, std::string& error);
// The fuzz entry of the record reader: a fill that was read must be whole
// enough to be stored again.
void FuzzFillStyleRecord(const uint8_t* data, size_t size);
