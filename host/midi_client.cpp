// The MIDI client and its endpoint tables.
#include <mutex>

#include "host/midi_client.h"

namespace {

constexpr int MAX_ENDPOINTS = 64;

const MIDICLIENT_BACKEND* s_backend;
MIDICLIENT_PROCS s_procs;
bool s_procsSet;
bool s_open;
std::recursive_mutex* s_tableMutex[2]; // sources, destinations
std::vector<std::string> s_tables[2];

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
void MemoryClose() { s_memory.open = false; }
void MemoryList(int direction, std::vector<std::string>* names)
{
    *names = direction == MIDI_SOURCES ? s_memory.sources : s_memory.destinations;
}
const MIDICLIENT_BACKEND MEMORY = {MemoryOpen, MemoryClose, MemoryList};

const MIDICLIENT_BACKEND* B() { return s_backend ? s_backend : &MEMORY; }

// Stand-in for the device link's refresh until it installs its own.
void RefreshTables()
{
    for (int d = 0; d < 2; d++) {
        std::vector<std::string> names;
        if (s_open) B()->list(d, &names);
        if (names.size() > MAX_ENDPOINTS) names.resize(MAX_ENDPOINTS);
        if (!s_tableMutex[d]) continue;
        std::lock_guard<std::recursive_mutex> lock(*s_tableMutex[d]);
        s_tables[d] = std::move(names);
    }
}

} // namespace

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
    *name = s_tables[direction][size_t(index)];
    return true;
}

void MidiClient_Notify()
{
    if (s_procsSet && s_procs.notify)
        s_procs.notify();
    else
        RefreshTables();
}

void MidiClient_Deliver(const u8* bytes, int count, u64 milliseconds, int source)
{
    if (s_procsSet && s_procs.read) s_procs.read(bytes, count, milliseconds, source);
}

MIDICLIENT_MEMORY& MidiClient_Memory() { return s_memory; }

const MIDICLIENT_BACKEND* MidiClient_MemoryBackend() { return &MEMORY; }
