// Display lists of an effect, reserved lazily in each GL context it is drawn
// in. Effects are created where no context exists (the registries, loading,
// key frames, the headless renderer before its context is up), and a figure
// may be drawn in the canvas context and in the off-screen one: list names
// and their contents belong to one context, so each context gets its own
// block, compiled there, and freed there.
#pragma once

#include <cstdint>
#include <map>

class CGLDisplayLists {
public:
    explicit CGLDisplayLists(int count) : m_count(count) {}
    // Frees the block of the current context at once; the blocks of other
    // contexts are freed the next time their context is current.
    ~CGLDisplayLists();
    CGLDisplayLists(const CGLDisplayLists&) = delete;
    CGLDisplayLists& operator=(const CGLDisplayLists&) = delete;

    // The first name of the block in the current context, reserved on first
    // use; 0 when no context is current or no names are left.
    unsigned Base();
    // Whether the block of the current context holds the drawing stamped
    // with content since the last Invalidate.
    bool Holds(int64_t content) const;
    // Records what was just compiled into the block of the current context.
    void SetContent(int64_t content);
    // The drawing changed: every context must compile its block again.
    void Invalidate();
    int Count() const { return m_count; }

private:
    static constexpr int64_t kStale = INT64_MIN;
    struct CEntry {
        unsigned base = 0;
        int64_t content = kStale;
    };
    int m_count;
    std::map<uint64_t, CEntry> m_entries; // by context key
};

// The identity of the context current on the calling thread
// (CGLContext::GetId, never given to two contexts), 0 when none.
uint64_t CurrentGLContextKey();
// Frees the lists that were left for the current context by effects that
// died while another context (or none) was current.
void FlushGLListDeletions();
