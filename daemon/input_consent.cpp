// Keyboard/mouse consent.
#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/alert.h"
#include "daemon/daemon.h"
#include "daemon/daemon_windows.h"
#include "daemon/input_consent.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "foundation/xml.h"
#include "host/oswindow.h"
#include "host/prefs.h"
#include "host/pump.h"
#include "link/hub.h"
#include "render/gfx.h"
#include "windows/modal.h"
#include "windows/timer.h"

namespace {

typedef std::pair<std::string, std::string> NAMEAT; // name, address

std::mutex s_lock; // a leaf lock: the policy runs under the hub's mutexes
std::set<NAMEAT> s_allowed;
std::set<NAMEAT> s_seen;                     // asked, queued or logged in this run
std::set<std::string> s_savedWithoutAddress; // names of saved keyboard/mouse lines without one
std::vector<NAMEAT> s_pending;
NAMEAT s_askingAbout; // the name and address whose alert is open
bool s_headless = false;
bool s_asking = false;
bool s_askingGone = false; // its peer left while it was open

// The open question (main thread only): its frame, whether it was drawn
// and how many frames its OS window had presented then, whether that frame
// is on screen and since when its first moment counts, whether its buttons
// take clicks yet, whether they were out of sight at the last look and
// whether the user clicked into it since it was ready.
struct CONSENT_QUESTION {
    WINDOW* frame = nullptr;
    bool drawn = false;
    u32 drawnPresents = 0;
    bool shown = false;
    u64 shownMs = 0;
    bool ready = false;
    bool hidden = false;
    bool clicked = false;
};
CONSENT_QUESTION s_question;

int ReadAllowed(XML_TAG* tag, void*, i32 event)
{
    static cstring<8> name, address;
    if (event == XML_EVENT_CLOSE || tag->Compare("ALLOW") != 0) return 0;
    name.Assign("name");
    address.Assign("address");
    cstring<256> value;
    cstring<128> at;
    Xml_TakeAttrString(&tag->attributes, &address, &at);
    if (Xml_TakeAttrString(&tag->attributes, &name, &value)) s_allowed.insert({value.text, at.text});
    return 0;
}

void SaveAllowed()
{
    dstring text;
    for (const NAMEAT& entry : s_allowed) {
        text.Append("<ALLOW name=\"");
        text.AppendEscaped(entry.first.c_str(), "\"\\");
        text.Append("\"");
        if (!entry.second.empty()) {
            text.Append(" address=\"");
            text.AppendEscaped(entry.second.c_str(), "\"\\");
            text.Append("\"");
        }
        text.Append("/>\n");
    }
    if (!Mac_WritePrefString("AllowInput", &text)) Mac_Log("Tavik Daemon: the input consent could not be saved\n");
}

// The length of the UTF-8 sequence at p (1 to 4), or 0 when it is not one.
int Utf8Length(const unsigned char* p, u32* code)
{
    unsigned char c = p[0];
    int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0) return 0;
    u32 v = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int i = 1; i < n; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = v << 6 | (p[i] & 0x3F);
    }
    static const u32 least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *code = v;
    return n;
}

