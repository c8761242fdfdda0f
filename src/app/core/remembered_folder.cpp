/*
 * Stores a dialog's last folder as UTF-8 bytes in a named data block and reads it back, checking
 * that the folder still exists.
 */
#include "app/core/remembered_folder.h"

#include "foundation/io/data_files.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <vector>

QString LoadRememberedFolder(const char* block) {
    std::vector<uint8_t> bytes;
    if (!LoadDataFile(block, bytes))
        return {};
    // Without a zero byte the search stops at the end, and the whole block is the name.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    const QString folder = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                             qsizetype(end - bytes.begin()));
    return QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolderOf(const char* block, const QString& path, bool zeroEnded) {
    QByteArray folder = (QFileInfo(path).absolutePath() + QLatin1Char('/')).toUtf8();
    // For /pics/a.png the block holds /pics/, six bytes, or seven with the zero.
    if (zeroEnded)
        folder.append('\0');
    SaveDataFile(block, folder.constData(), size_t(folder.size()));
}

QString FolderOrHome(const QString& folder) {
    return folder.isEmpty() ? QDir::homePath() : folder;
}
