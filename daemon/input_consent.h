// Consent before a device may control this computer's mouse and keyboard:
// the hub asks the policy when a peer binds "Mouse and Keyboard" and before
// every write into it; on a desktop the user is asked once per peer name and
// address on the main thread ("Allow" / "Don't Allow") and the answers
// "Allow" are kept with the address in the preference "AllowInput". The same
// name from another address is asked about again. A question closes
// unanswered when its peer goes. The peer chooses when it appears, maybe
// under a click or among keys meant for something else: it is shown without
// taking the keyboard, kept above other windows, no key answers "Allow"
// (Escape answers "Don't Allow" once the user clicked into it), and its
// buttons take no click until it has been seen for a moment: a press on it
// while they are dimmed starts that moment again, and so does its coming
// into sight again after a window lay over its buttons. Headless nobody is asked:
// only the user's own saved bindings count (the hub allows those itself) and
// every other request is denied and logged: a peer that is not the user's
// within its budget (DaemonApp_RefusalDue).
#pragma once

#include <string>
#include <vector>

#include "foundation/base.h"

struct PEER;
struct WINDOW;

constexpr u32 CONSENT_MAX_PENDING = 8; // questions waiting; the oldest goes first
constexpr u32 CONSENT_NAME_SHOWN = 48; // characters of a name in a question, then "…"
// How long a question is seen, with no press on it, before its buttons are
// ready (drawn disabled until then), as permission prompts of desktops do.
constexpr u32 CONSENT_READY_MS = 700;

// A name allowed at an address (a dotted IPv4 address or a USB device; empty
// for entries saved before addresses were kept, which match nobody).
struct CONSENT_ENTRY {
    std::string name;
    std::string address;
};

// Reads "AllowInput"; headless answers no and asks nobody.
void Consent_Load(bool headless);
// The hub's input policy: answers at once (it is called under the hub's
// mutexes); an unknown peer is queued for the question and refused for now.
// At most CONSENT_MAX_PENDING questions wait, one per name: a new one drops
// the oldest (refused; asked again when that peer asks again).
bool Consent_Policy(void* context, const PEER* peer, const char* portName);
// Whether "AllowInput" allows the peer at its address (read headless too,
// where it allows nobody, for the log's sake).
bool Consent_IsAllowed(const PEER* peer);
// A peer left: its question, if still waiting, is dropped; if open, it is
// closed by the main thread's next Consent_AskPending.
void Consent_PeerGone(const PEER* peer);
// Main thread: asks about the next queued peer, if any. While its question
// is open (the idle work goes on under it) a call readies its buttons once
// it has been seen for CONSENT_READY_MS (dims them while they are out of
// sight), and closes it when its peer has gone. An allowed peer is saved and accepted from its next
// request; a question closed or answered after its peer went allows nobody
// and is logged as left unanswered.
void Consent_AskPending();
// The window the question is shown in: the settings window while it is
// open and not minimised, else none (a window of its own).
WINDOW* Consent_QuestionParent();
// The question's text: this program's words first, then the name as
// Consent_ShownName gives it and the address.
std::string Consent_Question(const char* name, const char* address);
// A name chosen by a device as a question shows it: control characters,
// backslashes and direction overrides as visible escapes (\n, \x1B, \\,
// \u202E), bytes that are not UTF-8 as \xNN, cut after CONSENT_NAME_SHOWN
// characters with "…".
std::string Consent_ShownName(const char* name);
// The names allowed, in order of name and address.
std::vector<CONSENT_ENTRY> Consent_Allowed();
// Withdraws an allowed name at an address and saves the rest; false when it was not allowed.
bool Consent_Withdraw(const CONSENT_ENTRY& entry);
// A saved keyboard/mouse connection of hostName has no address (a line
// written before addresses were kept): headless, that peer's refusals say
// how to allow it again.
void Consent_NoteSavedWithoutAddress(const char* hostName);
// Forgets every answer (tests).
void Consent_Reset();
// The questions waiting (tests).
u32 Consent_PendingCount();
