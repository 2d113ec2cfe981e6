#include "foundation/base.h"

static_assert(FOURCC("_WND") == 0x5F574E44u, "first character in the top byte");
