// Shared set-up for window tests: a root window, a recording driver and a few
// helpers to make plain windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_driver.h"
#include "render/resources/resource_manager.h"
#include "windows/window.h"

// Every test starts with a fresh root covering 1000 x 800 and default globals.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A plain window linked as the last child of parent (the root when null), laid out at rect.
    WINDOW* Make(WINDOW* parent, int x, int y, int w, int h, u32 id = 0);

    WINDOW* root = nullptr;
};

// Messages seen by LoggingMessage, as "name:window-label:a".
std::vector<std::string>& MessageLog();
long LoggingMessage(WINDOW* window, int message, long a, long b, long c);
