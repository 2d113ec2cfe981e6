// The standard controls and their start-up registration, in one include for
// the code that creates dialogs from them.
#pragma once

#include "controls/frame.h"
#include "controls/progress.h"
#include "controls/registration.h"
#include "controls/scrollbar.h"
