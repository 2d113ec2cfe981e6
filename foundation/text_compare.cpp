// Natural-order comparison: digit runs compare by value, so file2 sorts
// before file10.
#include "foundation/str_local.h"
#include "foundation/text.h"

i32 Str_CompareNatural(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    // An empty string sorts before any non-empty one.
    if (!*a || !*b) return *a ? 1 : *b ? -1 : 0;
    while (*a && *b) {
        if (Str_IsDigitChar(*a) && Str_IsDigitChar(*b)) {
            u32 va = 0, vb = 0, la = 0, lb = 0;
            // Each pointer ends behind its own digit run, so the next pass resumes after both
            // numbers.
            for (; Str_IsDigitChar(*a); a++, la++) va = va * 10u + u32(*a - '0');
            for (; Str_IsDigitChar(*b); b++, lb++) vb = vb * 10u + u32(*b - '0');
            if (va != vb) return va > vb ? 1 : -1;
            if (la != lb) return la > lb ? 1 : -1; // 01 after 1
            continue;
        }
        // Case-folded order decides first, so "apple" sorts before "Banana"; bytes above 127 turn
        // negative through the signed cast, fold unchanged and so sort before ASCII.
        i32 fa = Str_ToUpper((signed char)*a), fb = Str_ToUpper((signed char)*b);
        if (fa != fb) return fa < fb ? -1 : 1;
        if (*a != *b) return (signed char)*a < (signed char)*b ? -1 : 1; // 'A' before 'a'
        a++;
        b++;
    }
    if (!*a && !*b) return 0;
    return *a ? 1 : -1;
}
