// Taking a device's project. The device may send a text at any time; one that
// would replace the project is only read while the user's download waits for
// it, so that unsaved work cannot be overwritten behind the user's back.
#include "editor/tavik/download.h"

#include <cstdio>
#include <cstring>

#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/tavik/plugin.h"
#include "runtime/engine.h"

namespace {

struct DOWNLOAD_STATE {
    u8 pending = 0;                       // "<DOWNLOAD/>" went out, no project came yet
    u8 arriving = 0;                      // the project text taken is being read
    ENGINE_RECEIVED_CB chained = nullptr; // the project-received callback found at install
    void* chainedContext = nullptr;
};

DOWNLOAD_STATE Download;

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    return p;
}

int Download_Check(ENGINE*, const char* text, void*)
{
    if (Download_IsOscAnswer(text)) return 1;
    if (!Download.pending) {
        fprintf(stderr, "tavik: a text from the device that no download asked for was ignored\n");
        return 0;
    }
    Download.pending = 0;
    Download.arriving = 1;
    // The reader replaces the layout: nothing may stay selected in it.
    Editor_ClearSelection();
    return 1;
}

// The received tree replaces the document: the old pairs do not fit it, and
// the file the user had open is not what the device holds.
void Download_TakeDocument()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    Undo_Clear(&d->history, 0);
    d->history.savedLost = 1;
    d->projectPath.Clear();
    d->projectOpen = 1;
    TavikPlugin_UpdateTitle();
    Editor_RebuildInspector();
    Editor_UpdateTitle();
    Editor_RefreshInspector();
    // The resolution combo and the zoom follow the received project's size.
    TavikPlugin_UpdateResolution(0);
}

void Download_Received(void*)
{
    if (Download.chained) Download.chained(Download.chainedContext);
    if (!Download.arriving) return;
    Download.arriving = 0;
    Download_TakeDocument();
}

void Download_Failed(ENGINE*, const char* reason, i32 stage, void*)
{
    cstring<256> copy;
    copy.Assign(reason ? reason : "");
    bool mine = Download.arriving || (stage == ENGINE_RECEIVE_DROPPED && Download.pending);
    if (stage == ENGINE_RECEIVE_PARTIAL) {
        // What was read stays in the layout, as after a whole read.
        if (Download.chained) Download.chained(Download.chainedContext);
        if (Download.arriving) Download_TakeDocument();
    }
    if (!mine) {
        fprintf(stderr, "tavik: %s\n", copy.text);
        return;
    }
    Download.pending = Download.arriving = 0;
    Editor_ShowError(copy.text);
}

} // namespace

void TavikPlugin_BeginDownload()
{
    Download.pending = 1;
    Download.arriving = 0;
}

void TavikPlugin_CancelDownload() { Download.pending = Download.arriving = 0; }

int TavikPlugin_DownloadPending() { return Download.pending; }

void TavikPlugin_InstallReceiveHooks(ENGINE* engine)
{
    if (!engine) return;
    engine->onCheckReceivedText = Download_Check;
    engine->onReceiveFailed = Download_Failed;
    if (engine->onProjectReceived != Download_Received) {
        Download.chained = engine->onProjectReceived;
        Download.chainedContext = engine->projectReceivedContext;
        engine->onProjectReceived = Download_Received;
        engine->projectReceivedContext = nullptr;
    }
}

int Download_IsOscAnswer(const char* text)
{
    if (!text) return 0;
    const char* p = SkipBlanks(text);
    if (!*p) return 0;
    while (*p) {
        // "<OSC" then a blank or the end of the tag.
        if (strncmp(p, "<OSC", 4) != 0) return 0;
        p += 4;
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '/') return 0;
        char quote = 0;
        for (; *p; p++) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            } else if (*p == '<') {
                return 0;
            } else if (*p == '>') {
                break;
            }
        }
        // Only empty elements: a closing '/' right before '>'.
        if (*p != '>' || p[-1] != '/') return 0;
        p = SkipBlanks(p + 1);
    }
    return 1;
}
