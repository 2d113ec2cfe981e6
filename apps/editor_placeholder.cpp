/*
 * Prints that the editor program is not built yet and exits with status 0.
 */
#include <cstdio>

int main()
{
    std::puts("Tavik Editor is not built yet: the libraries and tests are built, the editor program comes later.");
    return 0;
}
