#include "editor/editor_filters.h"

#include "editor/editor_document.h"
#include "windows/window.h"

long Editor_FilterDestroy(WINDOW* window, int message, long a, long b, long c)
{
    EditorWindowHandle* h = Editor_GetHandle(window);
    long r = Window_CallClassMessage(window, message, a, b, c);
    if (h) EditorWindowHandle_Discard(h);
    return r;
}

long Editor_ObjectFilter(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_DESTROY) return Editor_FilterDestroy(window, message, a, b, c);
    return Window_CallClassMessage(window, message, a, b, c);
}

long Editor_ContainerFilter(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_DESTROY) return Editor_FilterDestroy(window, message, a, b, c);
    return Window_CallClassMessage(window, message, a, b, c);
}
