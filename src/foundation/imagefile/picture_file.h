// Reading a picture file for the texture and bitmap loaders, with their
// messages.
#pragma once

#include <string>

class CArgbImage;

// Reads the file through the image file reader into image, on (0, 0, width,
// height). On failure shows the program's message, the path followed by
// "could not read!" when the size cannot be read and by " could not load!"
// when the pixels cannot (the reader's reason as the detail), and returns
// false.
bool ReadPictureFile(const std::string& path, CArgbImage& image);
