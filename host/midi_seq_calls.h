// Every ALSA sequencer call the MIDI client's ALSA backend makes, in one
// table, so that a test can stand in for the sequencer and record what the
// backend asks of it. libasound's MIDI coder is not in the table: it is
// always the real one.
#pragma once

#include <alsa/asoundlib.h>

struct MIDISEQ_CALLS {
    int (*open)(snd_seq_t** seq, const char* name, int streams, int mode);
    int (*close)(snd_seq_t* seq);
    int (*setClientName)(snd_seq_t* seq, const char* name);
    int (*clientId)(snd_seq_t* seq);
    int (*createSimplePort)(snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type);
    int (*deleteSimplePort)(snd_seq_t* seq, int port);
    int (*connectFrom)(snd_seq_t* seq, int myPort, int srcClient, int srcPort);
    int (*disconnectFrom)(snd_seq_t* seq, int myPort, int srcClient, int srcPort);
    int (*allocNamedQueue)(snd_seq_t* seq, const char* name);
    int (*freeQueue)(snd_seq_t* seq, int queue);
    int (*controlQueue)(snd_seq_t* seq, int queue, int type, int value, snd_seq_event_t* event);
    int (*getQueueStatus)(snd_seq_t* seq, int queue, snd_seq_queue_status_t* status);
    int (*drainOutput)(snd_seq_t* seq);
    int (*eventOutputDirect)(snd_seq_t* seq, snd_seq_event_t* event);
    int (*eventInput)(snd_seq_t* seq, snd_seq_event_t** event);
    int (*pollDescriptorsCount)(snd_seq_t* seq, short events);
    int (*pollDescriptors)(snd_seq_t* seq, struct pollfd* fds, unsigned int space, short events);
    int (*queryNextClient)(snd_seq_t* seq, snd_seq_client_info_t* info);
    int (*queryNextPort)(snd_seq_t* seq, snd_seq_port_info_t* info);
};

// The calls the ALSA backend uses from its next open on (null: libasound's).
void MidiClient_SetAlsaCalls(const MIDISEQ_CALLS* calls);
