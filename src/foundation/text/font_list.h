// The font families the text panel offers.
#pragma once

#include <string>
#include <vector>

// Appends the family name of every scalable outline font family, in the
// order fontconfig lists them, each once.
void EnumTrueTypeFamilies(std::vector<std::string>& families);