// Marks that change the order or the look of the text around them.
bool IsFormatMark(u32 code)
{
    return (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF || (code >= 0x80 && code < 0xA0);
}

// The user's saved line names the peer but no address, so it cannot tell
// this peer from another host of that name: say what makes it count again.
void LogUnaddressedRefusal(const NAMEAT& asker, const char* portName)
{
    std::string name = DaemonApp_LogText(asker.first.c_str()), at = DaemonApp_LogText(asker.second.c_str());
    Mac_Log("Tavik Daemon: \"%s\" (%s) asked for \"%s\" and was refused: its saved connection in \"Setup\" has "
            "no address, so any computer could use that name. To allow it, add address=\"%s\" at the end of its "
            "KBMOUSETARGET line (before \"/>\") in %s, or connect it again in the settings window on a desktop\n",
            name.c_str(), at.c_str(), DaemonApp_LogText(portName).c_str(), at.c_str(),
            DaemonApp_LogText(Prefs_GetPath()).c_str());
}

// How often a question drawn but not yet presented looks again, and how
// often an open one looks whether it can be seen: a compositing desktop
// tells nobody that a window went over it.
constexpr u32 QUESTION_SHOWN_POLL_MS = 10;
constexpr u32 QUESTION_SEEN_POLL_MS = 30;

// The window with the OS window the question is shown in: its own, or the
// settings window.
WINDOW* TopOf(WINDOW* window)
{
    while (window && !window->osWindow) window = Window_GetParent(window);
    return window;
}

// Whether the user may not see the question's buttons: where they are, its
// OS window is covered by another window, not mapped or minimised.
bool Question_OutOfSight(WINDOW* frame)
{
    WINDOW* top = TopOf(frame);
    if (!top) return false; // drawn on no screen: nothing to tell
    WINDOWRECT allow, refuse, os;
    Window_GetScreenRect(Window_FindById(frame, 1), &allow);
    Window_GetScreenRect(Window_FindById(frame, 2), &refuse);
    Window_GetScreenRect(top, &os);
    i32 left = std::min(allow.x, refuse.x), upper = std::min(allow.y, refuse.y);
    i32 right = std::max(allow.x + allow.width, refuse.x + refuse.width);
    i32 lower = std::max(allow.y + allow.height, refuse.y + refuse.height);
    GFXRECT row = {left - os.x, upper - os.y, right - left, lower - upper};
    return Mac_IsOSWindowAreaCovered(&Gfx_Driver, top->osWindow, &row);
}

void Question_SetReady(bool ready)
{
    CONSENT_QUESTION& q = s_question;
    if (q.ready == ready) return;
    q.ready = ready;
    if (!ready) q.clicked = false;
    for (u32 id : {1u, 2u}) Window_Enable(Window_FindById(q.frame, id), ready ? 1 : 0);
}

// The question is on screen once its OS window has presented a frame drawn
// with it: a window of its own is mapped by then (its first present waits
// for that). Its buttons take clicks once it has been seen for
// CONSENT_READY_MS; until then, and while it is open, a timer on its frame
// looks again. Out of sight where its buttons are, it is dimmed; seen again,
// it is drawn again and its moment starts anew from that frame's present.
void Question_Refresh()
{
    CONSENT_QUESTION& q = s_question;
    if (!Window_IsWindow(q.frame) || !q.drawn) return;
    OSWindow* screen = Window_GetOSWindow(q.frame);
    if (!q.shown && !q.hidden) {
        if (screen && screen->presentCount == q.drawnPresents) {
            Window_SetTimer(q.frame, QUESTION_SHOWN_POLL_MS, 0);
            return;
        }
        q.shown = true;
        q.shownMs = Time_Milliseconds();
    }
    if (Question_OutOfSight(q.frame)) {
        q.hidden = true;
        q.shown = false;
        Question_SetReady(false);
        Window_SetTimer(q.frame, QUESTION_SEEN_POLL_MS, 0);
        return;
    }
    if (q.hidden) {
        // What shows there now may be what the window over it left: the
        // moment counts from the next frame on screen.
        q.hidden = false;
        q.drawnPresents = screen ? screen->presentCount : 0;
        Window_Invalidate(q.frame);
        Window_SetTimer(q.frame, QUESTION_SHOWN_POLL_MS, 0);
        return;
    }
    u64 on = Time_Milliseconds() - q.shownMs;
    if (!q.ready && on >= CONSENT_READY_MS) Question_SetReady(true);
    u64 left = q.ready ? QUESTION_SEEN_POLL_MS : CONSENT_READY_MS - on;
    Window_SetTimer(q.frame, u32(std::min<u64>(left, QUESTION_SEEN_POLL_MS)), 0);
}

// Drawn for the first time: the moment starts when that frame is on screen,
// for only then can a click meant for what was there before land on it.
int Question_Redraw(WINDOW* frame, int width, int height)
{
    if (frame == s_question.frame && !s_question.drawn) {
        OSWindow* screen = Window_GetOSWindow(frame);
        s_question.drawn = true;
        s_question.drawnPresents = screen ? screen->presentCount : 0;
        Window_SetTimer(frame, QUESTION_SHOWN_POLL_MS, 0);
    }
    return Window_CallClassRedraw(frame, width, height);
}

bool IsKeyMessage(int message) { return message == MSG_KEYDOWN || message == MSG_KEYUP || message == MSG_CHAR; }

bool IsLeftPress(int message)
{
    return message == MSG_LBUTTONDOWN || message == MSG_LBUTTONDBLCLK || message == MSG_LBUTTONTRPLCLK;
}

bool IsPress(int message) { return IsLeftPress(message) || message == MSG_MBUTTONDOWN || message == MSG_RBUTTONDOWN; }

// A press on the question once it is ready: the user means it. A press on
// it while it is dimmed starts its first moment again: clicks that keep
// coming where its "Allow" shows (always the same place) are no answer;
// only a click after a pause for the whole moment is.
void Question_NotePress(int message)
{
    CONSENT_QUESTION& q = s_question;
    if (!IsPress(message)) return;
    if (q.ready) {
        if (IsLeftPress(message)) q.clicked = true;
    } else if (q.shown) {
        q.shownMs = Time_Milliseconds();
    }
}

// No key answers "Allow": the question may come up while the user types
// into another window, and what they type there (Return, Space, Tab, any
// letter) was never meant for it. Only a click on "Allow" allows, once the
// first moment has passed (a click in it reaches the frame: disabled
// buttons take none). Escape answers "Don't Allow" once the user has
// clicked into the question.
long Question_Message(WINDOW* frame, int message, long a, long b, long c)
{
    if (message == MSG_TIMER && frame == s_question.frame) {
        Question_Refresh();
        return 1;
    }
    bool early = frame != s_question.frame || !s_question.ready;
    if (IsKeyMessage(message)) {
        if (message == MSG_KEYDOWN && a == 259 && !b && !early && s_question.clicked) Window_EndModal(frame, 2);
        return 1;
    }
    if (message == MSG_BUTTON_PUSHED && early) return 1;
    if (frame == s_question.frame) Question_NotePress(message);
    return Alert_Message(frame, message, a, b, c);
}

// The buttons leave every key to the frame, which takes none for an answer.
long QuestionButton_Message(WINDOW* button, int message, long a, long b, long c)
{
    if (IsKeyMessage(message)) return 0;
    Question_NotePress(message);
    return Window_CallClassMessage(button, message, a, b, c);
}

// Made disabled, deaf to keys; the first button also makes its frame the
// open question, shown without taking the keyboard when it is a window of
// its own.
void Question_Button(WINDOW* button, WINDOW* parent)
{
    Window_Enable(button, 0);
    Window_SetMessageProc(button, QuestionButton_Message, 0);
    if (Window_IsWindow(s_question.frame)) return;
    WINDOW* frame = button;
    while (frame && Window_GetParent(frame) != parent) frame = Window_GetParent(frame);
    if (!frame) return;
    s_question.frame = frame;
    if (frame->osWindow) frame->osWindow->passive = 1;
    Window_SetRedrawProc(frame, Question_Redraw);
}

} // namespace

