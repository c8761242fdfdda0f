// Qt keeps its own note of the current context: drawing through the
// renderer's off-screen context changes what is bound under it, so the
// context Qt had current is made current again when the keeper goes.
#pragma once

#include <QOpenGLContext>

class CQtContextKeeper {
public:
    CQtContextKeeper()
        : m_context(QOpenGLContext::currentContext()),
          m_surface(m_context ? m_context->surface() : nullptr) {}
    ~CQtContextKeeper() {
        if (m_context && m_surface)
            m_context->makeCurrent(m_surface);
    }
    CQtContextKeeper(const CQtContextKeeper&) = delete;
    CQtContextKeeper& operator=(const CQtContextKeeper&) = delete;

private:
    QOpenGLContext* m_context;
    QSurface* m_surface;
};
