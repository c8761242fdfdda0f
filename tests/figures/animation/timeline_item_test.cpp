/*
 * Checks the tree of timeline rows: how children are attached, found, moved and deleted. A parent
 * takes its children over as unique pointers, and the rows reach each other through plain parent
 * and sibling links. Each change to the children has to keep those links and their order in step,
 * which the tests read back as a string of labels.
 */
#include "figures/animation/timeline_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::unique_ptr<CTCItem>> Rows(std::initializer_list<const char*> labels) {
    std::vector<std::unique_ptr<CTCItem>> rows;
    for (const char* label : labels)
        rows.push_back(std::make_unique<CTCItem>(label, 1, nullptr, kTimelineRowTrack));
    return rows;
}

// Walks the sibling links instead of asking by index, so a broken link shows up as a missing
// label.
std::string Labels(const CTCItem& row) {
    std::string text;
    for (CTCItem* child = row.GetFirstChild(); child; child = child->GetNextSibling())
        text += child->label + ";";
    return text;
}

TEST(TimelineItem, NewRowsStandAlone) {
    const CTCItem row;
    EXPECT_TRUE(row.label.empty());
    EXPECT_EQ(row.track, nullptr);
    EXPECT_EQ(row.GetParent(), nullptr);
    EXPECT_EQ(row.GetFirstChild(), nullptr);
    EXPECT_EQ(row.GetNextSibling(), nullptr);
    EXPECT_EQ(row.GetIndexInParent(), -1);
    EXPECT_EQ(row.visible, 1);
    const CTCItem group("Transform", 0, nullptr, kTimelineRowGroup);
    EXPECT_EQ(group.label, "Transform");
    EXPECT_EQ(group.kind, 4);
}

TEST(TimelineItem, SetChildrenLinksParentAndSiblingsInOrder) {
    CTCItem parent;
    EXPECT_EQ(parent.SetChildren(Rows({"a", "b", "c"})), 3);
    EXPECT_EQ(Labels(parent), "a;b;c;");
    CTCItem* b = parent.GetChildAt(1);
    EXPECT_EQ(b->GetParent(), &parent);
    EXPECT_EQ(b->GetPrevSibling()->label, "a");
    EXPECT_EQ(b->GetNextSibling()->label, "c");
    EXPECT_EQ(parent.GetChildAt(0)->GetPrevSibling(), nullptr);
    EXPECT_EQ(parent.GetChildAt(3), nullptr);
    EXPECT_EQ(parent.GetChildAt(-1), nullptr);
    // No rows change nothing; new rows replace the old ones.
    EXPECT_EQ(parent.SetChildren({}), 0);
    EXPECT_EQ(Labels(parent), "a;b;c;");
    EXPECT_EQ(parent.SetChildren(Rows({"x"})), 1);
    EXPECT_EQ(Labels(parent), "x;");
}

TEST(TimelineItem, RemoveDetachAndInsertChildren) {
    CTCItem parent;
    parent.SetChildren(Rows({"a", "b", "c", "d"}));
    // With true the row is deleted and null comes back, the same result as for an index past the
    // end, as below. DetachChildAt hands the row to the caller instead.
    EXPECT_EQ(parent.RemoveChildAt(1, true), nullptr);
    EXPECT_EQ(Labels(parent), "a;c;d;");
    std::unique_ptr<CTCItem> c = parent.DetachChildAt(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->label, "c");
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(Labels(parent), "a;d;");
    parent.InsertChild(std::move(c), 0);
    EXPECT_EQ(Labels(parent), "c;a;d;");
    // An index of -1 or past the end appends, so e and f go last before g is put at place 2.
    parent.InsertChild(std::make_unique<CTCItem>("e", 1, nullptr, 3), -1);
    parent.InsertChild(std::make_unique<CTCItem>("f", 1, nullptr, 3), 99);
    parent.InsertChild(std::make_unique<CTCItem>("g", 1, nullptr, 3), 2);
    EXPECT_EQ(Labels(parent), "c;a;g;d;e;f;");
    EXPECT_EQ(parent.GetChildAt(2)->GetParent(), &parent);
    EXPECT_EQ(parent.RemoveChildAt(6, true), nullptr);
    EXPECT_EQ(parent.GetChildCount(), 6);
}

TEST(TimelineItem, DeleteTreeUnlinksTheRowFromItsParent) {
    CTCItem root;
    root.SetChildren(Rows({"a", "b"}));
    root.GetChildAt(0)->SetChildren(Rows({"a1", "a2"}));
    // The row is still owned by root, so deleting it must also take it out of root's children, or
    // it would be freed twice.
    DeleteTCItemTree(root.GetChildAt(0));
    EXPECT_EQ(Labels(root), "b;");
    // A row without a parent is owned by the caller until DeleteTCItemTree frees it together with
    // its children.
    auto* lone = new CTCItem("lone", 0, nullptr, 4);
    lone->SetChildren(Rows({"x"}));
    DeleteTCItemTree(lone);
    DeleteTCItemTree(nullptr);
}

} // namespace
