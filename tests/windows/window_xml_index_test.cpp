// Matching below a parent with many children goes through the read's index:
// it must find exactly what the walk of the siblings finds, while windows are
// created, deleted and renamed.
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "window_xml_test_util.h"
#include "windows/window_xml_local.h"

namespace {

struct CHILD {
    std::string cls, text;
    u32 id;
};

class WindowXmlIndex : public WindowXmlTest {};

// 400 elements below one window: texts repeat every 150 and ids every 90, of
// two classes, some without id. Each element updates the first earlier
// window it names, as the walk would, or makes a new one.
TEST_F(WindowXmlIndex, AReadOfManySiblingsMatchesAsTheWalkDoes)
{
    std::string text = "<WINDOW class=\"Panel\" text=\"Host\">\n";
    std::vector<CHILD> model;
    for (int i = 0; i < 400; i++) {
        CHILD c{i % 3 ? "Panel" : "Knob", "w" + std::to_string(i % 150), u32(i % 7 ? i % 90 : 0)};
        text += "<WINDOW class=\"" + c.cls + "\" text=\"" + c.text + "\" id=\"" + std::to_string(c.id) + "\" x=\"" +
                std::to_string(i) + "\"/>\n";
        bool found = false;
        for (const CHILD& m : model)
            if (strcasecmp(m.cls.c_str(), c.cls.c_str()) == 0 && m.text == c.text && (!c.id || m.id == c.id)) {
                found = true;
                break;
            }
        if (!found) model.push_back(c);
    }
    text += "</WINDOW>\n";
    ASSERT_EQ(Read(nullptr, text), 1);
    WINDOW* host = root->last;
    ASSERT_EQ(host->count, model.size());
    size_t i = 0;
    for (WINDOW* c = host->first; c; c = c->next, i++) {
        EXPECT_EQ(c->text.text, model[i].text);
        EXPECT_EQ(c->id, model[i].id);
        EXPECT_EQ(WindowXml_ClassName(c), model[i].cls);
    }
    // A second read of the same text matches every element: nothing new.
    ASSERT_EQ(Read(nullptr, text), 1);
    EXPECT_EQ(root->last, host);
    EXPECT_EQ(host->count, model.size());
}

// Random lookups against the walk, with the tree changing between them:
// windows appended, deleted through the read or behind its back, renamed.
TEST_F(WindowXmlIndex, LookupsAgreeWithTheWalkWhileTheTreeChanges)
{
    cstring<64> name;
    name.Assign("Host");
    WINDOW* host = Window_CreateFromString("Panel", &name, nullptr, 0, WINDOW_INIT(), Window_MakeLayout(0, 0, 9, 9, 0));
    ASSERT_NE(host, nullptr);
    std::mt19937 rng(11);
    const char* classes[] = {"", "Panel", "Knob", "nope"};
    auto make = [&](u32 n) {
        name.Assign(("w" + std::to_string(n % 60)).c_str());
        return Window_CreateFromString(n % 2 ? "Panel" : "Knob", &name, host, i32(n % 40), WINDOW_INIT(),
                                       Window_MakeLayout(0, 0, 9, 9, 0));
    };
    for (u32 n = 0; n < 200; n++) ASSERT_NE(make(n), nullptr);
    WINDOW_XML_READER r{};
    for (int step = 0; step < 3000; step++) {
        u32 what = rng() % 100;
        if (what < 5) {
            ASSERT_NE(make(rng()), nullptr);
        } else if (what < 8 && host->count > 20) {
            WINDOW* w = host->first;
            for (u32 k = rng() % host->count; k; k--) w = w->next;
            if (rng() % 2)
                WindowXml_DestroyChild(&r, w);
            else
                Window_Destroy(w);
        } else if (what < 10) {
            WINDOW* w = host->first;
            for (u32 k = rng() % host->count; k; k--) w = w->next;
            name.Assign(("w" + std::to_string(rng() % 70)).c_str());
            WindowXml_DropIndex(&r, host);
            Window_SetTextString(w, &name);
        } else {
            const char* cls = classes[rng() % 4];
            u32 pick = rng() % 75;
            name.Assign(pick < 70 ? ("w" + std::to_string(pick)).c_str() : "");
            u32 id = rng() % 3 ? 0 : rng() % 45;
            WINDOW* walk = Window_FindChildByClass(host, cls, &name, id);
            WINDOW* indexed = WindowXml_FindChild(&r, host, cls, &name, id);
            ASSERT_EQ(indexed, walk) << "step " << step << ": " << cls << "/" << name.text << "/" << id;
        }
    }
    EXPECT_NE(r.index, nullptr);
    WindowXml_FreeIndex(&r);
    EXPECT_EQ(r.index, nullptr);
    Window_Destroy(host);
}

} // namespace
