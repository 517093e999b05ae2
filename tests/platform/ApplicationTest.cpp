// The application object: message box caption, wait cursor nesting, current application.
#include <gtest/gtest.h>

#include "common/TestSupport.h"

TEST(ApplicationTest, MessageBoxIsCaptionedWithTheApplicationName) {
    // Constructing the test application makes it CApplication::Current(); AppMessageBox records
    // into its ui instead of showing anything.
    testsupport::TestApplication app("launcher");
    EXPECT_EQ(CApplication::Current(), &app);
    AppMessageBox("Data segment not found.");
    ASSERT_EQ(app.ui.shown.size(), 1u);
    EXPECT_EQ(app.ui.shown[0].text, "Data segment not found.");
    EXPECT_EQ(app.ui.shown[0].caption, "launcher");
    EXPECT_EQ(app.ui.shown[0].style, 0x30u);
}

TEST(ApplicationTest, WaitCursorNestsAndIsRestored) {
    // Takes the default name, since only the cursor state is checked.
    testsupport::TestApplication app;
    {
        CWaitCursor outer;
        EXPECT_TRUE(app.ui.waitCursorOn);
        { CWaitCursor inner; }
        EXPECT_TRUE(app.ui.waitCursorOn);
    }
    EXPECT_FALSE(app.ui.waitCursorOn);
    // Exactly two changes, on for the outer cursor and off when it ends: the inner cursor neither
    // shows nor restores it again.
    EXPECT_EQ(app.ui.waitCursorChanges, 2);
}
