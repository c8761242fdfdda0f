/*
 * Checks the decoration list in memory: defaults, reordering, copying, the search for a picture,
 * and blending between two key states. Interpolate pairs decorations by position and blends their
 * values. When the lists differ by one decoration, the extra one fades out or in; when they differ
 * by two, only the fill blends. The target may hold a different number of decorations beforehand,
 * or be one of the sources.
 */
#include "figures/decorations/adron_list.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/colour.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Expected colours go through the same LerpColor function, so the tests do not depend on how it
// rounds a channel.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    LerpColor(a, b, out, t);
    return out;
}

// Both at() and the reference cast throw, so a wrong index or kind ends the test instead of
// reading a wrong object.
template <class T> T& Nth(CAdronList& list, size_t i) {
    return dynamic_cast<T&>(*list.decorations.at(i));
}

void Add(CAdronList& list, int32_t kind) {
    list.decorations.push_back(CreateAdron(kind));
}

std::vector<int32_t> Kinds(const CAdronList& list) {
    std::vector<int32_t> kinds;
    for (const auto& adron : list.decorations)
        kinds.push_back(adron->kind);
    return kinds;
}

TEST(AdronList, Defaults) {
    CAdronList list;
    EXPECT_TRUE(list.decorations.empty());
    EXPECT_EQ(list.fill.kind, 0);
    EXPECT_EQ(list.fill.colour, 0u);
    EXPECT_EQ(list.rasterMode, 3);
    EXPECT_EQ(list.mask.mode, 1);
    EXPECT_EQ(list.mask.amount, 0.5f);
    EXPECT_EQ(list.material.scale, 100.0f);
    EXPECT_TRUE(list.material.path.empty());
}

