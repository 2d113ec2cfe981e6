// Directories, stdio files with null-safe wrappers, the atomic save and file
// change watching. Every function reports failure only through its result and
// accepts null handles (doing nothing).
#pragma once

#include <stdio.h>

#include "foundation/base.h"

class string;

// ---- Directories ---------------------------------------------------------------------

struct HOSTDIR;

// Entry types of File_ReadDir.
enum {
    FILE_TYPE_FOLDER = 1,
    FILE_TYPE_OTHER = 2,
};

// An open listing of the directory; null when path is null or cannot be opened.
HOSTDIR* File_OpenDir(const char* path);
// The next entry other than "." and "..": its name goes to name and its type to
// the optional type (1 folder, 2 anything else; a symbolic link counts as what
// it leads to, 2 when that cannot be found). 1 for an entry, 0 at the end or
// for a null dir or name.
int File_ReadDir(HOSTDIR* dir, string* name, int* type);
void File_CloseDir(HOSTDIR* dir);
// Creates the directory (mode 0777 less the umask); 1 on success.
int File_MakeDir(const char* path);

// ---- Files ---------------------------------------------------------------------------

// Mode bits of File_Open: read 'r', write 'w'. Both give "rw", which the C
// library opens for reading only; no bit fails.
enum {
    FILE_READ = 1,
    FILE_WRITE = 2,
};

FILE* File_Open(const char* path, int mode);
void File_Close(FILE* stream);
// fread / fwrite of n single bytes; 0 for a null stream.
i64 File_Read(FILE* stream, void* buffer, i64 n);
i64 File_Write(FILE* stream, const void* buffer, i64 n);
i64 File_Tell(FILE* stream);
// whence 0 = from the start, 1 = from the current position, 2 = from the end;
// any other value counts as 0.
void File_Seek(FILE* stream, i64 offset, int whence);
// The size of the stream; the position is kept. 0 for null.
i64 File_GetSize(FILE* stream);
// Removes the file; 1 on success.
int File_Delete(const char* path);
// Replaces the file at path with the n bytes so that the path only ever holds
// the old or the complete new content: they go to a new temporary file beside
// it, which is synced and renamed over the path, then the folder is synced
// where the file system allows it. 1 on success; on failure no temporary file
// is left, the path is untouched and errno says why.
int File_SaveAtomic(const char* path, const void* data, i64 n);
// Removes the temporary files that saves of path killed halfway left beside
// it: only plain files named as File_SaveAtomic names them. The number removed.
int File_RemoveStaleSaves(const char* path);

// ---- Watching ----------------------------------------------------------------------------

struct FILEWATCH;

typedef void (*FILEWATCH_CALLBACK)(u32 zero, void* context);

// Watches the path for writes (for a folder: entries added, removed or moved)
// and calls callback(0, context) from File_PollWatches on the main thread, once
// per watch for each poll that saw changes. The third argument is not used.
// Null for a null callback or a path that cannot be watched.
FILEWATCH* File_Watch(const char* path, FILEWATCH_CALLBACK callback, void* reserved, void* context);
// Stops the watch and frees it; allowed from inside a callback.
void File_Unwatch(FILEWATCH* watch);
// Delivers pending change events; the main-loop step calls it. Returns the
// number of callbacks made.
int File_PollWatches();
