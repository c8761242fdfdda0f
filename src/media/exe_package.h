// The animation package export: the frames reduced to palette pictures and
// written with the player program as a self-running package (the layout is
// in package_file.h).
#pragma once

#include "media/frame_export.h"
#include "media/package_file.h"

#include <cstdint>
#include <string>
#include <vector>

// The background picture block of the picture at path, reduced to 256
// colours and scaled to width x height when both are above 0; the colour
// nearest white becomes transparent (a COLORREF with the top byte 255).
// False with the reason in error.
bool MakeBackgroundBlock(const std::string& path, int width, int height,
                         std::vector<uint8_t>& block, uint32_t& transparent, std::string& error);

// Writes the package: the player program's bytes, then the entries. The
// attributes' background, sound and transparent colour are set from what
// is added. Written through a temporary renamed into place and made
// executable. False with the reason in error.
bool WriteExePackage(const std::string& playerPath, const std::string& exePath,
                     const std::string& soundPath, const std::string& backgroundPath,
                     CExeAnimAttrib attrib, const std::vector<uint8_t>& animation,
                     std::string& error);

struct CExePackageSettings {
    // The player program to copy: quorvane-player.
    std::string playerPath;
    // Empty: the project's sound file, when it has one.
    std::string soundPath;
    std::string backgroundPath;
    CExeAnimAttrib attrib;
    CExportFrames frames;
};

// Renders the frames and reduces each to a palette of 256 colours: the
// animation block of a package.
CExportResult RenderAnimationBlock(CSceneManager& scene, const CExportFrames& frames,
                                   IRenderProgress& progress, std::vector<uint8_t>& block);

// Renders the frames, reduces each to a palette of 256 colours and writes
// the package.
CExportResult RenderExePackage(CSceneManager& scene, const std::string& path,
                               const CExePackageSettings& settings, IRenderProgress& progress);

// The player program a package copies: $QUORVANE_PLAYER, else
// quorvane-player beside this program (installed) or in the build's player
// folder.
std::string FindPlayerProgram();
