#include "window_test_util.h"

TEST_F(WindowTest, Placeholder)
{
    EXPECT_TRUE(Window_IsWindow(root));
}
