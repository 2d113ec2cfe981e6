// The preferences store: every read loads the program's file, every write
// that changes a value replaces it whole with File_SaveAtomic, so the file
// only ever holds the old or the complete new set.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/str.h"
#include "foundation/log.h"
#include "host/prefs.h"

static std::string s_path;

static bool MakeFolders(const std::string& folder)
{
    // Each level in turn; existing ones are fine.
    for (size_t i = 1; i <= folder.size(); i++) {
        if (i < folder.size() && folder[i] != '/') continue;
        std::string part = folder.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

void Prefs_UseFolder(const char* folder, const char* fileName)
{
    std::string f = folder ? folder : ".";
    MakeFolders(f);
    s_path = f + "/" + (fileName && *fileName ? fileName : "tavik") + ".prefs";
}

bool Prefs_UseConfigFolder(const char* fileName)
{
    std::string base;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base
    // directory rules say.
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return false;
    Prefs_UseFolder((base + "/tavik").c_str(), fileName);
    return true;
}

static std::string s_temporary;

bool Prefs_UseTemporaryFolder(const char* fileName)
{
    Prefs_RemoveTemporaryFolder();
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tavik-prefs-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    s_temporary = pattern;
    Prefs_UseFolder(s_temporary.c_str(), fileName);
    return true;
}

void Prefs_RemoveTemporaryFolder()
{
    if (s_temporary.empty()) return;
    // Only what the store itself writes there.
    if (s_path.rfind(s_temporary + "/", 0) == 0) {
        unlink(s_path.c_str());
        unlink((s_path + ".bad").c_str());
        s_path.clear();
    }
    rmdir(s_temporary.c_str());
    s_temporary.clear();
}

const char* Prefs_GetPath() { return s_path.c_str(); }

enum PREFS_READ { PREFS_WHOLE, PREFS_DAMAGED, PREFS_TOO_LARGE };

// The stored entries. A damaged file leaves its bytes in *raw; a file too
// large to read leaves no entries.
static PREFS_READ Load(std::vector<PREF_ENTRY>* entries, std::string* raw)
{
    entries->clear();
    raw->clear();
    if (s_path.empty()) return PREFS_WHOLE;
    FILE* f = fopen(s_path.c_str(), "rb");
    if (!f) return PREFS_WHOLE;
    struct stat info;
    if (fstat(fileno(f), &info) == 0 && info.st_size > PREFS_MAX_FILE_BYTES) {
        fclose(f);
        return PREFS_TOO_LARGE;
    }
    char buffer[4096];
    size_t n;
    // Read at most one byte past the limit: a file that grows while it is
    // read stays bounded too.
    while (raw->size() <= size_t(PREFS_MAX_FILE_BYTES) && (n = fread(buffer, 1, sizeof buffer, f)) > 0)
        raw->append(buffer, n);
    bool readFailed = ferror(f) != 0;
    fclose(f);
    if (raw->size() > size_t(PREFS_MAX_FILE_BYTES)) {
        raw->clear();
        return PREFS_TOO_LARGE;
    }
    return Prefs_Parse(raw->data(), raw->size(), entries) && !readFailed ? PREFS_WHOLE : PREFS_DAMAGED;
}

// The damaged bytes last kept, so that the same damage is kept and told once.
static size_t s_keptHash = 0;

// Keeps what could not be read beside the file rather than losing it.
static void KeepDamaged(PREFS_READ read, const std::string& raw, const char* why)
{
    std::string keep = s_path + ".bad";
    if (read == PREFS_TOO_LARGE) {
        if (rename(s_path.c_str(), keep.c_str()) != 0) unlink(s_path.c_str());
        Mac_Log("preferences: %s is larger than %lld MiB and was not read; it is kept as %s and the defaults are "
                "used\n",
                s_path.c_str(), PREFS_MAX_FILE_BYTES >> 20, keep.c_str());
        return;
    }
    std::hash<std::string> h;
    size_t hash = h(raw) ^ h(why) * 31 ^ h(s_path) * 961;
    if (hash == s_keptHash) return;
    if (File_SaveAtomic(keep.c_str(), raw.data(), i64(raw.size())) != 1) {
        Mac_Log("preferences: %s could not be read whole (%s) and could not be kept as %s: %s\n", s_path.c_str(), why,
                keep.c_str(), strerror(errno));
        return;
    }
    s_keptHash = hash;
    Mac_Log("preferences: %s could not be read whole (%s); the old file is kept as %s\n", s_path.c_str(), why,
            keep.c_str());
}

bool Prefs_KeepIfDamaged()
{
    std::vector<PREF_ENTRY> entries;
    std::string raw;
    PREFS_READ read = Load(&entries, &raw);
    if (read != PREFS_WHOLE) KeepDamaged(read, raw, "lines that cannot be read, or cut short");
    return read == PREFS_WHOLE;
}

void Prefs_KeepAsBad(const char* why)
{
    std::vector<PREF_ENTRY> entries;
    std::string raw;
    PREFS_READ read = Load(&entries, &raw);
    if (read == PREFS_DAMAGED) why = "lines that cannot be read, or cut short";
    KeepDamaged(read == PREFS_TOO_LARGE ? read : PREFS_DAMAGED, raw, why);
}

static bool Save(const std::vector<PREF_ENTRY>& entries, PREFS_READ read, const std::string& raw)
{
    if (s_path.empty()) {
        Sys_SetLastError("no preferences file is in use");
        return false;
    }
    if (read != PREFS_WHOLE) KeepDamaged(read, raw, "lines that cannot be read, or cut short");
    std::string bytes = Prefs_Format(entries);
    if (File_SaveAtomic(s_path.c_str(), bytes.data(), i64(bytes.size())) == 1) return true;
    Sys_SetLastError("%s: %s", s_path.c_str(), strerror(errno));
    return false;
}

static const PREF_ENTRY* Find(const std::vector<PREF_ENTRY>& entries, const char* key)
{
    for (const PREF_ENTRY& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

static bool Write(const char* key, char type, const char* bytes, size_t n)
{
    if (!Prefs_IsValidKey(key)) {
        Sys_SetLastError("\"%s\" is no preference key", key ? key : "");
        return false;
    }
    std::vector<PREF_ENTRY> entries;
    std::string raw;
    PREFS_READ read = Load(&entries, &raw);
    PREF_ENTRY* found = nullptr;
    for (PREF_ENTRY& e : entries)
        if (e.key == key) found = &e;
    // A value written as it is stored leaves the file alone: a quit writes
    // every preference, and each replacement waits for the disk twice.
    if (found && read == PREFS_WHOLE && found->type == type && found->value.size() == n &&
        (n == 0 || std::memcmp(found->value.data(), bytes, n) == 0))
        return true;
    if (!found) {
        entries.push_back({key, type, std::string()});
        found = &entries.back();
    }
    found->type = type;
    found->value.assign(bytes, n);
    return Save(entries, read, raw);
}

void Mac_WritePrefData(const char* key, const void* data, int length)
{
    if (!data || length < 1) return;
    (void)Write(key, PREF_DATA, static_cast<const char*>(data), size_t(length));
}

int Mac_ReadPrefData(const char* key, void* buffer, int size)
{
    if (!Prefs_IsValidKey(key) || !buffer || size <= 0) return 0;
    std::vector<PREF_ENTRY> entries;
    std::string raw;
    Load(&entries, &raw);
    const PREF_ENTRY* e = Find(entries, key);
    if (!e || e->type != PREF_DATA || e->value.size() != size_t(size)) return 0;
    memcpy(buffer, e->value.data(), size_t(size));
    return 1;
}

bool Mac_WritePrefString(const char* key, const string* value)
{
    const char* text = value && value->text ? value->text : "";
    return Write(key, PREF_TEXT, text, value && value->text ? value->length : 0);
}

bool Mac_ReadPrefString(const char* key, string* value)
{
    if (!Prefs_IsValidKey(key) || !value) return false;
    std::vector<PREF_ENTRY> entries;
    std::string raw;
    Load(&entries, &raw);
    const PREF_ENTRY* e = Find(entries, key);
    if (!e || e->type != PREF_TEXT) return false;
    value->AssignN(e->value.data(), i32(e->value.size()));
    return true;
}

void Mac_ClearPreferences()
{
    std::vector<PREF_ENTRY> entries;
    std::string raw;
    PREFS_READ read = Load(&entries, &raw);
    if (s_path.empty() || (raw.empty() && read == PREFS_WHOLE)) return;
    Save({}, read, raw);
}

void Sys_ResetPreferences() { Mac_ClearPreferences(); }
