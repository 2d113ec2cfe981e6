// The MIDI client and its endpoint tables.
#include <mutex>

#include "host/midi_client.h"

#include "foundation/clock.h"

namespace {

constexpr int MAX_ENDPOINTS = 64;

const MIDICLIENT_BACKEND* s_backend;
MIDICLIENT_PROCS s_procs;
bool s_procsSet;
bool s_open;
std::recursive_mutex* s_tableMutex[2]; // sources, destinations
std::vector<MIDIENDPOINT> s_tables[2];

MIDICLIENT_MEMORY s_memory;

bool MemoryOpen(const char* client, const char* output, const char* input)
{
    if (s_memory.failOpen) return false;
    s_memory.open = true;
    s_memory.client = client;
    s_memory.output = output;
    s_memory.input = input;
    return true;
}
void MemoryClose()
{
    s_memory.open = false;
    s_memory.connected.clear();
    s_memory.ownPorts[0].clear();
    s_memory.ownPorts[1].clear();
}
void MemoryList(int direction, std::vector<MIDIENDPOINT>* endpoints)
{
    *endpoints = direction == MIDI_SOURCES ? s_memory.sources : s_memory.destinations;
    // Listed endpoints without an address get one that no own port uses.
    for (size_t i = 0; i < endpoints->size(); i++)
        if (!(*endpoints)[i].address) (*endpoints)[i].address = 0x10000u + u32(direction) * 0x1000u + u32(i);
}
bool MemoryCreate(u32 kind, const char* name, u32* address, std::string* error)
{
    if (!s_memory.open || kind > 1) {
        *error = "Virtual MIDI ports need the ALSA sequencer (/dev/snd/seq)";
        return false;
    }
    *address = 0x100u + s_memory.nextOwn++;
    s_memory.ownPorts[kind].push_back(MIDIENDPOINT(*address, s_memory.client, name));
    return true;
}
void MemoryDelete(u32 address)
{
    for (auto& ports : s_memory.ownPorts)
        for (size_t i = 0; i < ports.size(); i++)
            if (ports[i].address == address) ports.erase(ports.begin() + long(i));
}
bool MemoryConnect(u32 source)
{
    if (!s_memory.open) return false;
    s_memory.connected.push_back(source);
    return true;
}
void MemoryDisconnect(u32 source)
{
    for (size_t i = 0; i < s_memory.connected.size(); i++)
        if (s_memory.connected[i] == source) {
            s_memory.connected.erase(s_memory.connected.begin() + long(i));
            return;
        }
}
bool MemorySend(u32 destination, const u8* bytes, u32 count, u64 time)
{
    s_memory.sent.push_back({destination, false, std::vector<u8>(bytes, bytes + count), time});
    return true;
}
bool MemoryPublish(u32 source, const u8* bytes, u32 count, u64 time)
{
    s_memory.sent.push_back({source, true, std::vector<u8>(bytes, bytes + count), time});
    // The cable hands the message straight to the joined own destination.
    for (auto& cable : s_memory.cables)
        if (cable.first == source)
            MidiClient_DeliverOwn(cable.second, bytes, int(count), time ? time : Time_Microseconds());
    return true;
}
const MIDICLIENT_BACKEND MEMORY = {MemoryOpen,    MemoryClose,      MemoryList, MemoryCreate, MemoryDelete,
                                   MemoryConnect, MemoryDisconnect, MemorySend, MemoryPublish};

const MIDICLIENT_BACKEND* B() { return s_backend ? s_backend : &MEMORY; }

// Stand-in for the device link's refresh until it installs its own.
void RefreshTables() { MidiClient_RefreshTables(); }

} // namespace

void MidiClient_RefreshTables()
{
    for (int d = 0; d < 2; d++) {
        std::vector<MIDIENDPOINT> endpoints;
        if (s_open) B()->list(d, &endpoints);
        if (endpoints.size() > MAX_ENDPOINTS) endpoints.resize(MAX_ENDPOINTS);
        if (!s_tableMutex[d]) continue;
        std::lock_guard<std::recursive_mutex> lock(*s_tableMutex[d]);
        s_tables[d] = std::move(endpoints);
    }
}

void MidiClient_SetProcs(const MIDICLIENT_PROCS* procs)
{
    s_procsSet = procs != nullptr;
    s_procs = procs ? *procs : MIDICLIENT_PROCS();
}

void MidiClient_SetBackend(const MIDICLIENT_BACKEND* backend) { s_backend = backend; }

