// The user's check of Open on files that are not projects: Ctrl+O through the
// GTK panel on an HTML page, a plain text and an empty file. Each is refused
// with an "Error" alert naming it; the open project, its title and path stay,
// the file keeps its bytes, and Ctrl+S writes the open project where it was.
#include <sys/stat.h>

#include "editor/module_clipboard.h"
#include "tests/apps/editor_x.h"

namespace {

// The alert titled so, wherever the window system put it, or null.
WINDOW* TopLevel(const char* text) { return Window_Globals.root ? Find(text, Window_Globals.root) : nullptr; }

// Every text shown under the window, one per line.
std::string Texts(WINDOW* w)
{
    std::string all;
    for (WINDOW* c = w->first; c; c = c->next) all += std::string(c->text.text) + "\n" + Texts(c);
    return all;
}

} // namespace

TEST_F(EditorX, OpenRefusesFilesThatAreNotProjects)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    std::string keep = folder + "/keep.vdml";
    struct CASE {
        std::string name, text, reason;
    } cases[] = {
        {"page.html", "<html><body><p>hello</p></body></html>", "not <VDML>"},
        {"notes.txt", "just some words, not xml at all", "no <VDML> element"},
        {"empty.vdml", "", "The file is empty"},
    };
    for (const CASE& k : cases) {
        std::ofstream out(folder + "/" + k.name, std::ios::binary);
        out << k.text;
    }
    std::string saved;
    struct stat keptAt = {};

    std::vector<STEP> steps = {
        Maximise(),
        {"a project of our own",
         [&] {
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             Editor_PasteText("Paste", "<WINDOW class=\"VONDINTERFACE\" text=\"Default\" x=\"0\" y=\"0\" "
                                       "width=\"667\" height=\"331\"></WINDOW>");
             Editor_PasteText("Paste", "<WINDOW class=\"Fader\" text=\"Mine\" x=\"20\" y=\"20\" width=\"80\" "
                                       "height=\"200\" zoom=\"1\"></WINDOW>");
             Xdo("mousemove --sync 640 400 key ctrl+s; " +
                 InPanel("Save Project", "key ctrl+a type --delay 20 '" + keep + "'"));
             return true;
         }},
        {"saved",
         [&] {
             if (Title() != "Tavik Editor [keep.vdml]") return false;
             saved = ReadFile(keep);
             EXPECT_NE(saved.find("Mine"), std::string::npos);
             return true;
         }},
    };
    for (const CASE& k : cases) {
        std::string path = folder + "/" + k.name;
        steps.push_back(
            {"open " + k.name, [&, path] {
                 stat(keep.c_str(), &keptAt);
                 Xdo("mousemove --sync 640 400 key ctrl+o; " +
                     InPanel("Open Project", "key ctrl+l sleep 0.3 key ctrl+a type --delay 20 '" + path + "'"));
                 return true;
             }});
        steps.push_back({"refused " + k.name, [&, path, k] {
                             WINDOW* alert = TopLevel("Error");
                             if (!alert) return false;
                             std::string shown = Texts(alert);
                             EXPECT_NE(shown.find("'" + path + "'"), std::string::npos) << shown;
                             EXPECT_NE(shown.find(k.reason), std::string::npos) << shown;
                             Xdo("mousemove --sync 640 400 key o");
                             return true;
                         }});
        steps.push_back({"kept after " + k.name, [&, path, k] {
                             if (TopLevel("Error")) return false;
                             EXPECT_EQ(Title(), "Tavik Editor [keep.vdml]");
                             EXPECT_EQ(std::string(d->projectPath.text), keep);
                             EXPECT_NE(Find("Mine", d->rootDesign), nullptr);
                             EXPECT_EQ(ReadFile(path), k.text);
                             Xdo("mousemove --sync 640 400 key ctrl+s");
                             return true;
                         }});
        steps.push_back({"saved where it was after " + k.name, [&, path, k] {
                             struct stat now = {};
                             stat(keep.c_str(), &now);
                             // The atomic save puts a new file in place.
                             if (now.st_ino == keptAt.st_ino) return false;
                             EXPECT_EQ(ReadFile(keep), saved);
                             EXPECT_EQ(ReadFile(path), k.text);
                             return true;
                         }});
    }
    steps.push_back({"quit", [] {
                         Xdo("mousemove --sync 640 400 key ctrl+q");
                         return true;
                     }});
    EXPECT_EQ(Run(steps), 0);
}
