/*
 * Checks that Mac_Swap32 reverses the byte order of a 32-bit value.
 */
#include <gtest/gtest.h>

#include "host/mac.h"

TEST(MacHelpers, SwapReversesTheBytes)
{
    EXPECT_EQ(Mac_Swap32(0x11223344u), 0x44332211u);
}
