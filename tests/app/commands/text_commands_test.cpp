// The Edit menu's conversion of a Text figure into a Figure Text figure,
// run through the main frame (not shown) on the sample project.
#include "app/shell/main_frame.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/text_object.h"
#include "main_frame_fixture.h"
#include "scene/sample_project.h"
#include "scene/undo_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The id by which both the enabled check and the run below name the conversion.
constexpr int kCmdConvertText = 32957;

class TextCommandsTest : public CMainFrameTest {
protected:
    void SetUp() override {
        CMainFrameTest::SetUp();
        OpenSample();
    }
    // Walks the objects in scene order and gives the index of the first whose type name matches
    // exactly, case included ("star" is stored in lower case). It gives -1 when no object has that
    // name.
    int IndexOf(const std::string& type) const {
        for (int i = 0; i < scene->GetObjectCount(); ++i) {
            if (scene->GetObjectAt(i)->GetTypeName() == type)
                return i;
        }
        return -1;
    }
};

TEST_F(TextCommandsTest, ConvertingTheCurrentTextIsOneUndoStepInItsPlace) {
    const int index = IndexOf("Text");
    ASSERT_GE(index, 0);
    CGraph& text = *scene->GetObjectAt(index);
    scene->SelectOnly(*scene->GetObjectAt(IndexOf("star")));
    EXPECT_FALSE(Enabled(kCmdConvertText)) << "only a Text figure converts";
    scene->SelectOnly(text);
    // The words and the position are copied out before the command runs, because afterwards
    // another object sits at this index and text must not be read again.
    const std::string words = dynamic_cast<CTextObject&>(text).GetTextAttrib().text;
    const CFPoint position = text.GetTransform().position;
    const int count = scene->GetObjectCount();
    ASSERT_TRUE(Enabled(kCmdConvertText));

    EXPECT_TRUE(frame->Commands().Run(kCmdConvertText));
    ASSERT_EQ(scene->GetObjectCount(), count);
    // Fetched anew by the old index. With the count unchanged, finding the Figure Text here means
    // it took the Text figure's place in the order and was not added at the end.
    CGraph* converted = scene->GetObjectAt(index);
    ASSERT_EQ(converted->GetTypeName(), "Figure Text");
    EXPECT_EQ(scene->GetCurrentObject(), converted);
    EXPECT_FALSE(dynamic_cast<CFigureTextObject&>(*converted).GetOutline().empty());
    EXPECT_FLOAT_EQ(converted->GetTransform().position.x, position.x);
    EXPECT_FLOAT_EQ(converted->GetTransform().position.y, position.y);
    EXPECT_FALSE(Enabled(kCmdConvertText)) << "a Figure Text figure does not convert again";

    // Undo runs just once. Had removing the Text and inserting its replacement been two steps, the
    // count or the type checked below would be wrong.
    frame->Commands().Run(kCmdEditUndo);
    ASSERT_EQ(scene->GetObjectCount(), count);
    const auto* back = dynamic_cast<const CTextObject*>(scene->GetObjectAt(index));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTypeName(), "Text");
    EXPECT_EQ(back->GetTextAttrib().text, words);
}

} // namespace
