/*
 * Gives an owner a block of display list names per GL context and sees that each block is deleted
 * in the context it came from. Base reserves the names, SetContent stamps what was compiled, and
 * Holds compares the stamp to tell whether the lists can be called as they are. Blocks of other
 * contexts go from the destructor into a shared map under a mutex, which FlushGLListDeletions
 * empties for the current context.
 */
#include "effects/core/gl_display_lists.h"

#include "foundation/gl/gl_context.h"

#include <GL/gl.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Blocks of dead effects waiting for their context: (base, count) by
// context id. A context that is deleted first takes its lists with it; its
// entries are never flushed and stay small.
struct CPendingDeletions {
    std::mutex mutex;
    std::map<uint64_t, std::vector<std::pair<unsigned, int>>> blocks;
};

CPendingDeletions& Pending() {
    static CPendingDeletions pending;
    return pending;
}

} // namespace

uint64_t CurrentGLContextKey() {
    const CGLContext* current = CGLContext::GetCurrent();
    return current ? current->GetId() : 0;
}

void FlushGLListDeletions() {
    const uint64_t key = CurrentGLContextKey();
    if (key == 0)
        return;
    // The blocks are moved out under the lock and deleted after it is released, so other threads
    // never wait on the GL calls.
    std::vector<std::pair<unsigned, int>> blocks;
    {
        CPendingDeletions& pending = Pending();
        std::lock_guard lock(pending.mutex);
        const auto it = pending.blocks.find(key);
        if (it == pending.blocks.end())
            return;
        blocks = std::move(it->second);
        pending.blocks.erase(it);
    }
    for (const auto& [base, count] : blocks)
        glDeleteLists(base, count);
}

CGLDisplayLists::~CGLDisplayLists() {
    const uint64_t current = CurrentGLContextKey();
    for (const auto& [key, entry] : m_entries) {
        if (entry.base == 0)
            continue;
        // Base makes no entry under key 0, so with no context current nothing matches and every
        // reserved block is left pending.
        if (key == current) {
            glDeleteLists(entry.base, m_count);
            continue;
        }
        CPendingDeletions& pending = Pending();
        std::lock_guard lock(pending.mutex);
        pending.blocks[key].emplace_back(entry.base, m_count);
    }
}

unsigned CGLDisplayLists::Base() {
    const uint64_t key = CurrentGLContextKey();
    if (key == 0 || m_count <= 0)
        return 0;
    FlushGLListDeletions();
    CEntry& entry = m_entries[key];
    // A failed glGenLists leaves base at 0, so the next call tries again.
    if (entry.base == 0) {
        entry.base = glGenLists(m_count);
        entry.content = kStale;
    }
    return entry.base;
}

bool CGLDisplayLists::Holds(int64_t content) const {
    const auto it = m_entries.find(CurrentGLContextKey());
    return it != m_entries.end() && it->second.base != 0 && it->second.content == content;
}

void CGLDisplayLists::SetContent(int64_t content) {
    const auto it = m_entries.find(CurrentGLContextKey());
    // Without an entry nothing is recorded: Base must have run in this context first.
    if (it != m_entries.end())
        it->second.content = content;
}

void CGLDisplayLists::Invalidate() {
    for (auto& [key, entry] : m_entries)
        entry.content = kStale;
}
