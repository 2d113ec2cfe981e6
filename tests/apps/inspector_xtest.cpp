// The object inspector in the running editor: a dropped Fader shows its
// "Properties" and "Behavior" pages; a typed precision changes the value the
// canvas shows, Ctrl+Z brings it back, and letters are refused with their
// message; the common block's width field resizes the Fader the same way.
#include "controls/dock_area.h"
#include "controls/text_field.h"
#include "editor/inspector/inspector.h"
#include "objects/fader.h"
#include "tests/apps/editor_x.h"

namespace {

// The middle of a docked window's tab, in window-system screen points.
POINT TabPoint(WINDOW* docked)
{
    DOCKAREA* leaf = Dock_FindLeaf(docked);
    DOCKAREA* group = leaf ? DockArea_Parent(leaf) : nullptr;
    if (!group) return {0, 0};
    i32 tx = group->rect.x;
    for (DOCKAREA* l = group->first; l && l != leaf; l = l->next) tx += l->tabWidth;
    WINDOWRECT dock = ScreenRect(leaf->dock);
    return {dock.x + tx + leaf->tabWidth / 2, dock.y + group->rect.y + Dock_GetTabBarHeight() / 2};
}

POINT Middle(WINDOW* w)
{
    WINDOWRECT r = ScreenRect(w);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

std::string ClickAt(POINT p) { return "mousemove --sync " + At(p.x, p.y) + " click 1"; }

// Clicks the field, selects its text, types, presses Return.
std::string TypeInto(WINDOW* field, const std::string& text)
{
    // xdotool's "type" takes every later argument as text: Return is a second run.
    return ClickAt(Middle(field)) + " sleep 0.3 key ctrl+a type --delay 60 '" + text +
           "'; sleep 0.2; timeout 10 xdotool key Return";
}

std::string HintText()
{
    WINDOW* hint = Window_Globals.hintWindow;
    return Window_IsWindow(hint) ? static_cast<HINT*>(hint)->text.text : "";
}

int Decimals(const std::string& text)
{
    size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    size_t end = point + 1;
    while (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) end++;
    return int(end - point - 1);
}

} // namespace

TEST_F(EditorX, TheInspector)
{
    EDITOR_DOCUMENT* d = &Editor_Document;
    FADER* fader = nullptr;
    WINDOW* properties = nullptr; // the Fader's frames on both pages
    WINDOW* behavior = nullptr;
    u32 base = 0;
    bool asked = false;
    // True once a frame drawn after the call that asked for it is there.
    auto freshFrame = [&] {
        if (!asked) {
            asked = true;
            g_frame.clear();
            Window_Invalidate(d->mainWindow);
            return false;
        }
        if (g_frame.empty()) return false;
        asked = false;
        return true;
    };
    auto field = [&](const char* id) { return properties ? Window_FindById(properties, Inspector_Id(id)) : nullptr; };
    auto widthField = [&] { return Window_FindById(d->panels[0], FOURCC("widt")); };
    auto shown = [&] { return fader ? fader->valueView.text() : std::string(); };

    int result = Run({
        Maximise(),
        {"a new project",
         [&] {
             if (Window_GetWidth(d->mainWindow) != 1280) return false;
             MeasureOffset();
             Xdo("mousemove --sync 640 400 key ctrl+n");
             return true;
         }},
        {"drop a Fader",
         [&] {
             std::string section;
             POINT row = Shell_PaletteRow("Fader", &section);
             WINDOWRECT canvas = ScreenRect(d->rootDesign);
             Xdo(Drag(row, {canvas.x + canvas.width / 2 - 120, canvas.y + canvas.height / 2 - 150}));
             return true;
         }},
        {"both pages show the Fader",
         [&] {
             WINDOW* w = Find("Fader", d->rootDesign);
             if (!w) return false;
             fader = static_cast<FADER*>(w);
             EditorWindowHandle* h = Editor_GetHandle(w);
             EXPECT_TRUE(h && h->selected);
             EXPECT_GE(d->panelCount, 2u);
             if (!h || d->panelCount < 2) return true;
             EXPECT_STREQ(d->panels[0]->text.text, "Properties");
             EXPECT_STREQ(d->panels[1]->text.text, "Behavior");
             properties = h->panels[0];
             behavior = h->panels[1];
             EXPECT_TRUE(Window_IsWindow(properties) && Window_IsWindow(behavior));
             // The common block names the kind and the Fader; the page's rows follow.
             EXPECT_NE(Find("Fader", d->panels[0]), nullptr);
             EXPECT_EQ(std::string(TextField_GetText(Window_FindById(d->panels[0], FOURCC("text")))), "Fader");
             for (const char* id : {"jlab", "jsva", "jval", "juni", "jprc", "rgb0"})
                 EXPECT_NE(field(id), nullptr) << id;
             for (const char* id : {"jgro", "jgrv", "jcap", "jcur", "jphy", "jatr", "jfri", "jspe"})
                 EXPECT_NE(Window_FindById(behavior, Inspector_Id(id)), nullptr) << id;
             EXPECT_EQ(std::string(TextField_GetText(widthField())), "80");
             EXPECT_EQ(std::string(TextField_GetText(field("jprc"))), "3");
             if (!freshFrame()) return false;
             EXPECT_TRUE(Window_IsVisible(properties));
             Shot("inspector_properties.png");
             base = Undos();
             Xdo(ClickAt(TabPoint(d->panels[1])));
             return true;
         }},
        {"the Behavior page",
         [&] {
             if (!behavior || !Window_IsVisible(behavior)) return false;
             if (!freshFrame()) return false;
             EXPECT_TRUE(Window_IsVisible(Window_FindById(behavior, FOURCC("jphy"))));
             Shot("inspector_behavior.png");
             Xdo(ClickAt(TabPoint(d->panels[0])));
             return true;
         }},
        {"back on Properties, show the value",
         [&] {
             if (!properties || !Window_IsVisible(properties)) return false;
             EXPECT_EQ(Undos(), base);
             Xdo(ClickAt(Middle(field("jsva"))));
             return true;
         }},
        {"the value shows with three decimals",
         [&] {
             if (Undos() != base + 1) return false;
             EXPECT_EQ(fader->value & 1, 1);
             if (Decimals(shown()) != 3) return false;
             base = Undos();
             Xdo(TypeInto(field("jprc"), "5"));
             return true;
         }},
        {"precision 5: five decimals on the canvas",
         [&] {
             if (Undos() != base + 1) return false;
             EXPECT_EQ(std::string(Undo_TopUndo(&d->history)->label.text), "Edit Property");
             EXPECT_EQ(fader->precision, 5);
             if (Decimals(shown()) != 5) return false;
             if (!freshFrame()) return false;
             Shot("inspector_precision5.png");
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z: three again",
         [&] {
             if (Undos() != base) return false;
             EXPECT_EQ(fader->precision, 3);
             if (Decimals(shown()) != 3) return false;
             EXPECT_EQ(std::string(TextField_GetText(field("jprc"))), "3");
             if (!freshFrame()) return false;
             Shot("inspector_undone.png");
             Xdo(TypeInto(field("jprc"), "abc"));
             return true;
         }},
        {"letters are refused",
         [&] {
             WINDOW* f = field("jprc");
             if (!Inspector_IsRefused(f)) return false;
             EXPECT_EQ(HintText(), "Not a number");
             EXPECT_EQ(Undos(), base);
             EXPECT_EQ(fader->precision, 3);
             EXPECT_EQ(std::string(TextField_GetText(f)), "3");
             EXPECT_EQ(TextField_GetBorderColor(f), INSPECTOR_ERROR_COLOR);
             if (!freshFrame()) return false;
             EXPECT_GT(CountColour(ScreenRect(f), INSPECTOR_ERROR_COLOR), 20);
             Shot("inspector_refused.png");
             Xdo(TypeInto(widthField(), "120"));
             return true;
         }},
        {"the width field resizes the Fader",
         [&] {
             if (Undos() != base + 1) return false;
             EXPECT_EQ(fader->rect.width, 120);
             EXPECT_FALSE(Inspector_IsRefused(field("jprc"))) << "the commit clears the refusal";
             if (!freshFrame()) return false;
             Shot("inspector_width120.png");
             Xdo("key ctrl+z");
             return true;
         }},
        {"Ctrl+Z: the old width",
         [&] {
             if (Undos() != base) return false;
             EXPECT_EQ(fader->rect.width, 80);
             EXPECT_EQ(std::string(TextField_GetText(widthField())), "80");
             Xdo(TypeInto(widthField(), "12abc"));
             return true;
         }},
        {"a width that is no number is refused",
         [&] {
             WINDOW* f = widthField();
             if (!Inspector_IsRefused(f)) return false;
             EXPECT_EQ(HintText(), "Not a number");
             EXPECT_EQ(Undos(), base);
             EXPECT_EQ(fader->rect.width, 80);
             EXPECT_EQ(std::string(TextField_GetText(f)), "80");
             if (!freshFrame()) return false;
             Shot("inspector_width_refused.png");
             Xdo("mousemove --sync 640 400 key ctrl+q");
             return true;
         }},
    });
    EXPECT_EQ(result, 0);
}
