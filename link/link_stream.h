// Link streams: TCP connections accepted on port 9000 and connections to port
// 9000 of devices attached by USB. Each carries OSC packets wrapped in frames,
// a 4-byte big-endian length followed by that many bytes, in both directions.
//
// A stream record is read by one thread (the one that polls the hub's streams)
// and written by any thread that sends to a peer. Only the reading thread
// closes a socket; a sender that fails marks the stream broken and the reader
// closes it. Every close bumps the record's generation, so that a peer that
// still points at a record taken by another connection knows it lost its
// stream.
#pragma once

#include <atomic>

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/socket.h"
#include "foundation/str.h"
#include "foundation/thread.h"

// The largest frame taken whole; a longer one is read and dropped.
constexpr u32 LINKFRAME_MAX = 0x80000;
// A frame that is still incomplete this long after its header closes the stream.
constexpr u64 LINKFRAME_TIMEOUT_MS = 10000;
// A send waits at most this long for room.
constexpr u32 LINKSTREAM_SEND_WAIT_MS = 1000;
// The placeholder address of a USB stream.
constexpr u32 LINK_USB_IP = 0x01010101;
constexpr u32 LINK_STREAM_PORT = 9000;

struct LINKSTREAMLIST;

struct LINKSTREAM : element<LINKSTREAMLIST, LINKSTREAM> {
    SOCKET* socket;       // null: closed
    u32 ip, port;         // peer address (LINK_USB_IP and 9000 for USB)
    cstring<128> address; // USB device identifier; empty for TCP and when closed
    u32 headerCount;      // bytes of the length field received (0..4)
    u8 header[4];
    u32 payloadCount;            // payload bytes received of the current frame
    u32 frameLength;             // length of the current frame once its header is complete
    bool dropping;               // the current frame is longer than LINKFRAME_MAX: read and dropped
    u64 frameStartMs;            // when the current frame's header began
    std::atomic<u32> generation; // bumped by every close, never 0
    std::atomic<bool> broken;    // a send failed; the reader closes the stream
    std::atomic<bool> peered;    // an announcement made a peer of this connection
    u64 openedMs;                // when the connection was taken
    MUTEX* sendLock;             // one frame at a time; taken last of all locks
    u8 payload[LINKFRAME_MAX];

    LINKSTREAM();
    ~LINKSTREAM();
    LINKSTREAM(const LINKSTREAM&) = delete;
    LINKSTREAM& operator=(const LINKSTREAM&) = delete;
};

struct LINKSTREAMLIST : list<LINKSTREAMLIST, LINKSTREAM> {};

// Empty links, no socket, address 0, empty text, counts 0 (the generation and
// the send lock stay).
void LinkStream_Init(LINKSTREAM* s);
// Closes the stream and unlinks it from its list.
void LinkStream_Delete(LINKSTREAM* s);
// Closes the socket when there is one, empties the address text, forgets any
// partial frame and bumps the generation. Only the reading thread calls it.
void LinkStream_Close(LINKSTREAM* s);
// Deletes and frees every record of the list.
void LinkStream_DeleteAll(LINKSTREAMLIST* list);
// Takes one pending connection of the listener; true when one was taken.
bool LinkStream_Accept(LINKSTREAM* s, SOCKET* listener);
// A new USB socket (16384-byte buffers) connected to the port of the first
// attached device that accepts; ip only has to be non-zero.
bool LinkStream_ConnectAnyUsb(LINKSTREAM* s, u32 ip, u32 port);
// The same for the device with that identifier; ip becomes LINK_USB_IP.
bool LinkStream_ConnectUsb(LINKSTREAM* s, u32 port, const char* deviceName);
// Blocking mode (value & 255 != 0) or not; without a socket returns value.
int LinkStream_SetOption(LINKSTREAM* s, int value);
// True when something waits (no wait beyond 1 ms); false without a socket.
bool LinkStream_IsReadable(LINKSTREAM* s);
// Reads what waits, without blocking for more, and resumes across calls.
// 1 with *payload and *length set when a whole frame arrived (the payload
// stays valid until the next read), else 0. A frame of length 0 is a
// keep-alive and is skipped; a frame longer than LINKFRAME_MAX is read and
// dropped. A peer that closed, a read error, a broken stream or a frame still
// incomplete LINKFRAME_TIMEOUT_MS after its header closes the record. *time
// is Time_Microseconds at return.
int LinkStream_ReadFrame(LINKSTREAM* s, const u8** payload, u32* length, u64* time);
// Sends the length and the payload as one send under the send lock; true when
// all of it went out. A failure marks the stream broken. false without a
// socket or when generation (unless 0) is no longer the record's.
bool LinkStream_WriteFrame(LINKSTREAM* s, const void* bytes, u32 length, u32 generation = 0);
// True while the record has a socket (any thread).
bool LinkStream_HasSocket(LINKSTREAM* s);
// True while the record holds the connection of that generation with a socket.
bool LinkStream_IsOpen(LINKSTREAM* s, u32 generation);
