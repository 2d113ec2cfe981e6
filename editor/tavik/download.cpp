// Taking a device's project: the check of received texts and what follows.
#include "editor/tavik/download.h"

void TavikPlugin_BeginDownload() {}
void TavikPlugin_CancelDownload() {}
int TavikPlugin_DownloadPending() { return 0; }
void TavikPlugin_InstallReceiveHooks(ENGINE*) {}
int Download_IsOscAnswer(const char*) { return 0; }