WINDOW* Consent_QuestionParent()
{
    WINDOW* settings = DaemonApp_SettingsWindow();
    if (!settings) return nullptr;
    // A minimised window would hide the question.
    if (settings->osWindow && !Mac_IsOSWindowVisible(&Gfx_Driver, settings->osWindow)) return nullptr;
    return settings;
}

std::string Consent_ShownName(const char* name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    u32 shown = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : "");
    while (*p) {
        if (shown == CONSENT_NAME_SHOWN) {
            out += "\u2026";
            break;
        }
        u32 code = 0;
        int n = Utf8Length(p, &code);
        std::string piece;
        if (n == 0) {
            piece = std::string("\\x") + hex[*p >> 4] + hex[*p & 15];
            n = 1;
        } else if (code == '\n')
            piece = "\\n";
        else if (code == '\r')
            piece = "\\r";
        else if (code == '\t')
            piece = "\\t";
        else if (code == '\\')
            piece = "\\\\";
        else if (code < 0x20 || code == 0x7F)
            piece = std::string("\\x") + hex[code >> 4] + hex[code & 15];
        else if (IsFormatMark(code)) {
            char u[12];
            snprintf(u, sizeof(u), "\\u%04X", unsigned(code));
            piece = u;
        } else
            piece.assign(reinterpret_cast<const char*>(p), size_t(n));
        out += piece;
        shown++;
        p += n;
    }
    return out;
}

