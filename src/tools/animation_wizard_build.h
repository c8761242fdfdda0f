// What the Animation Wizard makes of its choices: a new project at the
// chosen size, with one canvas-sized figure for each picture or movie in
// turn, each coming in, staying and going out with its key-frame effects,
// and each next one coming in while the one before goes out.
#pragma once

#include <string>
#include <vector>

class CSceneManager;

// One file of the animation: its times in frames and its key-frame effect
// ids (-1: none).
struct CWizardItem {
    std::string path;
    int inTime = 6;
    int inEffect = 2;
    int stayTime = 6;
    int stayEffect = -1;
    int outTime = 6;
    int outEffect = 3;
};

// GIF animations, AVI movies and FLIC animations become movie figures, by
// the file name's extension in any case; every other file a picture.
bool IsWizardMovie(const std::string& path);

struct CWizardBuild {
    // The frame after the last item's out effect.
    int end = 0;
    // The files that could not be opened: they take no frames.
    std::vector<std::string> failed;
};

// Replaces the project: a new one (empty undo history) at width x height,
// the items laid out from frame 0, the project at least end + 1 frames
// long; the observers get hint 4. A movie longer than its item's times
// stays longer: its stay time grows to its length (written back to the
// item).
CWizardBuild BuildWizardProject(CSceneManager& scene, int width, int height,
                                std::vector<CWizardItem>& items);
