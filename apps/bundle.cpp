// The bundle's resource folders.
#include <sys/stat.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "apps/bundle.h"
#include "host/bundle_fonts.h"
#include "render/resources/resource_manager.h"

static bool IsFolder(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool App_GetBundleFolder(string* out)
{
    const char* env = std::getenv("TAVIK_RESOURCES");
    if (env && *env) {
        out->Assign(env);
        return IsFolder(out->text);
    }
    // The same folder the host's font loader reads the TrueType fonts from.
    std::string found = Mac_BundleResourcesPath();
    if (!found.empty()) {
        out->Assign(found.c_str());
        return IsFolder(out->text);
    }
    out->Assign(TAVIK_BUNDLE_FALLBACK);
    return IsFolder(out->text);
}

int App_AddBundleSources(const char* program, bool watch)
{
    cstring<512> bundle, path;
    if (!App_GetBundleFolder(&bundle)) return 0;
    if (watch) Resource_SetOption(&Resource_Manager, RESOURCE_OPTION_WATCH, 1);
    int added = 0;
    // Toolkit holds the controls' skin images, which both programs share.
    for (const char* folder : {"Fonts", "Toolkit", program}) {
        path.Format("%s/%s", bundle.text, folder);
        if (IsFolder(path.text) && Resource_AddSourcePath(&Resource_Manager, path.text)) added++;
    }
    return added;
}
