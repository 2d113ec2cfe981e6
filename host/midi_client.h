// The program's MIDI client: client "VondEditor" with its ports "VondEditor
// OutputPort" and "VondEditor InputPort", the lists of the system's MIDI
// sources and destinations, and the notices that they changed. Names are
// UTF-8. The device link installs its procedures at start; until it does,
// the client keeps its own endpoint tables.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

// The procedures the client calls, on the backend's thread: on a set-up
// change; for every MIDI message arriving at the input port (bytes, count,
// time stamp in microseconds of Time_Microseconds, the source's address); for
// every message arriving at one of the program's own destinations (its
// address, bytes, count, time); and to re-read the endpoint tables.
struct MIDICLIENT_PROCS {
    void (*notify)();
    void (*read)(const u8* bytes, int count, u64 microseconds, u32 source);
    void (*refreshEndpoints)();
    void (*readOwn)(u32 destination, const u8* bytes, int count, u64 microseconds);
};
void MidiClient_SetProcs(const MIDICLIENT_PROCS* procs);

enum {
    MIDI_SOURCES = 0,
    MIDI_DESTINATIONS = 1,
};

// One endpoint of the system: its address (client << 8 | port on ALSA), the
// name of its client and its own name.
struct MIDIENDPOINT {
    u32 address = 0;
    std::string client, port;
    MIDIENDPOINT() = default;
    MIDIENDPOINT(const char* portName) : port(portName) {}
    MIDIENDPOINT(u32 a, std::string c, std::string p) : address(a), client(std::move(c)), port(std::move(p)) {}
};

struct MIDICLIENT_BACKEND {
    // Opens the client with its two ports; false when the system has no MIDI.
    bool (*open)(const char* clientName, const char* outputPort, const char* inputPort);
    void (*close)();
    // The endpoints of one direction other than the client's own.
    void (*list)(int direction, std::vector<MIDIENDPOINT>* endpoints);
    // An own port others read from (kind 0) or write to (kind 1); its address,
    // or false with the reason in *error.
    bool (*createPort)(u32 kind, const char* name, u32* address, std::string* error);
    void (*deletePort)(u32 address);
    // Routes a source into the input port, or stops doing so.
    bool (*connectFrom)(u32 source);
    void (*disconnectFrom)(u32 source);
    // One whole message from the output port to a destination, or from an own
    // source to its subscribers; time in microseconds of Time_Microseconds,
    // 0 = now. False when the message was dropped.
    bool (*sendTo)(u32 destination, const u8* bytes, u32 count, u64 time);
    bool (*publish)(u32 ownSource, const u8* bytes, u32 count, u64 time);
};
void MidiClient_SetBackend(const MIDICLIENT_BACKEND* backend);
// ALSA's sequencer (System:Announce gives the change notices; a reader
// thread delivers the input).
const MIDICLIENT_BACKEND* MidiClient_Alsa();

// Start-up, in order: the two endpoint mutexes, the client and its ports, the
// first reading of the endpoint tables. Failures leave the tables empty.
void MidiClient_Start();
// Shutdown: the ports and client, then the mutexes.
void MidiClient_Stop();
bool MidiClient_IsOpen();

// The client's own tables (at most 64 entries each), read under their mutex.
int MidiClient_EndpointCount(int direction);
bool MidiClient_EndpointName(int direction, int index, std::string* name);
bool MidiClient_Endpoint(int direction, int index, MIDIENDPOINT* endpoint);
// Holds a direction's table (recursive) across several reads.
void MidiClient_LockTable(int direction);
void MidiClient_UnlockTable(int direction);
// Re-reads both tables from the backend (the first 64 endpoints of each).
void MidiClient_RefreshTables();
// The backend's own ports, connections and sends; false while closed.
bool MidiClient_CreatePort(u32 kind, const char* name, u32* address, std::string* error);
void MidiClient_DeletePort(u32 address);
bool MidiClient_ConnectFrom(u32 source);
void MidiClient_DisconnectFrom(u32 source);
bool MidiClient_SendTo(u32 destination, const u8* bytes, u32 count, u64 time);
bool MidiClient_Publish(u32 ownSource, const u8* bytes, u32 count, u64 time);
// Backends call these: a set-up change, a message from a source into the
// input port, a message into an own destination.
void MidiClient_Notify();
void MidiClient_Deliver(const u8* bytes, int count, u64 microseconds, u32 source);
void MidiClient_DeliverOwn(u32 destination, const u8* bytes, int count, u64 microseconds);

// The in-memory backend of the tests: endpoints they set (an address of 0 is
// given one), whether the client is open with which names, its own ports,
// the sources routed into the input port, every message sent, and a cable
// that joins own sources to own destinations.
struct MIDICLIENT_SENT {
    u32 address; // the destination, or the own source
    bool published;
    std::vector<u8> bytes;
    u64 time;
};
struct MIDICLIENT_MEMORY {
    std::vector<MIDIENDPOINT> sources, destinations;
    bool failOpen;
    bool open;
    std::string client, output, input;
    std::vector<MIDIENDPOINT> ownPorts[2]; // by kind
    std::vector<u32> connected;
    std::vector<MIDICLIENT_SENT> sent;
    std::vector<std::pair<u32, u32>> cables; // own source -> own destination
    u32 nextOwn;
};
MIDICLIENT_MEMORY& MidiClient_Memory();
const MIDICLIENT_BACKEND* MidiClient_MemoryBackend();
// A message from a listed source: delivered when it is routed into the
// input port (false otherwise).
bool MidiClient_MemoryReceive(u32 source, const u8* bytes, u32 count, u64 time);

// Events the ALSA sequencer refused because its pool was full.
u64 MidiClient_AlsaDropped();
