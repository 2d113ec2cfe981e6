// The commands that open windows or talk to the device: the connection
// dialog (or the disconnection), the synchro mode, the MIDI map, the help of
// a script built-in, and the reload of resources and skins.
#include "controls/edit.h"
#include "editor/edit_commit.h"
#include "editor/editor_document.h"
#include "editor/mapping/mapping.h"
#include "editor/tavik/commands.h"
#include "editor/tavik/commands_local.h"
#include "editor/tavik/connection.h"
#include "editor/tavik/plugin.h"
#include "foundation/start.h"
#include "render/resources/resource_manager.h"
#include "render/resources/skins.h"
#include "runtime/afterload.h"
#include "runtime/device_link.h"
#include "runtime/engine.h"
#include "runtime/project_header.h"
#include "windows/modal.h"
#include "windows/window_xml.h"

// Creates a FRAME child of the main window and runs it modally. Returns the modal result, or -1
// after showing the error when creation fails. TavikCommand_Connect relies on that -1 through its
// check for a result of 0 or more.
int TavikCommand_RunFrame(const char* title, WINDOW_MESSAGEPROC proc, i32 width, i32 height, bool centred)
{
    WINDOW* main = Editor_Document.mainWindow;
    WINDOW* frame = Window_Create(
        "FRAME", title, main, 0, [proc](WINDOW* f) { Window_SetMessageProc(f, proc, 1); },
        Window_MakeLayout(0, 0, width, height, 0));
    if (!frame) {
        Editor_ShowError();
        return -1;
    }
    if (centred && Window_IsWindow(frame)) Window_CenterInParent(frame);
    int result = Window_DoModal(frame, nullptr, nullptr);
    // The frame may already be gone when the modal loop ends, so it is destroyed only if it still
    // exists.
    if (Window_IsWindow(frame)) Window_Destroy(frame);
    return result;
}

namespace {

// What a device that was just connected receives: its reset, the request for
// the OSC targets, the synchro mode and the whole project.
void SendProject(ENGINE* engine)
{
    // The order is fixed: reset, OSC request, synchro mode, download header, each top-level window
    // of the design, then the design window's own message. A child whose XML fails stops the loop,
    // but the text gathered so far is still uploaded.
    WINDOW* design = Editor_Document.rootDesign;
    dstring* text = &EditRedoText;
    text->Clear();
    text->Append("<RESET/><OSC request=\"1\"/>");
    text->AppendFormat("<SYNCHRO mode=\"%d\"/>", i32(engine->synchroTarget.mode));
    TavikPlugin_UpdateTitle();
    Engine_WriteDownloadHeader(engine, text);
    for (WINDOW* c = design ? design->first : nullptr; c; c = c->next)
        if (!Window_WriteXml(c, text, WINDOW_XML_ALL, 0, 0)) break;
    // The text's address travels as the message's first argument.
    if (Window_IsWindow(design)) Window_SendMessage(design, MSG_XML_WRITE_TAG, long(text), 0, 0);
    // Nothing is sent, not even the current interface, when the text holds no buffer.
    if (!text->text) return;
    Engine_UploadText(engine, text->text);
    Engine_SendCurrentInterface(engine);
}

} // namespace

void TavikCommand_Connect()
{
    ENGINE* engine = TavikCommand_Engine();
    // With a link already open, the command resets the engine's OSC socket and returns without
    // opening the dialog.
    if (engine->link) {
        Engine_ResetOscSocket(engine);
        return;
    }
    // The dialog connects the runtime itself; its procedure sizes it.
    int result = TavikCommand_RunFrame("Connection", Connect_Message, 420, 300, true);
    // A failed frame (-1), or no link after the dialog, skips the transfer. CONNECT_UPLOAD sends
    // this project to the device. Any other result asks the device for its own project and marks
    // the document open.
    if (result >= 0 && engine->link) {
        if (result == CONNECT_UPLOAD) {
            Engine_Nop(engine);
            Sys_Pump();
            SendProject(engine);
        } else {
            Engine_UploadText(engine, "<DOWNLOAD/>");
            Editor_Document.projectOpen = 1;
        }
    }
    TavikCommand_FocusDesign();
}

void TavikCommand_Synchro()
{
    ENGINE* engine = TavikCommand_Engine();
    // Toggles the mode: 0 becomes 3, and any other mode becomes 0.
    Engine_SendSynchro(engine, engine->synchroTarget.mode == 0 ? 3 : 0);
    TavikCommand_FocusDesign();
}

void TavikCommand_MidiMap()
{
    // The list sizes itself when it starts.
    TavikCommand_RunFrame("Midi Mapping", MidiMap_Message, 100, 100, false);
    TavikCommand_FocusDesign();
}

void TavikCommand_ReloadResources()
{
    SKINMANAGER* skins = &TavikCommand_Engine()->linkState.skins;
    // The sources are refreshed before the skins reload, and the main window is then invalidated
    // so that it repaints.
    Resource_RefreshSources(skins->resources);
    Skin_Reload(skins);
    if (Window_IsWindow(Editor_Document.mainWindow)) Window_Invalidate(Editor_Document.mainWindow);
}

// ---- Help ------------------------------------------------------------------------------------

namespace {

// Set only while TavikCommand_ShowHelp's frame runs; TavikHelp_Message reads it on MSG_INIT.
const char* HelpText = nullptr;

} // namespace

long TavikHelp_Message(WINDOW* window, int message, long a, long b, long c)
{
    if (message == MSG_INIT) {
        Window_Create("BUTTON", "Close", window, int(FOURCC("clos")), nullptr,
                      Window_MakeLayout(10, 10, 100, 20, 0x11));
        WINDOW* edit = Window_Create("EDIT", "No Help", window, int(FOURCC("help")), nullptr,
                                     Window_MakeLayout(10, 10, 10, 40, 0x33));
        if (edit) {
            Edit_SetStyle(edit, 4);
            // A null or empty text leaves the field's "No Help".
            if (HelpText && *HelpText) Window_SetText(edit, HelpText);
        }
        return Window_CallClassMessage(window, message, a, b, c);
    }
    if (message == MSG_BUTTON_PUSHED && a == long(FOURCC("clos"))) {
        Window_EndModal(window, 1);
        return 1;
    }
    return Window_CallClassMessage(window, message, a, b, c);
}

void TavikCommand_ShowHelp(const char* text)
{
    HelpText = text;
    TavikCommand_RunFrame("Help", TavikHelp_Message, 320, 200, true);
    // Cleared again, so any later help frame shows "No Help" unless it is given text.
    HelpText = nullptr;
}
