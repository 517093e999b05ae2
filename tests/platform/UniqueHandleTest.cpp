// The handle owner: closes exactly once, never closes the invalid value, moves ownership.
#include <gtest/gtest.h>

#include "platform/UniqueHandle.h"

namespace {

// A "handle" is a counter that its close call increments, so every close can be seen.
struct CountingTraits {
    using Handle = int*;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle closes) noexcept {
        ++*closes;
        return true;
    }
};
using Counted = platform::UniqueHandle<CountingTraits>;

}  // namespace

TEST(UniqueHandleTest, ClosesOnceWhenItGoesAndNeverWhenReleased) {
    int closes = 0;
    { Counted owner(&closes); }
    EXPECT_EQ(closes, 1);
    int kept = 0;
    {
        Counted owner(&kept);
        EXPECT_EQ(owner.release(), &kept);
        EXPECT_FALSE(owner.valid());
    }
    EXPECT_EQ(kept, 0);
    Counted none;  // the invalid value is never handed to the close call
    none.reset();
    EXPECT_FALSE(none);
}

TEST(UniqueHandleTest, ResetClosesTheOldHandleAndTakesTheNew) {
    int first = 0, second = 0;
    Counted owner(&first);
    owner.reset(&second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(owner.get(), &second);
    owner.reset();
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(owner.valid());
}

TEST(UniqueHandleTest, MovingTransfersOwnershipAndAssignmentClosesTheTarget) {
    int source = 0, target = 0;
    {
        Counted from(&source);
        Counted constructed(std::move(from));
        EXPECT_FALSE(from.valid());
        EXPECT_EQ(constructed.get(), &source);
        Counted assigned(&target);
        assigned = std::move(constructed);
        EXPECT_EQ(target, 1);  // what the target held is closed at once
        EXPECT_EQ(source, 0);
        Counted& alias = assigned;
        assigned = std::move(alias);  // a self-move keeps the handle open
        EXPECT_EQ(assigned.get(), &source);
        EXPECT_EQ(source, 0);
    }
    EXPECT_EQ(source, 1);
    EXPECT_EQ(target, 1);
}
