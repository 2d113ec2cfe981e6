// Whether this test process runs in its own network namespace.
#pragma once

bool Link_Isolated();

#define LINK_REQUIRE_ISOLATION()                                                                                       \
    if (!Link_Isolated()) GTEST_SKIP() << "no network namespace of our own: the hub would broadcast"
