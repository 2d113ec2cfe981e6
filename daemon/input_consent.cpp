// Keyboard/mouse consent.
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "controls/alert.h"
#include "daemon/daemon.h"
#include "daemon/input_consent.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "foundation/xml.h"
#include "host/prefs.h"
#include "link/hub.h"

namespace {

struct QUESTION {
    std::string name;
    std::string where; // the address, or the USB device
};

std::mutex s_lock; // a leaf lock: the policy runs under the hub's mutexes
std::set<std::string> s_allowed;
std::set<std::string> s_seen; // asked, queued or logged in this run
std::vector<QUESTION> s_pending;
bool s_headless = false;
bool s_asking = false;

int ReadAllowed(XML_TAG* tag, void*, i32 event)
{
    static cstring<8> name;
    if (event == XML_EVENT_CLOSE || tag->Compare("ALLOW") != 0) return 0;
    name.Assign("name");
    cstring<256> value;
    if (Xml_TakeAttrString(&tag->attributes, &name, &value)) s_allowed.insert(value.text);
    return 0;
}

void SaveAllowed()
{
    dstring text;
    for (const std::string& name : s_allowed) {
        text.Append("<ALLOW name=\"");
        text.AppendEscaped(name.c_str(), "\"\\");
        text.Append("\"/>\n");
    }
    if (!Mac_WritePrefString("AllowInput", &text)) Mac_Log("Tavik Daemon: the input consent could not be saved\n");
}

} // namespace

void Consent_Load(bool headless)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_headless = headless;
    s_allowed.clear();
    if (headless) return;
    dstring text;
    if (!Mac_ReadPrefString("AllowInput", &text) || !text.text) return;
    XML_DOCUMENT document;
    Xml_Parse(&document, text.text, ReadAllowed, nullptr);
    while (XML_TAG* tag = document.first) delete tag;
}

bool Consent_Policy(void*, const PEER* peer, const char* portName)
{
    if (!peer) return false;
    std::lock_guard<std::mutex> guard(s_lock);
    std::string name = peer->name.text ? peer->name.text : "";
    if (!s_headless && s_allowed.count(name)) return true;
    cstring<128> where;
    if (peer->transport == 1)
        where.FormatIp(peer->ip);
    else
        where.AssignString(&peer->deviceName);
    if (s_headless && DaemonApp_LogDue(name + '\n' + where.text))
        Mac_Log("Tavik Daemon: \"%s\" (%s) asked for \"%s\" and was refused: headless, only saved bindings may "
                "control this computer\n",
                DaemonApp_LogText(name.c_str()).c_str(), DaemonApp_LogText(where.text).c_str(),
                DaemonApp_LogText(portName).c_str());
    else if (s_seen.insert(name).second)
        s_pending.push_back({name, where.text});
    return false;
}

void Consent_AskPending()
{
    QUESTION question;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (s_asking || s_pending.empty()) return;
        question = s_pending.front();
        s_pending.erase(s_pending.begin());
        s_asking = true;
    }
    dstring message;
    message.Format("Allow \"%s\" (%s) to control this computer's mouse and keyboard?", question.name.c_str(),
                   question.where.c_str());
    AlertBuilder alert;
    alert.title.Assign("Tavik Daemon");
    alert.message(message.text).button(1, "Allow").button(2, "Don't Allow");
    int answer = alert.present();
    Mac_Log("Tavik Daemon: the user %s \"%s\" (%s) to control this computer's mouse and keyboard\n",
            answer == 1 ? "allowed" : "did not allow", DaemonApp_LogText(question.name.c_str()).c_str(),
            DaemonApp_LogText(question.where.c_str()).c_str());
    std::lock_guard<std::mutex> guard(s_lock);
    s_asking = false;
    if (answer != 1) return;
    s_allowed.insert(question.name);
    SaveAllowed();
}

void Consent_Reset()
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_allowed.clear();
    s_seen.clear();
    s_pending.clear();
    s_asking = false;
    DaemonApp_ForgetLogLines();
}
