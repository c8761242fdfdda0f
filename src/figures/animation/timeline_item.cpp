/*
 * Keeps the tree of timeline rows linked both ways: a parent owns its children through m_children,
 * and a child points back through m_parent. The methods that link or unlink a row change both
 * sides together, and sibling lookups search the parent's list for the row's position.
 */
#include "figures/animation/timeline_item.h"

#include <algorithm>
#include <atomic>

CTCItem::~CTCItem() = default;

uint32_t CTCItem::NextId() {
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

int CTCItem::SetChildren(std::vector<std::unique_ptr<CTCItem>> rows) {
    if (rows.empty())
        return 0;
    // The empty test comes before the nulls are dropped, so a list holding only nulls still clears
    // the old children.
    std::erase(rows, nullptr);
    for (const auto& row : rows)
        row->m_parent = this;
    m_children = std::move(rows);
    return GetChildCount();
}

CTCItem* CTCItem::GetChildAt(int index) const {
    if (index < 0 || size_t(index) >= m_children.size())
        return nullptr;
    return m_children[size_t(index)].get();
}

std::unique_ptr<CTCItem> CTCItem::RemoveChildAt(int index, bool deleteRow) {
    if (!GetChildAt(index))
        return nullptr;
    // Taking the pointer out first leaves erase an empty slot, so the row survives for the caller.
    std::unique_ptr<CTCItem> row = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    row->m_parent = nullptr;
    if (deleteRow)
        return nullptr;
    return row;
}

CTCItem* CTCItem::InsertChild(std::unique_ptr<CTCItem> row, int index) {
    if (!row)
        return nullptr;
    row->m_parent = this;
    CTCItem* inserted = row.get();
    const auto at = index < 0 || size_t(index) >= m_children.size() ? m_children.end()
                                                                    : m_children.begin() + index;
    m_children.insert(at, std::move(row));
    return inserted;
}

int CTCItem::GetIndexInParent() const {
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->m_children;
    const auto at = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const auto& row) { return row.get() == this; });
    return int(at - siblings.begin());
}

CTCItem* CTCItem::GetPrevSibling() const {
    return m_parent ? m_parent->GetChildAt(GetIndexInParent() - 1) : nullptr;
}

CTCItem* CTCItem::GetNextSibling() const {
    return m_parent ? m_parent->GetChildAt(GetIndexInParent() + 1) : nullptr;
}

void DeleteTCItemTree(CTCItem* row) {
    if (!row)
        return;
    // A linked row is held by its parent's unique_ptr, so the parent must release it; a direct
    // delete would destroy it twice.
    if (CTCItem* parent = row->GetParent()) {
        parent->RemoveChildAt(row->GetIndexInParent(), true);
        return;
    }
    delete row;
}
