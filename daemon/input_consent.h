// Consent before a device may control this computer's mouse and keyboard:
// the hub asks the policy when a peer binds "Mouse and Keyboard"; on a
// desktop the user is asked once per peer name on the main thread ("Allow" /
// "Don't Allow") and the peers allowed are kept in the preference
// "AllowInput". Headless nobody is asked: only the user's own saved bindings
// count (the hub allows those itself) and every other request is denied and
// logged.
#pragma once

#include "foundation/base.h"

struct PEER;

// Reads "AllowInput"; headless answers no and asks nobody.
void Consent_Load(bool headless);
// The hub's input policy: answers at once (it is called under the hub's
// mutexes); an unknown peer is queued for the question and refused for now.
bool Consent_Policy(void* context, const PEER* peer, const char* portName);
// Main thread: asks about the next queued peer, if any (not re-entered while
// its alert is open). An allowed peer is saved and accepted from its next request.
void Consent_AskPending();
// Forgets every answer (tests).
void Consent_Reset();
