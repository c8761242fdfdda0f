/*
 * Works out where the profile, the default layout and the instance lock are, afresh on each call.
 */
#include "app/core/app_paths.h"

#include "foundation/io/data_files.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString SettingsRoot() {
    // The data folder ends in "Data/"; its parent holds the profile.
    QDir data(QString::fromStdString(GetDataDir()));
    // cleanPath resolves the ".." in the text of the path: "/a/b/Data/" gives "/a/b".
    return QDir::cleanPath(data.absoluteFilePath(".."));
}

} // namespace

QString ProfilePath() {
    return SettingsRoot() + "/KPV.ini";
}

QString DefaultProfilePath() {
    return QString::fromStdString(FindProgramPath("KPVDefault.ini"));
}

QString InstanceLockPath() {
    // An empty variable counts as unset; the temporary folder is used when the system names no
    // runtime folder.
    const QByteArray home = qgetenv("QUORVANE_HOME");
    if (!home.isEmpty())
        return QString::fromLocal8Bit(home) + "/quorvane.lock";
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + "/quorvane.lock";
}
