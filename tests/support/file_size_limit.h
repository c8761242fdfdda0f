// A file-size limit for the length of a scope, standing in for a full disk:
// a write past it fails with EFBIG (the signal that would end the process is
// ignored meanwhile). The limit and the signal's handling are put back at
// the end of the scope.
#pragma once

#include <sys/resource.h>

#include <csignal>

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes) {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_was) == 0;
        if (!m_set)
            return;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_was;
        small.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~CFileSizeLimit() { Lift(); }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    // Whether the limit stands.
    bool IsSet() const { return m_set; }
    // Puts the old limit back before the scope ends.
    void Lift() {
        if (!m_set)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, m_handler);
        m_set = false;
    }

private:
    rlimit m_was{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};
