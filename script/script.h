// The script engine's data side in one include: values, tokens, symbols,
// scopes, code blocks, the context, operators and reference-counted objects.
#pragma once

#include "script/lexer.h"
#include "script/operators.h"
#include "script/rcobject.h"
#include "script/symbol.h"
#include "script/value.h"
