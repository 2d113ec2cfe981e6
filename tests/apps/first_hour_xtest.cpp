// A new user's first hour with the editor, in one run on its own Xvfb, as
// the user met it: an HTML page opened by Ctrl+O is refused and keeps its
// bytes; two Faders are dropped from the palette and saved; oscsend moves the
// second one four times and a click on the empty page deselects it, after
// which the frame drawn by partial repaints equals a full redraw; the window
// is sized from its bottom-right corner; a 1.5 MB text that xclip offers is
// pasted (or refused) without leaving xclip waiting; a module of 400 Faders
// offered the same way is pasted and undone; Ctrl+Q quits with nothing to
// save. A picture of the screen is written after every step
// (first-hour-*.png beside the build's resources) for a look.
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "runtime/variable.h"
#include "tests/apps/editor_x.h"

#include <X11/Xlib.h>

namespace {

WINDOW* TopLevel(const char* text) { return Window_Globals.root ? Find(text, Window_Globals.root) : nullptr; }

float FaderValue(WINDOW* fader, VARIABLE** out = nullptr)
{
    OBJECT* object = fader ? Object_Cast(fader) : nullptr;
    for (VARIABLE* v = object ? object->variables.first : nullptr; v; v = v->next)
        if (v->name.Compare("x") == 0) {
            if (out) *out = v;
            return v->values ? static_cast<const float*>(v->values)[0] : -1.0f;
        }
    return -1.0f;
}

// Offers the file's text on the clipboard for one request, as a user's
// `xclip -selection clipboard` does; its process id.
pid_t OfferWithXclip(const std::string& path)
{
    pid_t pid = fork();
    if (pid == 0) {
        execlp("xclip", "xclip", "-quiet", "-loops", "1", "-selection", "clipboard", "-i", path.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool Gone(pid_t pid)
{
    int status;
    return pid <= 0 || waitpid(pid, &status, WNOHANG) == pid;
}

// The clipboard's owner on the X server (asking xclip itself would use up
// the one request it serves).
unsigned long ClipboardOwner()
{
    Display* x = XOpenDisplay(g_server->display().c_str());
    if (!x) return 0;
    unsigned long owner = XGetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False));
    XCloseDisplay(x);
    return owner;
}

// Where the pixels of two frames of one size differ: their count and bounds.
std::string Differences(const std::vector<u8>& a, const std::vector<u8>& b, int width)
{
    if (a.size() != b.size()) return "the frames differ in size";
    int off = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (size_t i = 0; i < a.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 3) == 0) continue;
        int x = int(i / 4 % size_t(width)), y = int(i / 4 / size_t(width));
        off++;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
    if (!off) return "";
    return std::to_string(off) + " pixels differ in (" + std::to_string(left) + ", " + std::to_string(top) + ") - (" +
           std::to_string(right) + ", " + std::to_string(bottom) + ")";
}

// 400 Faders as one module, each with an expression naming its neighbour.
std::string FaderModule(int count)
{
    std::string text = "<VDML>\n<MODULE version=\"5800\"/>\n";
    char line[640];
    for (int i = 0; i < count; i++) {
        std::snprintf(line, sizeof line,
                      "<WINDOW class=\"Fader\" text=\"Pasted%d\" x=\"%d\" y=\"%d\" width=\"40\" height=\"200\" "
                      "zoom=\"1\">\n<VARIABLE name=\"near=Pasted%d.x*2+x\" send=\"1\" osc_target=\"0\" "
                      "osc_trigger=\"1\" osc_message=\"/Pasted%d/near\"/>\n</WINDOW>\n",
                      i, (i % 25) * 40, (i / 25 % 4) * 200, i > 0 ? i - 1 : i, i);
        text += line;
    }
    return text + "</VDML>\n";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST_F(EditorX, AFirstHourInOneRun)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    const std::string html = folder + "/page.html", htmlText = "<html><body><p>hello</p></body></html>";
    const std::string project = folder + "/first.vdml", words = folder + "/words.txt", module = folder + "/faders.txt";
    Shell_WriteFile(html, htmlText);
    {
        std::string text;
        while (text.size() < (size_t(1536) << 10)) text += "just some words, not a module at all\n";
        Shell_WriteFile(words, text);
    }
    const std::string moduleText = FaderModule(400);
    Shell_WriteFile(module, moduleText);

    WINDOW *fader1 = nullptr, *fader2 = nullptr;
    FreshFrame freshFrame;
    std::vector<u8> partial;
    WINDOWRECT sized = {};
    pid_t xclip = -1;
    unsigned long owner = 0;
    u32 undosBefore = 0;
    auto start = std::chrono::steady_clock::now();
    auto shot = [](const char* name) { ShotScreen((std::string("first-hour-") + name + ".png").c_str()); };

    std::vector<STEP> steps = {
        Maximise(),
        {"open an HTML page",
         [&] {
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             Xdo("mousemove --sync 640 400 key ctrl+o; " +
                 InPanel("Open Project", "key ctrl+l sleep 0.3 key ctrl+a type --delay 20 '" + html + "'"));
             return true;
         }},
        {"the page is refused",
         [&] {
             WINDOW* alert = TopLevel("Error");
             if (!alert) return false;
             shot("1-html-refused");
             Xdo("mousemove --sync 640 400 key o");
             return true;
         }},
        {"the page keeps its bytes",
         [&] {
             if (TopLevel("Error")) return false;
             EXPECT_EQ(ReadFile(html), htmlText);
             EXPECT_EQ(Title(), "Tavik Editor");
             return true;
         }},
        DropFromPalette("Fader", -200, -100),
        {"the first Fader",
         [&] {
             fader1 = Find("Fader", d->rootDesign);
             return fader1 != nullptr;
         }},
        DropFromPalette("Fader", 0, -100),
        {"the second Fader, saved",
         [&] {
             fader2 = Find("Fader2", d->rootDesign);
             if (!fader2) return false;
             VARIABLE* x = nullptr;
             FaderValue(fader2, &x);
             EXPECT_TRUE(x && std::string(x->oscAddress.text) == "/Fader2/x");
             Xdo("mousemove --sync 640 400 key ctrl+s; " +
                 InPanel("Save Project", "key ctrl+a type --delay 20 '" + project + "'"));
             return true;
         }},
        {"saved",
         [&] {
             if (Title() != "Tavik Editor [first.vdml]") return false;
             EXPECT_FALSE(Undo_IsModified(&d->history));
             shot("2-two-faders");
             return true;
         }},
    };
    for (float value : {0.2f, 0.9f, 0.35f, 0.65f}) {
        char send[128];
        std::snprintf(send, sizeof send, "oscsend 127.0.0.1 8003 /Fader2/x f %g >/dev/null 2>&1", double(value));
        steps.push_back({std::string("oscsend ") + send, [send = std::string(send)] {
                             EXPECT_EQ(system(send.c_str()), 0) << send;
                             return true;
                         }});
        steps.push_back({"Fader2 follows", [&, value] { return std::fabs(FaderValue(fader2) - value) < 1e-4f; }});
    }
    steps.push_back({"deselect on the empty page", [&] {
                         shot("3-moved-by-osc");
                         EXPECT_TRUE(Editor_GetHandle(fader2)->selected);
                         // Between the two Faders, on the empty page.
                         POINT a = Middle(fader1), b = Middle(fader2);
                         g_frame.clear();
                         Xdo(ClickAt({(a.x + b.x) / 2, a.y}));
                         return true;
                     }});
    steps.push_back({"deselected", [&] {
                         if (Editor_GetHandle(fader2)->selected || g_frame.empty()) return false;
                         partial = g_frame;
                         // The same frame as a full redraw draws it (Settings' "Full redraws").
                         Window_SetInvalidateMode(0);
                         return true;
                     }});
    steps.push_back({"the frame equals a full redraw", [&] {
                         if (!freshFrame()) return false;
                         Window_SetInvalidateMode(1);
                         std::string differ = Differences(partial, g_frame, g_width);
                         EXPECT_EQ(differ, "");
                         if (!differ.empty()) {
                             WritePng(std::string(TAVIK_BUILD_RESOURCES) + "/../first-hour-partial.png", partial,
                                      g_width, g_height);
                             Shot("first-hour-full.png");
                         }
                         shot("4-deselected");
                         WINDOWRECT r = Editor_Document.mainWindow->rect;
                         POINT corner = {r.x + r.width - 2, r.y + r.height - 2};
                         Xdo(Drag(corner, {corner.x - 300, corner.y - 200}));
                         return true;
                     }});
    steps.push_back({"sized from the corner", [&] {
                         WINDOW* main = d->mainWindow;
                         OSWindow* os = main->osWindow;
                         if (main->rect.width != 980 || main->rect.height != 600 || !os || os->width != 980 ||
                             os->height != 600)
                             return false;
                         EXPECT_EQ(main->rect.x, 0);
                         EXPECT_EQ(main->rect.y, 0);
                         // The layout follows: the project panel keeps to the right edge.
                         WINDOWRECT panel = ScreenRect(Find("PROJECT"));
                         EXPECT_LE(panel.x + panel.width, main->rect.x + 980);
                         EXPECT_GE(panel.x + panel.width, main->rect.x + 980 - 40);
                         sized = main->rect;
                         return true;
                     }});
    steps.push_back({"a frame at the new size", [&] {
                         if (!freshFrame()) return false;
                         if (g_width != sized.width) return false;
                         shot("5-sized");
                         return true;
                     }});
    steps.push_back({"xclip offers 1.5 MB", [&] {
                         undosBefore = Undos();
                         owner = ClipboardOwner();
                         xclip = OfferWithXclip(words);
                         return true;
                     }});
    steps.push_back({"Ctrl+V", [&] {
                         if (ClipboardOwner() == owner) return false;
                         start = std::chrono::steady_clock::now();
                         Xdo("mousemove --sync " + At(sized.width / 2, sized.height / 2) + " key ctrl+v");
                         return true;
                     }});
    steps.push_back({"read whole, xclip gone", [&] {
                         // xclip serves one request: it ends once the text was read whole.
                         if (!Gone(xclip)) return false;
                         xclip = -1;
                         std::printf("[ figures  ] 1.5 MB read from xclip in %.2f s (with the sanitizers)\n",
                                     Seconds(start));
                         return true;
                     }});
    steps.push_back({"pasted, refused or left alone", [&] {
                         shot("6-large-clipboard");
                         // Words that hold no object paste nothing; a refusal is an alert.
                         if (TopLevel("Error"))
                             Xdo("key o");
                         else if (Undos() != undosBefore)
                             Xdo("key ctrl+z");
                         return true;
                     }});
    steps.push_back({"back as saved", [&] {
                         if (TopLevel("Error") || Undos() != undosBefore) return false;
                         owner = ClipboardOwner();
                         xclip = OfferWithXclip(module);
                         return true;
                     }});
    steps.push_back({"Ctrl+V of 400 Faders", [&] {
                         if (ClipboardOwner() == owner) return false;
                         start = std::chrono::steady_clock::now();
                         Xdo("key ctrl+v");
                         return true;
                     }});
    steps.push_back({"400 Faders pasted", [&] {
                         if (d->selectionCount != 400) return false;
                         std::printf("[ figures  ] 400 Faders pasted in %.2f s (with the sanitizers)\n",
                                     Seconds(start));
                         EXPECT_TRUE(Gone(xclip)) << "xclip still waits";
                         EXPECT_NE(Find("Pasted399", d->rootDesign), nullptr);
                         // The mapping panels show the last Fader read, as they would after selecting each.
                         VARIABLE* shown = Mapping_Selection.variable;
                         EXPECT_TRUE(shown && shown->owner == Object_Cast(Find("Pasted399", d->rootDesign)));
                         shot("7-400-pasted");
                         start = std::chrono::steady_clock::now();
                         Xdo("key ctrl+z");
                         return true;
                     }});
    steps.push_back({"and undone", [&] {
                         if (Find("Pasted0", d->rootDesign)) return false;
                         std::printf("[ figures  ] their undo in %.2f s (with the sanitizers)\n", Seconds(start));
                         EXPECT_EQ(Undos(), undosBefore);
                         EXPECT_NE(Find("Fader2", d->rootDesign), nullptr);
                         EXPECT_FALSE(Undo_IsModified(&d->history));
                         shot("8-undone");
                         return true;
                     }});
    steps.push_back({"Ctrl+Q with nothing to save", [&] {
                         if (Undo_IsModified(&d->history)) return false;
                         Xdo("mousemove --sync " + At(sized.width / 2, sized.height / 2) + " key ctrl+q");
                         return true;
                     }});
    EXPECT_EQ(Run(steps), 0);
    // Nothing asked to be saved: the project is as it was saved.
    std::string saved = ReadFile(project);
    EXPECT_NE(saved.find("Fader2"), std::string::npos);
    EXPECT_EQ(saved.find("Pasted"), std::string::npos);
    EXPECT_EQ(ReadFile(html), htmlText);
}
