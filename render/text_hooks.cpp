// The one table of text-engine host functions, empty until installers fill it.
#include "render/text_hooks.h"

TEXT_HOOKS Text_Hooks = {};
