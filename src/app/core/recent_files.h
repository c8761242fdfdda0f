// The File menu's recent files, kept in the profile's "Recent File List"
// section as File1 ... File4, the newest first.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kRecentFileCount = 4;
// Adds the path at the top of the profile's list of recent files (four
// entries, the oldest dropped, no duplicates).
void AddToRecentFileList(const QString& path);
void RemoveFromRecentFileList(const QString& path);
QStringList GetRecentFileList();
