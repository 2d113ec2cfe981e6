/*
 * Writes the failed check to stderr and flushes it, so the message is out before abort ends the
 * process.
 */
#include "render/text/text_assert.h"

#include <cstdio>
#include <cstdlib>

void Text_AssertFail(const char* file, const char* function, const char* condition)
{
    fprintf(stderr, "%s: %s: Assertion `%s' failed.\n", file, function, condition);
    fflush(stderr);
    abort();
}
