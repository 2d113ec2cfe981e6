// A project is read only after its text passed the checks, and the project it
// replaces is kept as text until the new one has loaded, so that a broken file
// leaves the open project as it was. Saves go through an atomic replace.
#include "editor/project_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/editor_path.h"
#include "editor/foreign_text.h"
#include "foundation/error.h"
#include "foundation/file.h"
#include "host/panels.h"
#include "windows/window.h"
#include "windows/window_xml.h"

static void Project_SetOpenError(const char* path, const char* reason)
{
    // A null or empty reason gives the shorter message. The %.120s and %.200s limits keep the
    // message bounded for long paths.
    if (reason && *reason)
        Sys_SetLastError("Unable to open file '%.120s': %.120s", path, reason);
    else
        Sys_SetLastError("Unable to open file '%.200s'", path);
}

static void Project_SetSaveError(const char* path, const char* reason)
{
    Sys_SetLastError("The file '%.120s' could not be saved: %.120s", path, reason);
}

// What killed saves of the project left beside it (the file a link names,
// where saves go). Two editors saving one project at the same moment could
// lose a temporary file here: that save then fails and says so.
static void Project_RemoveStaleSaves(const char* path)
{
    char resolved[PATH_MAX];
    // The resolved path is used when realpath succeeds, so stale saves beside a link's target are
    // found. Otherwise the path is used as given.
    File_RemoveStaleSaves(realpath(path, resolved) ? resolved : path);
}

dstring* Editor_ReadTextFile(const char* path)
{
    // O_NONBLOCK keeps open from waiting on a FIFO before fstat rejects it. A null path is
    // reported with an empty name.
    int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
    if (fd < 0) {
        Project_SetOpenError(path ? path : "", strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        Project_SetOpenError(path, S_ISDIR(st.st_mode) ? "It is a folder" : "It is not a regular file");
        return nullptr;
    }
    // Sizes of 2^31 bytes or more are refused, so the size fits the u32 and i32 lengths set below.
    if (st.st_size >= (i64(1) << 31)) {
        close(fd);
        Sys_SetLastError("Unable to open file '%.150s': it is 2 GB or larger", path);
        return nullptr;
    }
    std::unique_ptr<dstring> text(new dstring(u32(st.st_size) + 16));
    if (!text->text) {
        close(fd);
        Project_SetOpenError(path, "Not enough memory");
        return nullptr;
    }
    u64 got = 0;
    // Reads until the size from fstat is reached, retrying on EINTR. An early end of file keeps
    // what was read, so a file that shrank comes back short.
    while (got < u64(st.st_size)) {
        ssize_t n = read(fd, text->text + got, size_t(u64(st.st_size) - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            Project_SetOpenError(path, strerror(e));
            return nullptr;
        }
        if (n == 0) break;
        got += u64(n);
    }
    close(fd);
    text->length = u32(got);
    text->SetLength(i32(got));
    return text.release();
}

int Editor_WriteProjectText(string* out)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    // out is overwritten, not appended to.
    out->Assign("<VDML>\n");
    WINDOW* root = d->rootDesign;
    if (Window_IsWindow(root)) {
        // The root is sent MSG_XML_WRITE_TAG with 1 before its children are written and with 0
        // after them.
        Window_SendMessage(root, MSG_XML_WRITE_TAG, long(out), 1, 0);
        for (WINDOW* c = root->first; c; c = c->next)
            if (!Window_WriteXml(c, out, WINDOW_XML_ALL, 0, 0)) {
                Sys_SetLastError("A window went while the project was written");
                return 0;
            }
        Window_SendMessage(root, MSG_XML_WRITE_TAG, long(out), 0, 0);
    }
    out->Append("</VDML>\n");
    if (!EditText_Complete(out)) {
        Sys_SetLastError("Not enough memory to write the project");
        return 0;
    }
    return 1;
}

int Editor_WriteTextFile(const char* path, const string* text)
{
    // A link is followed to the file it names: the link stays a link.
    std::string target = path;
    struct stat st;
    bool existed = false;
    mode_t mode = 0;
    // lstat detects a link. If realpath fails, the target stays the path as given.
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved)) target = resolved;
    }
    // An existing target must be a regular file. Its permission bits, including setuid, setgid and
    // sticky (07777), are put back with chmod after the save.
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            Project_SetSaveError(path, "It is not a regular file");
            return 0;
        }
        existed = true;
        mode = st.st_mode & 07777;
    }
    // errno is zeroed so that a failure which sets no errno gives the generic reason, not a stale
    // one.
    errno = 0;
    // A null text buffer is written as an empty file.
    if (!File_SaveAtomic(target.c_str(), text->text ? text->text : "", text->length)) {
        int e = errno;
        Project_SetSaveError(path, e ? strerror(e) : "The file could not be written");
        return 0;
    }
    if (existed) chmod(target.c_str(), mode);
    return 1;
}

