// The fontconfig set-up shared by the family list and the font matcher.
#pragma once

// Initialises fontconfig once and releases it at exit (FcFini).
void EnsureFontconfig();