std::string Consent_Question(const char* name, const char* address)
{
    return "A device asks to control this computer's mouse and keyboard. Allow it?\n\nDevice: \"" +
           Consent_ShownName(name) + "\"\nAddress: " + Consent_ShownName(address);
}

void Consent_Load(bool headless)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_headless = headless;
    s_allowed.clear();
    // Read headless too: nobody is allowed then, but the peers allowed on
    // the desktop keep their lines in the log.
    dstring text;
    if (!Mac_ReadPrefString("AllowInput", &text) || !text.text) return;
    XML_DOCUMENT document;
    Xml_Parse(&document, text.text, ReadAllowed, nullptr);
    while (XML_TAG* tag = document.first) delete tag;
}

bool Consent_IsAllowed(const PEER* peer)
{
    if (!peer) return false;
    std::lock_guard<std::mutex> guard(s_lock);
    return s_allowed.count({peer->name.text ? peer->name.text : "", DaemonApp_PeerAddress(peer)}) > 0;
}

bool Consent_Policy(void*, const PEER* peer, const char* portName)
{
    if (!peer) return false;
    // Taken before the consent's lock: the budget asks the consent too.
    DAEMON_PEER_BUDGET budget = DaemonApp_PeerBudget(peer);
    std::lock_guard<std::mutex> guard(s_lock);
    NAMEAT asker(peer->name.text ? peer->name.text : "", DaemonApp_PeerAddress(peer));
    if (!s_headless && s_allowed.count(asker)) return true;
    if (s_headless) {
        // A peer that keeps asking has one line a minute. The user's own have
        // theirs; one that bears the name of a saved line without an address
        // has the budget of that name, any other the budget of its address,
        // so that names made up without end cannot fill the log.
        if (budget == PEER_BUDGET_ADDRESS && s_savedWithoutAddress.count(asker.first)) budget = PEER_BUDGET_NAME;
        if (!DaemonApp_RefusalDue(peer, budget, asker.second)) return false;
        if (s_savedWithoutAddress.count(asker.first))
            LogUnaddressedRefusal(asker, portName);
        else
            Mac_Log("Tavik Daemon: \"%s\" (%s) asked for \"%s\" and was refused: headless, only saved bindings may "
                    "control this computer\n",
                    DaemonApp_LogText(asker.first.c_str()).c_str(), DaemonApp_LogText(asker.second.c_str()).c_str(),
                    DaemonApp_LogText(portName).c_str());
        return false;
    }
    // One question per name: another address of a name already asked about waits its turn.
    bool waiting = s_asking && s_askingAbout.first == asker.first;
    for (const NAMEAT& q : s_pending) waiting = waiting || q.first == asker.first;
    if (waiting || !s_seen.insert(asker).second) return false;
    if (s_pending.size() >= CONSENT_MAX_PENDING) {
        s_seen.erase(s_pending.front());
        s_pending.erase(s_pending.begin());
    }
    s_pending.push_back(asker);
    // The main thread may be asleep with no window on screen: it asks now.
    HostPump_Wake();
    return false;
}