int Editor_ConfirmReplace(const char* chosen, const char* path)
{
    // The same path, or a path that does not exist yet, needs no question.
    if (!strcmp(chosen, path) || access(path, F_OK) != 0) return 1;
    dstring question(256);
    question.Format("'%.200s' already exists. Replace it?", EditorPath_FileName(path));
    return Editor_Alert("Tavik Editor", question.text, ALERT_YES | ALERT_NO) == ALERT_YES;
}

int Editor_ConfirmDiscard()
{
    // An unmodified history goes on at once. Cancel, or a failed save, returns 0.
    if (!Undo_IsModified(&Editor_Document.history)) return 1;
    int answer = Editor_Alert("Tavik Editor", "Save modifications ?", ALERT_YES | ALERT_NO | ALERT_CANCEL);
    if (answer == ALERT_NO) return 1;
    if (answer == ALERT_YES) return Editor_SaveProject(0);
    return 0;
}

static void Project_LoadCallback(WINDOW* window, void*, int phase)
{
    Editor_AttachLoadedWindow(window, nullptr, phase);
}

// Reads a project text into the root design window; 0 when the reader failed
// or windows of the text were not made. The reader counts the WINDOW elements
// it reads itself, so a "<WINDOW" inside a value or a content is no window.
static int Project_Load(EDITOR_DOCUMENT* d, const char* text)
{
    u64 missed = 0;
    // loadMode 2 marks a whole-project read; pastes and creations use 1.
    d->loadMode = 2;
    int ok = Window_ReadXmlCountingMissed(d->rootDesign, text, Project_LoadCallback, nullptr, 0, &missed);
    d->loadMode = 0;
    // A read that reports success but left windows unmade still counts as a failure.
    if (ok && missed) {
        Sys_SetLastError("Not every window of the file could be made");
        ok = 0;
    }
    return ok;
}

static int Project_ChoosePath(const char* title, const char* description, const char* ext, string* path, bool save)
{
    dstring chosen(EDITOR_PATH_CAPACITY);
    chosen.AssignString(path);
    int ok = save ? Mac_SaveFileDialog(title, &chosen, description, ext)
                  : Mac_OpenFileDialog(title, &chosen, description, ext);
    if (!ok || !chosen.length) return 0;
    path->AssignString(&chosen);
    return 1;
}

int Editor_OpenProject(const char* argument)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    Window_SetFocus(nullptr, 0);
    if (!Editor_ConfirmDiscard()) return 0;
    EDITOR_PATH chosen;
    if (argument) {
        chosen.Assign(argument);
    } else {
        chosen.AssignString(&d->lastPath);
        if (chosen.length) EditorPath_ReplaceExtension(&chosen, ".vdml");
        if (!Project_ChoosePath("Open Project", "Project Files", ".vdml", &chosen, false)) return 0;
    }
    EDITOR_PATH path;
    if (!EditorPath_MakeAbsolute(chosen.text, &path)) {
        Editor_ShowError();
        return 0;
    }
    std::unique_ptr<dstring> text(Editor_ReadTextFile(path.text));
    if (!text) {
        Editor_ShowError();
        return 0;
    }
    // The checks run before anything of the open project is touched, and the check's last error
    // becomes the reason shown.
    if (!EditorText_Check(text->text, text->length, EDITOR_TEXT_PROJECT)) {
        dstring reason(256);
        reason.Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
        Project_SetOpenError(path.text, reason.text);
        Editor_ShowError();
        return 0;
    }
    // What a failed read puts back.
    dstring previous(1 << 16);
    // If the open project cannot be written out, the open stops before anything has changed.
    if (!Editor_WriteProjectText(&previous)) {
        Editor_ShowError();
        return 0;
    }
    // The old paths and the open flag are kept so that a failed load can put them back. The new
    // path is set before the load.
    EDITOR_PATH oldLast, oldProject;
    oldLast.AssignString(&d->lastPath);
    oldProject.AssignString(&d->projectPath);
    u32 oldOpen = d->projectOpen;
    d->lastPath.AssignString(&path);
    d->projectPath.AssignString(&path);
    Plugins_NewProject(d);
    Plugins_BeforeLoad(d);
    // The reason is copied before reloading the old text can overwrite the last error. The old
    // text is then loaded with the same plugin calls.
    if (!Project_Load(d, text->text)) {
        dstring reason(256);
        reason.Assign(Sys_GetLastError() ? Sys_GetLastError() : "");
        Plugins_NewProject(d);
        Plugins_BeforeLoad(d);
        Project_Load(d, previous.text);
        Plugins_AfterLoad(d);
        d->lastPath.AssignString(&oldLast);
        d->projectPath.AssignString(&oldProject);
        d->projectOpen = oldOpen;
        Editor_RebuildInspector();
        Editor_UpdateTitle();
        Editor_RefreshInspector();
        Project_SetOpenError(path.text, reason.text);
        Editor_ShowError();
        return 0;
    }
    text.reset();
    Project_RemoveStaleSaves(path.text);
    // The undo history is cleared only after a good load, so a failed open keeps it.
    Undo_Clear(&d->history, 0);
    d->projectOpen = 1;
    Editor_RebuildInspector();
    Editor_UpdateTitle();
    Editor_RefreshInspector();
    Plugins_AfterLoad(d);
    return 1;
}

