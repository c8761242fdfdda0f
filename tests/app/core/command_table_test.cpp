/*
 * Checks how menu strings are split into a shown text and a shortcut, and how a command table
 * drives its actions. The first test passes the same string to CommandMenuText and CommandKey and
 * compares both halves. The second gives the table handlers and rules that capture local
 * variables, so flipping a flag and calling UpdateActions changes what an action shows, while a
 * counter tells which handlers ran.
 */
#include "app/core/command_table.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text;
    const char* shown;
    const char* key; // portable text, empty for none
};

TEST(CommandTable, MenuTextsSplitIntoTextAndKey) {
    // The key follows a tab or a long run of blanks, yet the two blanks inside "Send Object  to
    // Back" belong to the text. Blanks around a key and its plus signs drop out, and portable text
    // writes Delete as Del.
    const TextCase cases[] = {
        {"&New\tCtrl+N", "&New", "Ctrl+N"},
        {"Cu&t\t Ctrl+X", "Cu&t", "Ctrl+X"},
        {"Delete &Graphic Object\tCtrl + Delete", "Delete &Graphic Object", "Ctrl+Del"},
        {"&Play-Stop          F5", "&Play-Stop", "F5"},
        {"TimeLine        F9", "TimeLine", "F9"},
        {"&Visit homepage-> \t   ", "&Visit homepage->", ""},
        {"Send Object  to Back", "Send Object  to Back", ""},
        {"&Cancel Selection Area\t Ctrl+Alt+D", "&Cancel Selection Area", "Ctrl+Alt+D"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommandMenuText(QString::fromUtf8(c.text)).toStdString(), c.shown);
        EXPECT_EQ(CommandKey(QString::fromUtf8(c.text))
                      .toString(QKeySequence::PortableText)
                      .toStdString(),
                  c.key);
    }
}

TEST(CommandTable, ActionsFollowHandlerAndRule) {
    CCommandTable table;
    bool allowed = false;
    bool on = false;
    int runs = 0;
    table.Add({1, "&File", "&Built", [&] { ++runs; }, [&] { return allowed; }, [&] { return on; },
               QKeySequence()});
    // Adds ten where the first handler adds one, so the total tells them apart: 1 + 10 = 11 once
    // each has run.
    table.Add({2, "&File", "&Always", [&] { runs += 10; }, {}, {}, QKeySequence()});

    EXPECT_FALSE(table.Action(1)->isEnabled());
    // A disabled command refuses to run. Its handler is not called either, or runs would be 2
    // after the trigger below.
    EXPECT_FALSE(table.Run(1));
    allowed = true;
    on = true;
    table.UpdateActions();
    EXPECT_TRUE(table.Action(1)->isEnabled());
    EXPECT_TRUE(table.Action(1)->isChecked());
    table.Action(1)->trigger();
    EXPECT_EQ(runs, 1);

    // A command without a rule is always enabled; an id not listed runs
    // nothing.
    EXPECT_TRUE(table.RuleEnables(2));
    EXPECT_TRUE(table.Action(2)->isEnabled());
    EXPECT_TRUE(table.Run(2));
    EXPECT_EQ(runs, 11);
    EXPECT_FALSE(table.RuleEnables(3));
    EXPECT_FALSE(table.Run(3));
    ASSERT_EQ(table.Menus().size(), 1u);
    // Both commands share one menu entry, which lists their ids in the order they were added.
    EXPECT_EQ(table.Menus()[0].second, (std::vector<int>{1, 2}));
}

} // namespace
