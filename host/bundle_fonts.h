// The host's text hooks: the font loader, which finds TrueType fonts in the
// bundle's "zvresources/fonts/ttf" folder and keeps one glyph atlas per
// distinct request, and the file helpers the text engine calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/base.h"
#include "render/text/file_path.h"
#include "render/text/font.h"
#include "render/text/font_atlas.h"

class string;

// The atlas for the request (family, size, weight, style bits, backing
// scale). Throws std::runtime_error "Failed to load TTF font from the
// application bundle: " + family when the family has no file, and for a
// family that is not a plain file name ("/", "\\", "..", empty).
void Mac_LoadBundleFont(std::shared_ptr<zvinternal::FontAtlas>& out, const zv::Font& font);
// Lexically normal form of the path; empty when it is empty or holds a NUL.
void Mac_NormalizePath(std::string& out, const std::string& path);
// Appends one component with a single separator; unchanged when either is
// empty or holds a NUL.
void Mac_AppendPathComponent(std::string& path, const std::string& component);
bool Mac_IsRegularFile(const zvinternal::FilePath& path);
// The whole file; false and an empty vector when it cannot be read.
bool Mac_ReadFileBytes(const zvinternal::FilePath& path, std::vector<u8>& out);

// The bundle's resource folder: TAVIK_RESOURCES when set, else the one found
// for the program's folder. Empty when none exists.
std::string Mac_BundleResourcesPath();
// "resources" beside a program in that folder, else one folder above it (a
// build's programs sit in <build>/apps, its resources in <build>/resources).
// Empty when neither exists.
std::string Mac_FindBundleResources(const std::string& programFolder);
// Fills the font loader and the four file hooks of the text engine.
void Mac_InstallTextHooks();
// How many atlases the font cache holds.
size_t Mac_BundleFontCount();

// The alert the window system shows for Alert_String; the controls library
// installs it (the host cannot reach it otherwise).
typedef int (*HOST_ALERT)(const char* title, const char* message, u32 flags, void* parent);
void Mac_SetAlertHook(HOST_ALERT alert);
// The alert with the string's text as message (none for null); 0 without an alert hook.
int Alert_String(const char* title, const string* text, u32 flags, void* parent);
