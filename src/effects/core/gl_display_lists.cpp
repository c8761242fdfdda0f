#include "gl_display_lists.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

using GetCurrentContextFn = void* (*)();

// Looks the function up in the libraries the process has loaded, also in
// those loaded privately by a plugin; nothing is loaded here.
GetCurrentContextFn FindLoaded(const char* symbol, const char* library) {
    if (void* f = dlsym(RTLD_DEFAULT, symbol))
        return reinterpret_cast<GetCurrentContextFn>(f);
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* f = dlsym(handle, symbol);
    dlclose(handle);
    return reinterpret_cast<GetCurrentContextFn>(f);
}

// Stays null until the library is loaded, then is kept.
GetCurrentContextFn Resolve(GetCurrentContextFn& cached, const char* symbol, const char* library) {
    if (!cached)
        cached = FindLoaded(symbol, library);
    return cached;
}

// (api, handle) of the current context; api 0 when none.
std::pair<int, const void*> CurrentContextHandle() {
    static GetCurrentContextFn egl = nullptr;
    static GetCurrentContextFn glx = nullptr;
    if (Resolve(egl, "eglGetCurrentContext", "libEGL.so.1"))
        if (const void* c = egl())
            return {1, c};
    if (Resolve(glx, "glXGetCurrentContext", "libGLX.so.0"))
        if (const void* c = glx())
            return {2, c};
    return {0, nullptr};
}

struct CContextBook {
    std::mutex mutex;
    std::map<std::pair<int, const void*>, uint64_t> keys;
    uint64_t nextKey = 1;
    // Blocks of dead effects waiting for their context: (base, count).
    std::map<uint64_t, std::vector<std::pair<unsigned, int>>> pending;
    std::set<uint64_t> live;
};

CContextBook& Book() {
    static CContextBook book;
    return book;
}

} // namespace

uint64_t CurrentGLContextKey() {
    const auto handle = CurrentContextHandle();
    if (handle.first == 0)
        return 0;
    CContextBook& book = Book();
    std::lock_guard lock(book.mutex);
    auto [it, added] = book.keys.try_emplace(handle, book.nextKey);
    if (added) {
        book.live.insert(book.nextKey);
        ++book.nextKey;
    }
    return it->second;
}

void ForgetCurrentGLContext() {
    const auto handle = CurrentContextHandle();
    if (handle.first == 0)
        return;
    CContextBook& book = Book();
    std::lock_guard lock(book.mutex);
    const auto it = book.keys.find(handle);
    if (it == book.keys.end())
        return;
    book.pending.erase(it->second);
    book.live.erase(it->second);
    book.keys.erase(it);
}

void FlushGLListDeletions() {
    const uint64_t key = CurrentGLContextKey();
    if (key == 0)
        return;
    std::vector<std::pair<unsigned, int>> blocks;
    {
        CContextBook& book = Book();
        std::lock_guard lock(book.mutex);
        const auto it = book.pending.find(key);
        if (it == book.pending.end())
            return;
        blocks = std::move(it->second);
        book.pending.erase(it);
    }
    for (const auto& [base, count] : blocks)
        glDeleteLists(base, count);
}

CGLDisplayLists::~CGLDisplayLists() {
    const uint64_t current = CurrentGLContextKey();
    CContextBook& book = Book();
    std::lock_guard lock(book.mutex);
    for (const auto& [key, entry] : m_entries) {
        if (entry.base == 0)
            continue;
        if (key == current) {
            glDeleteLists(entry.base, m_count);
            continue;
        }
        if (book.live.count(key))
            book.pending[key].emplace_back(entry.base, m_count);
    }
}

unsigned CGLDisplayLists::Base() {
    const uint64_t key = CurrentGLContextKey();
    if (key == 0 || m_count <= 0)
        return 0;
    FlushGLListDeletions();
    CEntry& entry = m_entries[key];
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
    if (it != m_entries.end())
        it->second.content = content;
}

void CGLDisplayLists::Invalidate() {
    for (auto& [key, entry] : m_entries)
        entry.content = kStale;
}
