#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>

CSingleInstance::CSingleInstance(const QString& lockPath) : m_lock(lockPath) {
    // A program may run for days: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
}

bool CSingleInstance::Acquire() {
    QDir().mkpath(QFileInfo(m_lock.fileName()).absolutePath());
    return m_lock.tryLock(0);
}
