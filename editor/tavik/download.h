// Downloading a device's project into the editor. A text that replaces the
// project is read only while a download the user asked for is pending; OSC
// target answers always pass. On arrival the undo history is cleared and the
// document becomes untitled and modified; a refused or failed download ends
// with an "Error" alert giving the reason.
#pragma once

#include "foundation/base.h"

struct ENGINE;

// After "<DOWNLOAD/>" went out: the next project text is taken.
void TavikPlugin_BeginDownload();
// Ends a pending download without a project.
void TavikPlugin_CancelDownload();
int TavikPlugin_DownloadPending();

// Installs the received-text check, the project-received and the
// receive-failure callbacks on the runtime (again is harmless).
void TavikPlugin_InstallReceiveHooks(ENGINE* engine);

// 1 when the text only holds OSC target elements (blanks between them).
int Download_IsOscAnswer(const char* text);
