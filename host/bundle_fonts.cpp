/*
 * Loads TrueType fonts for the text engine from the bundle's resource folder, and supplies the
 * engine's file helpers. Mac_InstallTextHooks points the engine's hooks at these functions. A font
 * request goes to Mac_LoadBundleFont, which first looks in a process-wide cache keyed by the whole
 * request. On a miss it finds the resource folder, builds the .ttf path with
 * Mac_AppendPathComponent, checks it with Mac_IsRegularFile, then creates and caches the atlas.
 * The alert hook is a separate stored pointer that Alert_String forwards to.
 */
#include "host/bundle_fonts.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>

#include "foundation/str.h"
#include "render/text/charset.h"
#include "render/text_hooks.h"

namespace {

// The whole request is the key, so two requests share an atlas only when
// they are equal (a hash of them could collide and mix fonts).
typedef std::tuple<std::string, u32, u32, u32, float> FONTKEY;

// Allocated once and never deleted, so it is not destroyed with other statics; entries stay until
// the process exits because nothing removes them.
std::map<FONTKEY, std::shared_ptr<zvinternal::FontAtlas>>& FontCache()
{
    static auto* cache = new std::map<FONTKEY, std::shared_ptr<zvinternal::FontAtlas>>();
    return *cache;
}

HOST_ALERT s_alert = nullptr;

bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// A family names one file in the fonts folder, nothing else.
bool PlainFileName(const std::string& family)
{
    return !family.empty() && family.find('/') == std::string::npos && family.find('\\') == std::string::npos &&
           family.find("..") == std::string::npos && !HasNul(family);
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator; leaving one byte free makes room for the NUL written below.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = 0;
    return std::filesystem::path(buffer).parent_path().string();
}

} // namespace

std::string Mac_BundleResourcesPath()
{
    std::error_code error;
    // A set variable decides alone: if it names no folder the result is empty, and the program's
    // folder is not tried.
    if (const char* env = getenv("TAVIK_RESOURCES"); env && *env)
        return std::filesystem::is_directory(env, error) ? std::string(env) : std::string();
    return Mac_FindBundleResources(ExecutableFolder());
}

std::string Mac_FindBundleResources(const std::string& programFolder)
{
    if (programFolder.empty()) return {};
    std::error_code error;
    // A resources folder beside the program wins over one a level up; for example /b/apps gives
    // /b/apps/resources when it exists, else /b/resources once normalised.
    for (const char* candidate : {"resources", "../resources"}) {
        std::filesystem::path p = std::filesystem::path(programFolder) / candidate;
        if (std::filesystem::is_directory(p, error)) return p.lexically_normal().string();
    }
    return {};
}

void Mac_LoadBundleFont(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font& font)
{
    float scale = Text_GetBackingScale();
    if (!(scale == scale)) scale = 0; // NaN would break the cache's order
    FONTKEY key{font.family, font.size, font.weight, font.flags, scale};
    auto& cache = FontCache();
    if (auto it = cache.find(key); it != cache.end()) {
        out = it->second;
        return;
    }
    // Stays empty for a family that is not a plain name or when no resource folder exists; both
    // cases end in the throw below.
    std::string path;
    if (PlainFileName(font.family)) {
        std::string root = Mac_BundleResourcesPath();
        if (!root.empty()) {
            path = root;
            Mac_AppendPathComponent(path, "zvresources/fonts/ttf");
            Mac_AppendPathComponent(path, font.family + ".ttf");
        }
    }
    if (path.empty() || !Mac_IsRegularFile(zvinternal::FilePath(path)))
        throw std::runtime_error("Failed to load TTF font from the application bundle: " + font.family);
    zvinternal::FontAtlas::Source source;
    source.family = font.family;
    source.size = float(font.size);
    source.weight = font.weight;
    source.flag0 = u8(font.flags & 1);
    source.flag1 = u8((font.flags >> 1) & 1);
    source.charSet = zv::CharSet::latin1();
    source.charSet.add(0xFFFD); // what a byte that is no UTF-8 character shows
    source.baseResolution = 72;
    // Rasterising follows the backing scale: at scale 2 glyphs are made at 144 against the base of
    // 72.
    source.resolution = 72 * scale;
    out = zvinternal::FontAtlas::create(zvinternal::FilePath(path), source);
    // Stored only after create returns, so a throw from create leaves nothing in the cache.
    cache[key] = out;
}

size_t Mac_BundleFontCount() { return FontCache().size(); }

void Mac_NormalizePath(std::string& out, const std::string& path)
{
    out.clear();
    if (path.empty() || HasNul(path)) return;
    out = std::filesystem::path(path).lexically_normal().string();
}

void Mac_AppendPathComponent(std::string& path, const std::string& component)
{
    if (path.empty() || component.empty() || HasNul(path) || HasNul(component)) return;
    // Leading slashes are stripped so the component cannot replace the path: "/x" appended to "a"
    // gives "a/x", and "//" alone changes nothing.
    std::string c = component;
    while (!c.empty() && c.front() == '/') c.erase(0, 1);
    if (c.empty()) return;
    if (path.back() != '/') path += '/';
    path += c;
}

bool Mac_IsRegularFile(const zvinternal::FilePath& path)
{
    const std::string& p = zvinternal::FilePath::string(path);
    std::error_code error;
    if (p.empty() || HasNul(p)) return false;
    // Anything that exists and is not a directory passes; a failed query reads as not existing and
    // gives false.
    return std::filesystem::exists(p, error) && !std::filesystem::is_directory(p, error);
}

bool Mac_ReadFileBytes(const zvinternal::FilePath& path, std::vector<u8>& out)
{
    out.clear();
    const std::string& p = zvinternal::FilePath::string(path);
    if (p.empty() || HasNul(p)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    // The size comes from seeking to the end; a negative tellg means the stream could not report
    // one.
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(size_t(size));
    // An empty file skips the read and succeeds with an empty vector.
    if (size && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

void Mac_InstallTextHooks()
{
    Text_Hooks.loadFont = Mac_LoadBundleFont;
    Text_Hooks.normalizePath = Mac_NormalizePath;
    Text_Hooks.appendPathComponent = Mac_AppendPathComponent;
    Text_Hooks.isRegularFile = Mac_IsRegularFile;
    Text_Hooks.readFileBytes = Mac_ReadFileBytes;
}

void Mac_SetAlertHook(HOST_ALERT alert) { s_alert = alert; }

int Alert_String(const char* title, const string* text, u32 flags, void* parent)
{
    if (!s_alert) return 0;
    return s_alert(title, text ? text->text : nullptr, flags, parent);
}
