// The MIDI client's procedures: endpoint names, table refreshes and the
// deliveries of the backend's reader thread into the port handler.
#include <cstdint>
#include <cstdio>

#include "host/midi_client.h"
#include "link/midi_ports.h"

bool Midi_EndpointDisplayName(const MIDIENDPOINT& endpoint, char* out, u32 size)
{
    if (!out || size == 0) return false;
    // The output is emptied first, so a false return leaves an empty string.
    out[0] = 0;
    if (endpoint.port.empty() || endpoint.port.size() >= 128) return false;
    // Client "Synth" with port "Out" gives "Synth Out". Client "Synth" with port "Synth" gives
    // just "Synth". snprintf truncates either form to size.
    if (!endpoint.client.empty() && endpoint.client.size() < 128 && endpoint.client != endpoint.port)
        snprintf(out, size, "%s %s", endpoint.client.c_str(), endpoint.port.c_str());
    else
        snprintf(out, size, "%s", endpoint.port.c_str());
    return true;
}

void Midi_RefreshEndpoints() { MidiClient_RefreshTables(); }

void Midi_NotifyProc() { Midi_RefreshEndpoints(); }

void Midi_ReadProc(u32 destination, const u8* bytes, int count, u64 time)
{
    // The count > 0 test comes before the u32 conversion, so a negative count never becomes a huge
    // length.
    if (count > 0) Midi_Ports.ReadOwn(destination, bytes, u32(count), time);
}

void Midi_InputPortReadProc(const u8* bytes, int count, u64 time, u32 source)
{
    if (count > 0) Midi_Ports.ReadInput(bytes, u32(count), time, source);
}

void Midi_SendProc(void*, void* context, const u8* bytes, u32 count, u64 time, void*)
{
    // The context carries the own source's address as an integer, as CreateVirtual stores it.
    MidiClient_Publish(u32(uintptr_t(context)), bytes, count, time);
}

void Midi_Install()
{
    // Static, so the table outlives this call for the client to keep using.
    static const MIDICLIENT_PROCS procs = {Midi_NotifyProc, Midi_InputPortReadProc, Midi_RefreshEndpoints,
                                           Midi_ReadProc};
    MidiClient_SetProcs(&procs);
}
