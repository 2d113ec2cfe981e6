// The engine started for real on the runtime fixture's host window: loopback
// sockets on the fixed OSC ports and the in-process MIDI and keyboard/mouse
// ports. The tests that use it hold the CTest resource lock "net".
#pragma once

#include "link/kbmouse_ports.h"
#include "runtime/engine.h"
#include "tests/runtime/engine_test_util.h"

class EngineNetTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // The start makes its own root object.
        engine->rootObject = nullptr;
        delete rootObject;
        rootObject = nullptr;
    }
    void TearDown() override
    {
        Stop();
        RuntimeTest::TearDown();
    }
    bool Start()
    {
        if (!Engine_Start(engine, host, 1000, 800, ENGINE_EDITOR_BUDGET)) return false;
        rootObject = engine->rootObject;
        return true;
    }
    void Stop()
    {
        Engine_Stop(engine);
        // Keyboard/mouse ports live as long as the engine record.
        for (KBMOUSE_TARGET& k : engine->kbMouseTargets)
            if (k.port) {
                KbMouse_Ports.DeletePort(k.port);
                k.port = nullptr;
            }
        rootObject = nullptr;
    }
};
