// The main frame shown until the editor's shell draws one of its own: a
// borderless window sized by the saved or initial frame, cleared to one
// colour every frame. Closing it (the window's close, Ctrl+Q, SIGINT) saves
// its frame as "WindowV2" and quits.
#pragma once

// Wraps the application main so that the frame exists while it runs.
int Placeholder_Main(int argc, char** argv);
// The main the wrapper hands over to.
void Placeholder_SetAppMain(int (*appMain)(int argc, char** argv), const char* programName);
