#include "app/shell/single_instance.h"

#include <QDir>
#include <QFileInfo>

CSingleInstance::CSingleInstance(const QString& lockPath) : m_lock(lockPath) {
    // A program may run for days: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
}

bool CSingleInstance::Acquire() {
    QDir().mkpath(QFileInfo(m_lock.fileName()).absolutePath());
    if (m_lock.tryLock(0))
        return true;
    // Only a lock that another process holds means another copy runs; one
    // that cannot be made at all (a folder that cannot be written or
    // created) says nothing about that, and the program goes on without it.
    return m_lock.error() != QLockFile::LockFailedError;
}