TEST(AdronList, Reordering) {
    struct Case {
        const char* op;
        int index;
        std::vector<int32_t> expected;
        int result;
    };
    // Moving the first row up, the last one down or using an index outside the list changes
    // nothing. Only a removal that took place returns 1.
    const Case cases[] = {
        {"up", 1, {1, 0, 2}, 0},   {"up", 0, {0, 1, 2}, 0},     {"up", 3, {0, 1, 2}, 0},
        {"down", 1, {0, 2, 1}, 0}, {"down", 2, {0, 1, 2}, 0},   {"down", -1, {0, 1, 2}, 0},
        {"remove", 1, {0, 2}, 1},  {"remove", 3, {0, 1, 2}, 0}, {"remove", -1, {0, 1, 2}, 0},
        {"remove", 0, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        CAdronList list;
        for (int32_t kind : {0, 1, 2})
            Add(list, kind);
        const std::string op = c.op;
        int result = 0;
        if (op == "up")
            list.MoveUp(c.index);
        else if (op == "down")
            list.MoveDown(c.index);
        else
            result = list.RemoveAt(c.index);
        EXPECT_EQ(Kinds(list), c.expected) << op << " " << c.index;
        EXPECT_EQ(result, c.result) << op << " " << c.index;
    }
}

TEST(AdronList, ReversedAndDeleteAll) {
    CAdronList list;
    for (int32_t kind : {5, 3, 1})
        Add(list, kind);
    // The reversed list borrows its pointers from the decorations, so it must not be used after
    // DeleteAll.
    std::vector<CAdron*> reversed;
    list.GetReversed(reversed);
    ASSERT_EQ(reversed.size(), 3u);
    EXPECT_EQ(reversed[0], list.decorations[2].get());
    EXPECT_EQ(reversed[2], list.decorations[0].get());
    list.DeleteAll();
    EXPECT_TRUE(list.decorations.empty());
}

TEST(AdronList, CopyClonesDecorationsButNotThePictures) {
    CAdronList source;
    Add(source, 1);
    Add(source, 4);
    Nth<CEdgeAdron>(source, 0).width = 9.0f;
    source.fill.colour = 0xFF00FF00;
    source.rasterMode = 1;
    source.mask.path = "/pictures/mask.png";
    source.material.amount = 0.9f;

    CAdronList target;
    Add(target, 2);
    target.mask.path = "mine.png";
    target.Copy(source);
    EXPECT_EQ(Kinds(target), (std::vector<int32_t>{1, 4}));
    EXPECT_NE(target.decorations[0].get(), source.decorations[0].get());
    EXPECT_EQ(Nth<CEdgeAdron>(target, 0).width, 9.0f);
    EXPECT_EQ(target.fill.colour, 0xFF00FF00u);
    EXPECT_EQ(target.rasterMode, 1);
    // The mask and the material stay the target's own: the path is still mine.png and the amount
    // is the default 0.5, not the source's 0.9.
    EXPECT_EQ(target.mask.path, "mine.png");
    EXPECT_EQ(target.material.amount, 0.5f);

    // Copying a list onto itself must not clear the decorations before they have been cloned.
    target.Copy(target);
    EXPECT_EQ(Kinds(target), (std::vector<int32_t>{1, 4}));
}

TEST(AdronList, UsesImage) {
    CAdronList list;
    Add(list, 0);
    Add(list, 3);
    EXPECT_FALSE(list.UsesImage("a.png"));
    // The path is looked up in the fills of the decorations and, as the background list shows, in
    // the list's own fill. The comparison is case-sensitive.
    list.decorations[1]->fill.kind = 2;
    list.decorations[1]->fill.SetImageFile("a.png");
    EXPECT_TRUE(list.UsesImage("a.png"));
    EXPECT_FALSE(list.UsesImage("A.png"));
    CAdronList background;
    background.fill.kind = 2;
    background.fill.SetImageFile("/x/b.tga");
    EXPECT_TRUE(background.UsesImage("/x/b.tga"));
}

// --- Blending between key states ---

TEST(AdronList, BlendsEqualLists) {
    CAdronList a, b, out;
    for (CAdronList* list : {&a, &b, &out}) {
        Add(*list, 0);
        Add(*list, 1);
    }
    a.fill.colour = 0xFF000000;
    b.fill.colour = 0xFFFFFFFF;
    Nth<CEdgeAdron>(b, 1).width = 7.0f;
    out.Interpolate(a, b, 0.5f);
    EXPECT_EQ(out.fill.colour, Mix(0xFF000000, 0xFFFFFFFF, 0.5f));
    // An edge starts with width 3, so halfway to 7 it is 5.
    EXPECT_FLOAT_EQ(Nth<CEdgeAdron>(out, 1).width, 5.0f);
}

TEST(AdronList, RemovedDecorationFadesOut) {
    // a: face, edge, frame; b: face, edge. The frame's fill colour fades to
    // transparent, an edge would thin to nothing.
    CAdronList a, b, out;
    for (int32_t kind : {0, 1, 3})
        Add(a, kind);
    for (int32_t kind : {0, 1})
        Add(b, kind);
    // Starting from a copy of a gives out the same sequence of decorations as a, including the
    // frame that b lacks.
    out.Copy(a);
    out.Interpolate(a, b, 0.5f);
    ASSERT_EQ(Kinds(out), (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(Nth<CFrameAdron>(out, 2).fill.colour, Mix(0xff9f6f00, 0x009f6f00, 0.5f));
    // Halfway from alpha 255 to 0 is 127.5, which rounds to 128.
    EXPECT_EQ(ArgbAlpha(Nth<CFrameAdron>(out, 2).fill.colour), 128u);

    CAdronList edgeGone;
    Add(edgeGone, 0);
    CAdronList twoLayers;
    Add(twoLayers, 0);
    Add(twoLayers, 1);
    Nth<CEdgeAdron>(twoLayers, 1).width = 4.0f;
    CAdronList fading;
    fading.Copy(twoLayers);
    fading.Interpolate(twoLayers, edgeGone, 0.75f);
    // Three quarters of the way to nothing leaves a quarter of the width, 4 * 0.25 = 1.
    EXPECT_FLOAT_EQ(Nth<CEdgeAdron>(fading, 1).width, 1.0f);
}

TEST(AdronList, AddedDecorationFadesIn) {
    CAdronList a, b, out;
    Add(a, 0);
    Add(b, 0);
    Add(b, 2);
    Nth<CShadowAdron>(b, 1).distance = 8.0f;
    Nth<CShadowAdron>(b, 1).mode = 2;
    out.Copy(a);
    out.Interpolate(a, b, 0.25f);
    ASSERT_EQ(Kinds(out), (std::vector<int32_t>{0, 2}));
    // The shadow's distance grows from 0, so a quarter of the way it is 8 * 0.25 = 2. The mode is
    // a choice, not an amount, and is taken over whole.
    EXPECT_FLOAT_EQ(Nth<CShadowAdron>(out, 1).distance, 2.0f);
    EXPECT_EQ(Nth<CShadowAdron>(out, 1).mode, 2);
    // The sources are left as they were.
    EXPECT_EQ(a.decorations.size(), 1u);
    EXPECT_EQ(b.decorations.size(), 2u);
}

TEST(AdronList, CountsTwoApartBlendTheFillOnly) {
    CAdronList a, b, out;
    Add(b, 1);
    Add(b, 1);
    a.fill.colour = 0xFF000000;
    b.fill.colour = 0xFF0000FF;
    out.Interpolate(a, b, 0.5f);
    EXPECT_TRUE(out.decorations.empty());
    EXPECT_EQ(out.fill.colour, Mix(0xFF000000, 0xFF0000FF, 0.5f));
}

TEST(AdronList, ListOfAnotherLengthStartsFromA) {
    // This list holds three decorations while a holds one: it becomes a's
    // sequence, so no decoration is read past the end of a's list.
    CAdronList a, b, out;
    Add(a, 1);
    Add(b, 1);
    Nth<CEdgeAdron>(b, 0).width = 5.0f;
    for (int32_t kind : {3, 3, 3})
        Add(out, kind);
    out.Interpolate(a, b, 0.5f);
    ASSERT_EQ(Kinds(out), std::vector<int32_t>{1});
    // Halfway between the default width 3 and 5 is 4; the three old frames leave no trace.
    EXPECT_FLOAT_EQ(Nth<CEdgeAdron>(out, 0).width, 4.0f);
}

TEST(AdronList, BlendsIntoOneOfItsSources) {
    CAdronList list, b;
    Add(list, 1);
    Add(b, 1);
    Add(b, 5);
    Nth<CEdgeAdron>(b, 0).width = 9.0f;
    // Here the result is also the first source, so its old width has to be read before it is
    // overwritten: (3 + 9) / 2 = 6. The added kind 5 must not disturb that either.
    list.Interpolate(list, b, 0.5f);
    ASSERT_EQ(Kinds(list), (std::vector<int32_t>{1, 5}));
    EXPECT_FLOAT_EQ(Nth<CEdgeAdron>(list, 0).width, 6.0f);
}

} // namespace
