// The program's MIDI client: client "VondEditor" with its ports "VondEditor
// OutputPort" and "VondEditor InputPort", the lists of the system's MIDI
// sources and destinations, and the notices that they changed. Names are
// UTF-8. The device link installs its procedures at start; until it does,
// the client keeps its own endpoint tables.
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

// The procedures the client calls: on a set-up change (from the backend's
// thread), for every MIDI packet arriving at the input port (bytes, count,
// time stamp in milliseconds of the monotonic clock, source index), and to
// re-read the endpoint tables.
struct MIDICLIENT_PROCS {
    void (*notify)();
    void (*read)(const u8* bytes, int count, u64 milliseconds, int source);
    void (*refreshEndpoints)();
};
void MidiClient_SetProcs(const MIDICLIENT_PROCS* procs);

enum {
    MIDI_SOURCES = 0,
    MIDI_DESTINATIONS = 1,
};

struct MIDICLIENT_BACKEND {
    // Opens the client with its two ports; false when the system has no MIDI.
    bool (*open)(const char* clientName, const char* outputPort, const char* inputPort);
    void (*close)();
    // The endpoints of one direction other than the client's own.
    void (*list)(int direction, std::vector<std::string>* names);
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
// Backends call these: a set-up change, and a packet from a source.
void MidiClient_Notify();
void MidiClient_Deliver(const u8* bytes, int count, u64 milliseconds, int source);

// The in-memory backend of the tests: endpoints they set, and whether the
// client is open with which names.
struct MIDICLIENT_MEMORY {
    std::vector<std::string> sources, destinations;
    bool failOpen;
    bool open;
    std::string client, output, input;
};
MIDICLIENT_MEMORY& MidiClient_Memory();
const MIDICLIENT_BACKEND* MidiClient_MemoryBackend();
