// Fixture for the panel tests: the control classes registered, fonts served
// from memory (any size and style) and a main-loop step that does nothing, so
// modal loops run through their idle hook alone.
#pragma once

#include <csignal>
#include <cstring>
#include <vector>

#include "controls/controls.h"
#include "foundation/mem.h"
#include "foundation/start.h"
#include "render/resources/resource_manager.h"
#include "tests/support/control_skins.h"
#include "tests/support/test_font_source.h"
#include "tests/support/test_fonts.h"
#include "tests/support/window_test_util.h"
#include "windows/modal.h"

// Contract violations end the program with abort() and print nothing.
#define EXPECT_ABORT(statement) EXPECT_EXIT(statement, ::testing::KilledBySignal(SIGABRT), "^$")

class PanelTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        TestControls_Register();
        Resource_AddSource(&Resource_Manager, &source);
        saved = *Sys_GetLayers();
        Sys_GetLayers()->pumpEvents = [] { return 1; };
        Sys_GetLayers()->renderFrame = [](int) {};
        Sys_GetLayers()->fileSystemPoll = [] {};
    }

    void TearDown() override
    {
        Window_SetIdleHook(nullptr, nullptr);
        Window_DestroyChildren(root);
        if (Window_Globals.defaultFont) Resource_Release(&Resource_Manager, Window_Globals.defaultFont);
        Window_Globals.defaultFont = nullptr;
        WindowTest::TearDown();
        *Sys_GetLayers() = saved;
        Resource_RemoveSource(&Resource_Manager, &source);
    }

    // Sets the default font for new windows to the given size.
    static void UseDefaultFont(int size)
    {
        RESOURCE_ENTRY* font = Resource_GetFont(&Resource_Manager, nullptr, size, 0);
        Window_SetDefaultFont(font);
        Resource_Release(&Resource_Manager, font);
    }

    static int FontSizeOf(WINDOW* window)
    {
        RESOURCE_ENTRY* font = Window_GetFont(window);
        return font ? int(font->request.size) : -1;
    }

    TestFontSource source;
    SYS_LAYERS saved{};
};