void MidiClient_Start()
{
    for (auto& m : s_tableMutex)
        if (!m) m = new std::recursive_mutex;
    // The results are not checked further: a client that failed leaves the
    // tables empty.
    s_open = B()->open("VondEditor", "VondEditor OutputPort", "VondEditor InputPort");
    if (s_procsSet && s_procs.refreshEndpoints)
        s_procs.refreshEndpoints();
    else
        RefreshTables();
}

void MidiClient_Stop()
{
    if (s_open) B()->close();
    s_open = false;
    for (int d = 0; d < 2; d++) {
        if (!s_tableMutex[d]) continue;
        {
            std::lock_guard<std::recursive_mutex> lock(*s_tableMutex[d]);
            s_tables[d].clear();
        }
        delete s_tableMutex[d];
        s_tableMutex[d] = nullptr;
    }
}

bool MidiClient_IsOpen() { return s_open; }

int MidiClient_EndpointCount(int direction)
{
    if (direction < 0 || direction > 1 || !s_tableMutex[direction]) return 0;
    std::lock_guard<std::recursive_mutex> lock(*s_tableMutex[direction]);
    return int(s_tables[direction].size());
}

bool MidiClient_EndpointName(int direction, int index, std::string* name)
{
    if (direction < 0 || direction > 1 || !s_tableMutex[direction] || !name) return false;
    std::lock_guard<std::recursive_mutex> lock(*s_tableMutex[direction]);
    if (index < 0 || size_t(index) >= s_tables[direction].size()) return false;
    *name = s_tables[direction][size_t(index)].port;
    return true;
}

bool MidiClient_Endpoint(int direction, int index, MIDIENDPOINT* endpoint)
{
    if (direction < 0 || direction > 1 || !s_tableMutex[direction] || !endpoint) return false;
    std::lock_guard<std::recursive_mutex> lock(*s_tableMutex[direction]);
    if (index < 0 || size_t(index) >= s_tables[direction].size()) return false;
    *endpoint = s_tables[direction][size_t(index)];
    return true;
}

void MidiClient_LockTable(int direction)
{
    if (direction >= 0 && direction <= 1 && s_tableMutex[direction]) s_tableMutex[direction]->lock();
}

void MidiClient_UnlockTable(int direction)
{
    if (direction >= 0 && direction <= 1 && s_tableMutex[direction]) s_tableMutex[direction]->unlock();
}

bool MidiClient_CreatePort(u32 kind, const char* name, u32* address, std::string* error)
{
    if (!s_open) {
        *error = "Virtual MIDI ports need the ALSA sequencer (/dev/snd/seq)";
        return false;
    }
    return B()->createPort(kind, name, address, error);
}

void MidiClient_DeletePort(u32 address)
{
    if (s_open) B()->deletePort(address);
}

bool MidiClient_ConnectFrom(u32 source) { return s_open && B()->connectFrom(source); }

void MidiClient_DisconnectFrom(u32 source)
{
    if (s_open) B()->disconnectFrom(source);
}

bool MidiClient_SendTo(u32 destination, const u8* bytes, u32 count, u64 time)
{
    return s_open && B()->sendTo(destination, bytes, count, time);
}

bool MidiClient_Publish(u32 ownSource, const u8* bytes, u32 count, u64 time)
{
    return s_open && B()->publish(ownSource, bytes, count, time);
}

void MidiClient_Notify()
{
    if (s_procsSet && s_procs.notify)
        s_procs.notify();
    else
        RefreshTables();
}

void MidiClient_Deliver(const u8* bytes, int count, u64 microseconds, u32 source)
{
    if (s_procsSet && s_procs.read) s_procs.read(bytes, count, microseconds, source);
}

void MidiClient_DeliverOwn(u32 destination, const u8* bytes, int count, u64 microseconds)
{
    if (s_procsSet && s_procs.readOwn) s_procs.readOwn(destination, bytes, count, microseconds);
}

bool MidiClient_MemoryReceive(u32 source, const u8* bytes, u32 count, u64 time)
{
    for (u32 connected : s_memory.connected)
        if (connected == source) {
            MidiClient_Deliver(bytes, int(count), time ? time : Time_Microseconds(), source);
            return true;
        }
    return false;
}

MIDICLIENT_MEMORY& MidiClient_Memory() { return s_memory; }

const MIDICLIENT_BACKEND* MidiClient_MemoryBackend() { return &MEMORY; }
