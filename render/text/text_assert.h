// Fatal checks of the text engine's invariants: the message names the source
// (without extension), the function and the failed condition, then the
// process stops.
#pragma once

[[noreturn]] void Text_AssertFail(const char* file, const char* function, const char* condition);

#define TEXT_ASSERT(file, condition)                                                                                   \
    do {                                                                                                               \
        if (!(condition)) Text_AssertFail(file, __func__, #condition);                                                 \
    } while (0)
