// One running program per user: a lock file that the first instance holds
// until it ends. A lock left behind by a program that crashed is taken over.
#pragma once

#include <QLockFile>
#include <QString>

class CSingleInstance {
public:
    explicit CSingleInstance(const QString& lockPath);
    // False when another running instance holds the lock. True also when
    // no lock can be made there, so that the program still starts.
    bool Acquire();

private:
    QLockFile m_lock;
};

// The text a second start shows before it ends.
inline constexpr const char* kAlreadyRunningText = "Quorvane already run!";
