// The source handlers: folders become folder sources, "<path>.skin" files
// archive sources; both list the skins a folder holds.
#include <sys/stat.h>

#include <cstring>

#include "foundation/file.h"
#include "foundation/text.h"
#include "render/resources/sources.h"

// ---- Folders ---------------------------------------------------------------------------

// A source's name holds 255 characters; a longer path would be cut into
// another folder's name.
static bool FitsSourceName(const char* path, size_t suffix) { return path && strlen(path) + suffix <= 255; }

ResourceSource* SourceHandlerDir::createSource(const char* path)
{
    // Paths longer than a source name holds are refused. The folder is opened only to prove it
    // exists and is closed at once; the source keeps just the path.
    if (!FitsSourceName(path, 0)) return nullptr;
    HOSTDIR* dir = File_OpenDir(path);
    if (!dir) return nullptr;
    File_CloseDir(dir);
    return new ResourceSourceDir(path);
}

bool SourceHandlerDir::exists(const char* folder, const char* name)
{
    if (!folder || !name) return false;
    cstring<512> path;
    // The name is looked up as a sub-folder of folder, "folder/name".
    path.Format("%s/%s", folder, name);
    HOSTDIR* dir = File_OpenDir(path.text);
    File_CloseDir(dir);
    return dir != nullptr;
}

// Calls visit(entry name) for each sub-folder until it answers false.
template <class F>
static void ForEachEntry(const char* folder, bool folders, F visit)
{
    HOSTDIR* dir = File_OpenDir(folder);
    if (!dir) return;
    cstring<256> name;
    int type = 0;
    while (File_ReadDir(dir, &name, &type)) {
        // Folder mode passes each sub-folder name as read. File mode skips folders and keeps files
        // whose extension matches ".skin" in its first five characters, passing the base name, so
        // "blue.skin" is seen as "blue".
        if (folders) {
            if (type != FILE_TYPE_FOLDER) continue;
        } else {
            if (type == FILE_TYPE_FOLDER) continue;
            char base[256], extension[256];
            Path_SplitNameExt(name.text, base, extension);
            if (strncmp(extension, ".skin", 5) != 0) continue;
            name.Assign(base);
        }
        // A visitor that answers false ends the listing early.
        if (!visit(&name)) break;
    }
    File_CloseDir(dir);
}

i32 SourceHandlerDir::countEntries(const char* folder)
{
    i32 n = 0;
    // Counts every matching entry; this visitor never stops the walk.
    ForEachEntry(folder, true, [&](const string*) { return ++n, true; });
    return n;
}

bool SourceHandlerDir::entryName(const char* folder, i32 n, string* out)
{
    bool found = false;
    ForEachEntry(folder, true, [&](const string* name) {
        // Skips n entries and stores the next one, so n is a zero-based index in directory order:
        // n = 2 gives the third sub-folder.
        if (n-- > 0) return true;
        if (out) out->AssignString(name);
        found = true;
        return false;
    });
    return found;
}

// ---- Skin archives ---------------------------------------------------------------------------

// The C library also opens a folder for reading; only files count.
static bool OpensAsFile(const char* path)
{
    FILE* f = ResourceFile_Open(path);
    struct stat st;
    bool file = f && fstat(fileno(f), &st) == 0 && !S_ISDIR(st.st_mode);
    File_Close(f);
    return file;
}

ResourceSource* SourceHandlerArchive::createSource(const char* path)
{
    // Five characters are kept free for the ".skin" suffix added below.
    if (!FitsSourceName(path, 5)) return nullptr;
    cstring<512> file;
    file.Format("%s.skin", path);
    // A name that filled the buffer may have been cut, so it is refused instead of opening another
    // file. The archive must also open as a plain file and its index must read, or the source is
    // deleted.
    if (file.length + 1 >= file.capacity || !OpensAsFile(file.text)) return nullptr;
    ResourceSourceArchive* source = new ResourceSourceArchive(file.text);
    if (source->ReadIndex()) return source;
    delete source;
    return nullptr;
}

bool SourceHandlerArchive::exists(const char* folder, const char* name)
{
    if (!folder || !name) return false;
    cstring<512> path;
    path.Format("%s/%s.skin", folder, name);
    // Here name is the base name of a "<name>.skin" file in folder, not a sub-folder.
    return OpensAsFile(path.text);
}

i32 SourceHandlerArchive::countEntries(const char* folder)
{
    i32 n = 0;
    ForEachEntry(folder, false, [&](const string*) { return ++n, true; });
    return n;
}

bool SourceHandlerArchive::entryName(const char* folder, i32 n, string* out)
{
    bool found = false;
    ForEachEntry(folder, false, [&](const string* name) {
        if (n-- > 0) return true;
        if (out) out->AssignString(name);
        found = true;
        return false;
    });
    return found;
}
