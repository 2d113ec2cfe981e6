// The daemon's "Setup" text under arbitrary bytes: whatever is read is
// written, read and written again, and both writes are equal.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

#include "daemon/setup.h"
#include "foundation/base.h"

namespace daemon_setup_fuzz {

inline void Check(bool ok)
{
    if (!ok) abort();
}

inline void Collect(const SETUP_TARGET* t, void* context)
{
    Setup_AppendTarget(static_cast<string*>(context), t->kind, t->direction, t->local.text, t->host.text,
                       t->remote.text);
}

inline void Run(const u8* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    dstring first, second;
    Setup_Parse(input.c_str(), Collect, &first);
    Check(Setup_Parse(first.text ? first.text : "", Collect, &second) == 1);
    Check(first.length == second.length);
    Check(first.length == 0 || std::string(first.text, first.length) == std::string(second.text, second.length));
}

} // namespace daemon_setup_fuzz
