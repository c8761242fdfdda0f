// Where the window layer keeps what is its own: the profile (window layout,
// splitter sizes) and the single-instance lock. The settings blocks live in
// the model's data folder (foundation/io/data_files.h).
#pragma once

#include <QString>

// The writable profile "KPV.ini", beside the data folder: QUORVANE_HOME when
// set, else $XDG_CONFIG_HOME/quorvane.
QString ProfilePath();
// The default layout "KPVDefault.ini" in the program folder (read-only).
QString DefaultProfilePath();
// The lock that keeps one instance per user: QUORVANE_HOME when set, else
// the runtime folder.
QString InstanceLockPath();
