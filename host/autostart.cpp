// Launching at log-in through the desktops' autostart folder.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file.h"
#include "foundation/log.h"
#include "host/status.h"

namespace {

std::string Executable()
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string();
    return std::string(exe, size_t(n));
}

// The Exec value of a path: quoted, with the characters the quoting reserves
// escaped, then the string escapes of the format (a backslash doubled) and
// '%' doubled, so that any path starts exactly that program.
std::string ExecValue(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}

} // namespace

std::string HostStatus_AutostartPath()
{
    const char* xdg = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    std::string base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return std::string();
    std::string exe = Executable();
    size_t slash = exe.rfind('/');
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    if (name.empty() || name.find('\n') != std::string::npos) return std::string();
    return base + "/autostart/" + name + ".desktop";
}

void Mac_SetLaunchAtStartup(int flag)
{
    std::string path = HostStatus_AutostartPath();
    if (path.empty()) return;
    if (!flag) {
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            Mac_Log("launch at log-in: %s could not be removed: %s\n", path.c_str(), strerror(errno));
        return;
    }
    std::string exe = Executable();
    // A path with a line break cannot be written into the entry.
    if (exe.empty() || exe.find_first_of("\r\n") != std::string::npos) return;
    std::string folder = path.substr(0, path.rfind('/'));
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    std::string name = path.substr(folder.size() + 1);
    name.resize(name.size() - 8); // ".desktop"
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + ExecValue(exe) +
                        "\nX-GNOME-Autostart-enabled=true\n";
    if (!File_SaveAtomic(path.c_str(), entry.data(), i64(entry.size())))
        Mac_Log("launch at log-in: %s could not be written: %s\n", path.c_str(), strerror(errno));
}

int Mac_GetLaunchAtStartup()
{
    std::string path = HostStatus_AutostartPath();
    return !path.empty() && access(path.c_str(), F_OK) == 0 ? 1 : 0;
}
