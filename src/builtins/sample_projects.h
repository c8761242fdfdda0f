// The sample projects installed beside the program for the user to open
// and learn from, each showing one family of the program's work, made
// through the model so that anyone can make them again (data/Sample/ holds
// them saved; the sample file test keeps the files in step with this code).
#pragma once

#include <string>
#include <vector>

class CSceneManager;

struct CSampleProject {
    // The file name in the "Sample" folder.
    const char* fileName;
    // Replaces the scene's project by the sample, unmodified.
    void (*build)(CSceneManager& scene);
};

// Titles that come and go with the key-frame effects: fades, moves and
// scales, in decorated text.
void BuildTextEffectsSample(CSceneManager& scene);
// Stars and ellipses deformed by form effects keyed in, held and out.
void BuildFormEffectsSample(CSceneManager& scene);
// A Painter figure painted with soft brush strokes, coming in over a plain
// painted sky.
void BuildPaintingSample(CSceneManager& scene);

// Every sample, the built-in one ("Sample.QRV") first.
const std::vector<CSampleProject>& SampleProjects();