void Consent_PeerGone(const PEER* peer)
{
    if (!peer) return;
    std::lock_guard<std::mutex> guard(s_lock);
    NAMEAT gone(peer->name.text ? peer->name.text : "", DaemonApp_PeerAddress(peer));
    if (s_asking && s_askingAbout == gone && !s_askingGone) {
        s_askingGone = true;
        HostPump_Wake();
        return;
    }
    for (size_t i = 0; i < s_pending.size(); i++)
        if (s_pending[i] == gone) {
            s_seen.erase(gone);
            s_pending.erase(s_pending.begin() + long(i));
            return;
        }
}

void Consent_AskPending()
{
    NAMEAT question;
    bool open = false, gone = false;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        open = s_asking;
        gone = s_askingGone;
        if (!open && s_pending.empty()) return;
        if (!open) {
            question = s_pending.front();
            s_pending.erase(s_pending.begin());
            s_asking = true;
            s_askingGone = false;
            s_askingAbout = question;
        }
    }
    if (open) {
        // Under the question's own loop: it closes when its peer went.
        if (gone && Window_IsWindow(s_question.frame)) Window_EndModal(s_question.frame, 0);
        Question_Refresh();
        return;
    }
    std::string message = Consent_Question(question.first.c_str(), question.second.c_str());
    AlertBuilder alert;
    // With the settings window shown, the question is drawn inside it, over
    // whatever dialog it holds: a window of its own could go behind it (a
    // click there raises the settings window where a window manager runs),
    // and the user would not see what waits for an answer. Otherwise it is
    // a window of its own.
    alert.parent = Consent_QuestionParent();
    alert.title.Assign("Tavik Daemon");
    WINDOW* parent = alert.parent;
    auto notReady = [parent](WINDOW* button) { Question_Button(button, parent); };
    alert.message(message.c_str()).button(1, "Allow", notReady).button(2, "Don't Allow", notReady);
    alert.messageProc(Question_Message);
    s_question = {};
    int answer = 0;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        gone = s_askingGone;
    }
    if (!gone) answer = alert.present();
    s_question = {};
    std::lock_guard<std::mutex> guard(s_lock);
    gone = s_askingGone;
    s_asking = s_askingGone = false;
    s_askingAbout = {};
    std::string name = DaemonApp_LogText(question.first.c_str()), at = DaemonApp_LogText(question.second.c_str());
    // No button: the daemon quit or the peer left while the question was
    // open. An answer about a peer that is gone is no answer: the next
    // peer of that name and address is asked again.
    if (gone || (answer != 1 && answer != 2)) {
        if (gone) s_seen.erase(question);
        Mac_Log("Tavik Daemon: the question whether \"%s\" (%s) may control this computer's mouse and keyboard was "
                "left unanswered\n",
                name.c_str(), at.c_str());
        return;
    }
    Mac_Log("Tavik Daemon: the user %s \"%s\" (%s) to control this computer's mouse and keyboard\n",
            answer == 1 ? "allowed" : "did not allow", name.c_str(), at.c_str());
    if (answer != 1) return;
    s_allowed.insert(question);
    SaveAllowed();
}

std::vector<CONSENT_ENTRY> Consent_Allowed()
{
    std::lock_guard<std::mutex> guard(s_lock);
    std::vector<CONSENT_ENTRY> entries;
    for (const NAMEAT& entry : s_allowed) entries.push_back({entry.first, entry.second});
    return entries;
}

bool Consent_Withdraw(const CONSENT_ENTRY& entry)
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_allowed.erase({entry.name, entry.address})) return false;
    // Asked again when it asks again.
    s_seen.erase({entry.name, entry.address});
    SaveAllowed();
    return true;
}

void Consent_NoteSavedWithoutAddress(const char* hostName)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_savedWithoutAddress.insert(hostName ? hostName : "");
}

void Consent_Reset()
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_allowed.clear();
    s_savedWithoutAddress.clear();
    s_seen.clear();
    s_pending.clear();
    s_asking = s_askingGone = false;
    s_askingAbout = {};
}

u32 Consent_PendingCount()
{
    std::lock_guard<std::mutex> guard(s_lock);
    return u32(s_pending.size());
}
