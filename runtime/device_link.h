// The device link: one stream connection (TCP, or USB through usbmux) between
// the editor and a device. Every text and the current interface's name go over
// it as one OSC message in a frame: a 4-byte big-endian length, then that many
// bytes (length 0 is a keep-alive). All of it runs on the main thread over a
// non-blocking socket.
#pragma once

#include "foundation/base.h"

struct ENGINE;
struct WINDOW;

// At most this many payload bytes leave per frame.
constexpr u32 LINK_SEND_CHUNK = 65536;
// A keep-alive follows more than this many milliseconds without a send.
constexpr u32 LINK_KEEPALIVE_MS = 10000;
// Peer input reads at most this many bytes per frame.
constexpr u32 LINK_RECEIVE_PER_FRAME = 1 << 20;
// The link's buffer for dropping a frame over the budget, taken once.
constexpr u32 LINK_DISCARD_BUFFER = 1 << 16;
// Ids in the upload dialog.
enum : u32 {
    UPLOAD_CANCEL_ID = 2,
    UPLOAD_PROGRESS_ID = 10,
};

// One frame waiting to be sent (the head is the one in the send state).
struct LINK_FRAME {
    LINK_FRAME* next;
    u32 serial; // increases per frame; an upload waits for its own
    u32 headerLength;
    u32 payloadLength;
    u8* payload; // after the header in the same block
    u8 header[256];
};

// Connects the link (kind SOCKET_TCP or SOCKET_USB; a USB link with a name
// connects to that device). 1 on success, 0 on failure (no link then).
int Engine_ConnectDevice(ENGINE* engine, u32 ip, u32 port, i32 kind, const char* deviceName);
// Closes the link and clears both the send and the receive state.
void Engine_CloseLink(ENGINE* engine);
// Sends the text as a "/vdml" frame and waits in the upload dialog until it
// has left. 0 when the user cancelled or the link was lost, else 1. While a
// received text is being handled the frame is only queued (1).
int Engine_UploadText(ENGINE* engine, const char* text);
int Engine_UploadTextN(ENGINE* engine, const char* text, u32 length);
// One OSC message with a blob argument, in a frame, with the same dialog.
int Engine_UploadOsc(ENGINE* engine, WINDOW* parent, const char* address, const void* bytes, u32 size);
void Engine_SendSynchro(ENGINE* engine, i32 mode);
void Engine_SendCurrentInterface(ENGINE* engine);
// The frame's link steps: the keep-alive check, one send of the frame in the
// send state (at most LINK_SEND_CHUNK payload bytes) and the peer input.
void Engine_LinkKeepAlive(ENGINE* engine);
void Engine_LinkSendStep(ENGINE* engine);
void Engine_HandlePeerInput(ENGINE* engine);
// Handles one whole received payload of n bytes.
void Engine_HandleFrame(ENGINE* engine, const u8* payload, u32 n);
// Reads a window-tree text into the host window the way a peer's "/vdml" is
// read: refused (0, last error set, nothing read) when its schema is newer;
// 0 with the reason in the last error when the read stopped part way (what was
// read stays). The project-received callback follows a whole read only.
// stage, when given, tells which of the engine's receive stages a failure is.
int Engine_ReadText(ENGINE* engine, const char* text, i32* stage = nullptr);
int Engine_ResetOscSocket(ENGINE* engine);
// The upload dialog's step: a frame, then more of the frame waited for until
// the socket would block within a part of the frame's time (8 ms).
int Engine_FrameTimer(WINDOW* dialog, void* engine);
void Engine_PushUpload(ENGINE* engine);
long Engine_UploadDialogMessage(WINDOW* window, int message, long a, long b, long c);
// The frames waiting to be sent, the one in the send state included.
u32 Engine_QueuedFrames(const ENGINE* engine);
