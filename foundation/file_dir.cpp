// Directory listing and creation.
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include "foundation/file.h"
#include "foundation/mem.h"
#include "foundation/str.h"

// Pairs the open stream with a private copy of the folder path, so that File_ReadDir can look up
// entry types later; File_CloseDir releases the stream and both blocks, so a handle is closed only
// through it.
struct HOSTDIR {
    DIR* dir;
    char* path; // completes entries whose type must be looked up
};

HOSTDIR* File_OpenDir(const char* path)
{
    if (!path) return nullptr;
    DIR* d = opendir(path);
    if (!d) return nullptr;
    size_t n = strlen(path);
    // Both blocks are requested before one check, so the single failure branch releases the stream
    // and whichever block was obtained.
    HOSTDIR* dir = (HOSTDIR*)Sys_Malloc(sizeof(HOSTDIR));
    char* copy = (char*)Sys_Malloc(n + 1);
    if (!dir || !copy) {
        Sys_Free(dir);
        Sys_Free(copy);
        closedir(d);
        return nullptr;
    }
    memcpy(copy, path, n + 1);
    dir->dir = d;
    dir->path = copy;
    return dir;
}

// Follows a link (or a file system that gives no type) to what it names.
static int File_LookUpType(const HOSTDIR* dir, const char* name)
{
    // Builds "<path>/<name>"; the two extra bytes hold the slash and the terminator, e.g. "docs"
    // and "a.txt" need 4 + 5 + 2 = 11 bytes.
    size_t a = strlen(dir->path), b = strlen(name);
    char* full = (char*)Sys_Malloc(a + b + 2);
    if (!full) return FILE_TYPE_OTHER;
    memcpy(full, dir->path, a);
    full[a] = '/';
    memcpy(full + a + 1, name, b + 1);
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder, while a dangling link or a
    // failed stat reads as other.
    int type = stat(full, &st) == 0 && S_ISDIR(st.st_mode) ? FILE_TYPE_FOLDER : FILE_TYPE_OTHER;
    Sys_Free(full);
    return type;
}

int File_ReadDir(HOSTDIR* dir, string* name, int* type)
{
    if (!dir || !name) return 0;
    for (;;) {
        dirent* e = readdir(dir->dir);
        if (!e) return 0;
        // Skips "." and ".." and reads on, so callers only see real entries.
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        name->Assign(e->d_name);
        if (type) {
            if (e->d_type == DT_DIR)
                *type = FILE_TYPE_FOLDER;
            else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
                *type = File_LookUpType(dir, e->d_name);
            else
                *type = FILE_TYPE_OTHER;
        }
        // One entry per call; 0 at the end of the folder, with name left as it was.
        return 1;
    }
}

void File_CloseDir(HOSTDIR* dir)
{
    if (!dir) return;
    closedir(dir->dir);
    Sys_Free(dir->path);
    Sys_Free(dir);
}

// The 0777 mode is narrowed by the process umask; an existing path fails and gives 0.
int File_MakeDir(const char* path) { return path && mkdir(path, 0777) == 0 ? 1 : 0; }
