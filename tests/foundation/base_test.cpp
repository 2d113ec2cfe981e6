#include <gtest/gtest.h>

#include "foundation/base.h"

TEST(Base, FourCharacterCodesPutTheFirstCharacterInTheTopByte)
{
    EXPECT_EQ(FOURCC("_WND"), 0x5F574E44u);
    EXPECT_EQ(FOURCC("vdo "), 0x76646F20u);
}
