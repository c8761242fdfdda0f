// The folder a file dialog remembers in a settings block: the folder of the
// last file picked, with a '/' at its end (some blocks end with a zero byte
// as well).
#pragma once

#include <QString>

// The folder the picture choosers share.
inline constexpr char kImageFolderBlock[] = "ImageFilePath";

// The folder the block names (up to its first zero byte, when there is
// one); empty when the block is missing or names no folder.
QString LoadRememberedFolder(const char* block);

// The folder, or the user's home folder when it is empty: where a file
// dialog starts when its command remembers no folder yet.
QString FolderOrHome(const QString& folder);

// Remembers the folder of path in the block; zeroEnded adds the zero byte.
void RememberFolderOf(const char* block, const QString& path, bool zeroEnded = false);
