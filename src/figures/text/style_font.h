// Fonts made from a text's font style.
#pragma once

#include "foundation/text/glyph_font.h"

#include <memory>

class CFontStyle;

// The font request for a style: the em height and half the width (both at
// least 4), weight 900 for bold and 500 otherwise, the italic flag, and the
// first outline family installed when the face name is empty. Without a
// style: 72 wide and 57.6 high, weight 500, the first outline family.
LOGFONT MakeStyleLogFont(const CFontStyle* style);
// A font for the style; null when no face can be opened.
std::unique_ptr<CFont> CreateStyleFont(const CFontStyle* style);
void DeleteStyleFont(std::unique_ptr<CFont>& font);
// When the font's family is not installed and another face draws the text
// in its place, a warning names both, once per family name in a run of the
// program: the text keeps the name, so it looks as meant where the family
// is installed.
void WarnIfFamilySubstituted(const CFont& font);
