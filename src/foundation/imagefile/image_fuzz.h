// Entries for fuzzing the readers of outside image files: each decodes the
// bytes as its format, header first and then, when the picture is of a
// moderate size, its pixels. They must never crash, hang or read out of
// bounds, whatever the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzTga(const uint8_t* data, size_t size);
void FuzzBmp(const uint8_t* data, size_t size);
void FuzzWbmp(const uint8_t* data, size_t size);
void FuzzPcx(const uint8_t* data, size_t size);
void FuzzIco(const uint8_t* data, size_t size);
void FuzzPng(const uint8_t* data, size_t size);
void FuzzJpeg(const uint8_t* data, size_t size);
void FuzzTiff(const uint8_t* data, size_t size);
void FuzzGif(const uint8_t* data, size_t size);
