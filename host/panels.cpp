// The file panels over the installed backend, and the scripted headless one.
#include <deque>

#include "host/panels.h"

namespace {

// One scripted answer for the headless backend; chosen false makes it a cancel, and paths are
// moved out to the panel's caller when it is taken.
struct ANSWER {
    bool chosen;
    std::vector<std::string> paths;
};

// The answers are taken first in, first out by HeadlessRun. s_last is overwritten by every Run. A
// null s_backend means the headless backend answers.
std::deque<ANSWER> s_answers;
HOSTPANEL_REQUEST s_last;
const HOSTPANEL_BACKEND* s_backend;

bool HeadlessRun(int, const char*, const char*, const char*, std::vector<std::string>* chosen)
{
    // With nothing queued the panel counts as cancelled, and chosen stays as Run cleared it.
    if (s_answers.empty()) return false;
    ANSWER a = std::move(s_answers.front());
    s_answers.pop_front();
    *chosen = std::move(a.paths);
    return a.chosen;
}

const HOSTPANEL_BACKEND HEADLESS = {HeadlessRun};

// The panel's answer: false when nothing usable was chosen.
bool Run(int kind, const char* title, const char* filter, const string* start, std::vector<std::string>* chosen)
{
    std::string pattern;
    // Only a filter of "." followed by at least one more character becomes a glob, so ".vdml"
    // gives "*.vdml". Both "." and "vdml" give no pattern, and the backend then gets null.
    if (filter && filter[0] == '.' && filter[1]) pattern = std::string("*") + filter;
    std::string from = start && start->text ? std::string(start->text, start->length) : "";
    // Recorded before the backend runs, so a cancelled panel is still reported by
    // HostPanels_LastRequest.
    s_last = {kind, title ? title : "", pattern, from};
    const HOSTPANEL_BACKEND* b = s_backend ? s_backend : &HEADLESS;
    chosen->clear();
    if (!b->run(kind, title ? title : "", pattern.empty() ? nullptr : pattern.c_str(), from.c_str(), chosen))
        return false;
    // Empty paths are no choice.
    std::vector<std::string> kept;
    for (std::string& p : *chosen)
        if (!p.empty()) kept.push_back(std::move(p));
    *chosen = std::move(kept);
    // An accepted answer made only of empty paths counts as no choice. That is why the callers may
    // read chosen[0] whenever Run returns true.
    return !chosen->empty();
}

} // namespace

void HostPanels_SetBackend(const HOSTPANEL_BACKEND* backend) { s_backend = backend; }

void HostPanels_QueueAnswer(const std::vector<std::string>& paths) { s_answers.push_back({true, paths}); }

void HostPanels_QueueCancel() { s_answers.push_back({false, {}}); }

void HostPanels_ClearAnswers()
{
    s_answers.clear();
    // Clearing the script also resets the recorded request to empty values.
    s_last = HOSTPANEL_REQUEST();
}

const HOSTPANEL_REQUEST& HostPanels_LastRequest() { return s_last; }

int Mac_OpenFileDialog(const char* title, string* result, const char*, const char* filter)
{
    std::vector<std::string> chosen;
    if (!Run(PANEL_OPEN, title, filter, result, &chosen)) return 0;
    // A single-file panel keeps only the first path even if a backend returned more.
    if (result) result->AssignN(chosen[0].data(), i32(chosen[0].size()));
    return 1;
}

int Mac_OpenFilesDialog(const char* title, dstring** paths, int* count, const char*, const char* filter)
{
    std::vector<std::string> chosen;
    // A null output is checked before Run, so it shows no panel and records no request.
    if (!paths || !count || !Run(PANEL_OPEN_MANY, title, filter, nullptr, &chosen)) return 0;
    dstring* array = new dstring[chosen.size()];
    for (size_t i = 0; i < chosen.size(); i++) array[i].AssignN(chosen[i].data(), i32(chosen[i].size()));
    *paths = array;
    *count = int(chosen.size());
    return 1;
}

int Mac_SaveFileDialog(const char* title, string* result, const char*, const char* filter)
{
    std::vector<std::string> chosen;
    if (!Run(PANEL_SAVE, title, filter, result, &chosen)) return 0;
    if (result) result->AssignN(chosen[0].data(), i32(chosen[0].size()));
    return 1;
}
