// Message numbers shared by the window system's notifications, the platform's
// input events, the controls' notifications and the window-tree XML hooks, and
// the debug log that prints them.
#pragma once

#include "foundation/base.h"

struct WINDOW;

// The numbers fall into ranges by source: 0x1 to 0x12 window-system notifications, 0x1A to 0x1D
// the XML hooks, 0x20 to 0x32 pointer and keyboard input, 0x40 and 0x41 hints, 0x100 to 0x180
// control notifications, 0x200 and 0x300 documents and dragging, and 0xF001 for a platform window
// message.
enum : int {
    // Window_DefaultMessage answers 1 to this number and 0 to every other one.
    MSG_CREATE = 0x1,
    MSG_DESTROY = 0x2,
    MSG_MOVE = 0x3,
    MSG_SIZE = 0x4,
    // Argument a is a string pointer cast to long; Window_SetText passes the whole text here when
    // it is longer than the window's stored copy.
    MSG_SETTEXT = 0x5,
    // Argument a is the caller's out string, which may be null; a non-zero reply is taken as the
    // string pointer Window_GetText returns.
    MSG_GETTEXT = 0x6,
    MSG_SETFOCUS = 0x7,
    MSG_HIGHLIGHT = 0x8,
    MSG_CARET = 0x9,
    MSG_TIMER = 0xA,
    MSG_SETFONT = 0xB,
    MSG_SIZEAUTO = 0xC,
    MSG_CLOSE = 0xD,
    MSG_COMMAND = 0xE,
    // Argument a is 1 when shown and 0 when hidden, sent after the visible flag has changed.
    MSG_SHOW = 0xF,
    MSG_INIT = 0x10,
    MSG_GET_INIT = 0x11,
    MSG_GET_CONFIG = 0x12,
    MSG_XML_READ = 0x1A,
    MSG_XML_WRITE = 0x1B,
    // Argument b carries the read flags and the parse event described in window_xml.h.
    MSG_XML_READ_TAG = 0x1C,
    MSG_XML_WRITE_TAG = 0x1D,
    MSG_MOUSEMOVE = 0x20,
    MSG_LBUTTONDOWN = 0x21,
    MSG_LBUTTONDBLCLK = 0x22,
    MSG_LBUTTONTRPLCLK = 0x23,
    MSG_LBUTTONUP = 0x24,
    MSG_MBUTTONDOWN = 0x25,
    MSG_MBUTTONUP = 0x26,
    MSG_RBUTTONDOWN = 0x27,
    MSG_RBUTTONUP = 0x28,
    MSG_VWHEELDOWN = 0x29,
    MSG_VWHEELUP = 0x2A,
    MSG_VWHEELLEFT = 0x2B,
    MSG_VWHEELRIGHT = 0x2C,
    MSG_MOUSEENTER = 0x2D,
    MSG_MOUSELEAVE = 0x2E,
    MSG_MOUSE_HIT = 0x2F,
    MSG_KEYDOWN = 0x30,
    MSG_KEYUP = 0x31,
    MSG_CHAR = 0x32,
    MSG_SETHINT = 0x40,
    MSG_GETHINT = 0x41,
    MSG_TEXT_CHANGED = 0x100,
    MSG_TEXTPOS_CHANGED = 0x101,
    MSG_ROW_SELECTED = 0x110,
    MSG_ROW_DLBCLICKED = 0x111,
    MSG_COLUMN_SELECTED = 0x120,
    MSG_COLUMN_DLBCLICKED = 0x121,
    MSG_ITEM_DELETE = 0x130,
    MSG_ITEM_SELECTED = 0x131,
    MSG_ITEM_OPENED = 0x132,
    MSG_ITEM_CHECKED = 0x133,
    MSG_ITEM_MENU = 0x134,
    MSG_ITEM_DRAGGED = 0x135,
    MSG_ITEM_DRAGENTER = 0x136,
    MSG_ITEM_DRAGLEAVE = 0x137,
    MSG_ITEM_DRAGDROP = 0x138,
    MSG_BUTTON_PUSHED = 0x140,
    MSG_POS_CHANGED = 0x150,
    MSG_CHANGE_BEGIN = 0x160,
    MSG_CHANGE_END = 0x161,
    MSG_CHANGE_CANCEL = 0x162,
    // Argument a is the new position, sent after it is stored and the screen transform updated.
    MSG_HSCROLL_SET = 0x170,
    MSG_HSCROLL_LEFT = 0x171,
    MSG_HSCROLL_RIGHT = 0x172,
    MSG_VSCROLL_SET = 0x173,
    MSG_VSCROLL_UP = 0x174,
    MSG_VSCROLL_DOWN = 0x175,
    MSG_CONTENT_MOVED = 0x180,
    MSG_DOCUMENT_OPEN = 0x200,
    MSG_DOCUMENT_DROP = 0x201,
    MSG_DRAG_ENTER = 0x300,
    MSG_DRAG_MOVE = 0x301,
    MSG_DRAG_LEAVE = 0x302,
    MSG_DRAG_DROP = 0x303,
    MSG_OSWINDOW_MESSAGE = 0xF001,
};

// The name of a message number, null for numbers without one.
const char* Window_MessageName(int message);

// Debug log on the standard error stream.
void Window_LogMessage(int message, const char* file, int line, const char* function);
void Window_LogHeader(const char* file, const char* function, int line);
void Window_LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Window_DumpTree(WINDOW* window, const char* file, int line, const char* function);
void Window_DumpTreeNode(WINDOW* window, int depth, WINDOW* target, int* counter);
