// Null-safe wrappers of the C library's streams.
#include <unistd.h>

#include "foundation/file.h"

FILE* File_Open(const char* path, int mode)
{
    if (!path) return nullptr;
    // Three bytes hold at most two mode letters and the terminator; the letters follow the flag
    // order, read first.
    char text[3];
    int n = 0;
    if (mode & FILE_READ) text[n++] = 'r';
    if (mode & FILE_WRITE) text[n++] = 'w';
    text[n] = 0;
    // An empty mode is refused by the C library, which is the wanted failure.
    return fopen(path, text);
}

void File_Close(FILE* stream)
{
    if (stream) fclose(stream);
}

i64 File_Read(FILE* stream, void* buffer, i64 n)
{
    if (!stream || !buffer || n <= 0) return 0;
    // With an element size of 1, fread returns the byte count, so a short result means end of file
    // or an error.
    return (i64)fread(buffer, 1, (size_t)n, stream);
}

i64 File_Write(FILE* stream, const void* buffer, i64 n)
{
    if (!stream || !buffer || n <= 0) return 0;
    return (i64)fwrite(buffer, 1, (size_t)n, stream);
}

i64 File_Tell(FILE* stream)
{
    if (!stream) return 0;
    return (i64)ftello(stream);
}

void File_Seek(FILE* stream, i64 offset, int whence)
{
    if (!stream) return;
    // Only 1 and 2 are mapped to SEEK_CUR and SEEK_END; every other value seeks from the start.
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    fseeko(stream, (off_t)offset, w);
}

i64 File_GetSize(FILE* stream)
{
    if (!stream) return 0;
    // Measures by seeking to the end and back to the saved position; any failure gives 0, the same
    // as an empty file.
    off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return 0;
    off_t size = ftello(stream);
    fseeko(stream, here, SEEK_SET);
    return size < 0 ? 0 : (i64)size;
}

int File_Delete(const char* path) { return path && unlink(path) == 0 ? 1 : 0; }
