// Set-up for the host built-in tests: the runtime fixture with the host
// function catalogue registered, and one call that runs a script text as a
// function of an object and describes its result.
#pragma once

#include <string>

#include "runtime/builtins.h"
#include "script/vm.h"
#include "tests/runtime/runtime_fixture.h"

struct BUILTIN_RESULT {
    std::string values;     // the result's text form ("1,2.500000,'a'"), or "error: ..." when it did not compile
    SCOPE* scope = nullptr; // the scope the first result value refers to, when it is an object reference
};

class BuiltinsTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        Engine_RegisterCatalogue(engine);
    }

    // Runs text as the body of a script of object (the root object when null).
    BUILTIN_RESULT Run(const std::string& text, OBJECT* object = nullptr)
    {
        BUILTIN_RESULT out;
        static int serial = 0;
        std::string header = "t" + std::to_string(++serial) + "()";
        SCRIPT* s = Object_AddScript(object ? object : rootObject, header.c_str());
        if (!s) {
            out.values = "error: no script";
            return out;
        }
        s->source.Assign(text.c_str());
        if (!Script_Compile(s)) {
            out.values = "error: " + Str(&engine->vm.error);
        } else {
            u32 n = 0;
            SCRIPT_VALUE* v = Parser_Run(&engine->vm, &s->functionSymbol.code, &n, nullptr, nullptr, 0);
            dstring text;
            Parser_FormatValues(v, n, &text, 10);
            out.values = Str(&text);
            out.scope = n ? Object_ScopeFromValue(Tavik_ScopeParserType(), v) : nullptr;
        }
        delete s;
        return out;
    }
    std::string Eval(const std::string& expression, OBJECT* object = nullptr)
    {
        return Run("return " + expression + ";", object).values;
    }
};
