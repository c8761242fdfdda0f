/*
 * Keeps the recent files as numbered keys in an ini profile. Adding and removing both read the
 * whole list, change it in memory and write it back, so no list is held between calls.
 */
#include "app/core/recent_files.h"

#include "app/core/app_paths.h"

#include <QSettings>

namespace {

const char kRecentGroup[] = "Recent File List";

void SetRecentFileList(const QStringList& files) {
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    profile.beginGroup(QString::fromLatin1(kRecentGroup));
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        // Keys past the end of the list are removed, or a shortened list would keep its old last
        // entry.
        if (i <= files.size())
            profile.setValue(key, files[i - 1]);
        else
            profile.remove(key);
    }
}

} // namespace

QStringList GetRecentFileList() {
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    profile.beginGroup(QString::fromLatin1(kRecentGroup));
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = profile.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty())
            files.push_back(file);
    }
    return files;
}

void AddToRecentFileList(const QString& path) {
    QStringList files = GetRecentFileList();
    // Paths match by exact text. With A, B, C, D stored, adding C gives C, A, B, D; adding E gives
    // five entries, of which the write keeps E, A, B, C.
    files.removeAll(path);
    files.push_front(path);
    SetRecentFileList(files);
}

void RemoveFromRecentFileList(const QString& path) {
    QStringList files = GetRecentFileList();
    if (files.removeAll(path) > 0)
        SetRecentFileList(files);
}