int Editor_SaveProject(int saveAs)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    Window_SetFocus(nullptr, 0);
    // The text is built before any dialog, so a failed write stops the save early.
    if (!Editor_WriteProjectText(&EditRedoText)) {
        EditRedoText.Clear();
        Editor_ShowError();
        return 0;
    }
    // Returns 0 with no error shown when the text is under 16 bytes. The bare "<VDML>\n</VDML>\n"
    // wrapper is 15 bytes, written when there is no root design window.
    if (EditRedoText.length < 16) return 0;
    EDITOR_PATH chosen;
    chosen.AssignString(&d->projectPath);
    // An untitled project always goes through the dialog with Untitled.vdml proposed. Save As
    // proposes the current name with its extension replaced.
    bool untitled = !d->projectPath.length;
    if (saveAs && !untitled) EditorPath_ReplaceExtension(&chosen, ".vdml");
    if (untitled) chosen.Assign("Untitled.vdml");
    EDITOR_PATH path;
    if (saveAs || untitled) {
        if (!Project_ChoosePath("Save Project", "Project Files", ".vdml", &chosen, true)) return 0;
        EDITOR_PATH extended;
        extended.AssignString(&chosen);
        EditorPath_ReplaceExtension(&extended, ".vdml");
        if (!EditorPath_MakeAbsolute(extended.text, &path)) {
            Editor_ShowError();
            return 0;
        }
        EDITOR_PATH picked;
        // If the picked name cannot be made absolute, the replace question is skipped.
        if (EditorPath_MakeAbsolute(chosen.text, &picked) && !Editor_ConfirmReplace(picked.text, path.text)) return 0;
    } else if (!EditorPath_MakeAbsolute(chosen.text, &path)) {
        Editor_ShowError();
        return 0;
    }
    if (!Editor_WriteTextFile(path.text, &EditRedoText)) {
        EditRedoText.Clear();
        Editor_ShowError();
        return 0;
    }
    EditRedoText.Clear();
    // Only after a successful write are stale saves removed, the paths updated and the history
    // marked saved.
    Project_RemoveStaleSaves(path.text);
    d->projectPath.AssignString(&path);
    d->lastPath.AssignString(&d->projectPath);
    Undo_MarkSaved(&d->history);
    Editor_UpdateTitle();
    Plugins_Save(d);
    return 1;
}

int Editor_NewProject()
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    if (!Editor_ConfirmDiscard()) return 0;
    // Plugins are reset before the windows are destroyed. lastPath is kept to seed the next
    // dialog, while projectPath is emptied.
    Plugins_NewProject(d);
    if (Window_IsWindow(d->rootDesign)) Window_DestroyChildren(d->rootDesign);
    Undo_Clear(&d->history, 0);
    d->projectPath.Clear();
    d->projectOpen = 0;
    Editor_UpdateTitle();
    return 1;
}
