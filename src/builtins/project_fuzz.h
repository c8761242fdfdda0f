// Entry for fuzzing the project file reader: reads the bytes as a project
// stream into a scene of its own, with every figure kind of the model
// registered. It must never crash, hang or read out of bounds, whatever the
// bytes; a stream that reads leaves a scene that saves again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when the bytes read as a whole project; error holds the reason
// otherwise.
bool ReadProjectBytes(const uint8_t* data, size_t size, std::string& error);

void FuzzProjectFile(const uint8_t* data, size_t size);
