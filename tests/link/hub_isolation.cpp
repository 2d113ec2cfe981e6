// The hub tests run in a network namespace of their own with only loopback
// up, so that the hub's broadcasts and its ports 8001 and 9000 stay inside the
// test process. Without the right to make one the tests that need the network
// skip themselves (Link_Isolated).
#include <sched.h>
#include <stdlib.h>

#include "tests/link/hub_isolation.h"

namespace {

bool Link_Isolate()
{
    if (unshare(CLONE_NEWNET) != 0) return false;
    return system("ip link set lo up >/dev/null 2>&1") == 0;
}

const bool s_isolated = Link_Isolate();

} // namespace

bool Link_Isolated() { return s_isolated; }
