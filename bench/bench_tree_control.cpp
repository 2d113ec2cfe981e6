// The TREE control with 100,000 items (100 groups of 1,000, every group under
// one parent; "Item n" in random order, natural compare): sorted insertion,
// expanding, layout, showing the last item and a frame at the bottom, against
// a GtkTreeStore filled and sorted alike. The bottom frame is held against a
// tree of 100 items (one group of 99).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/control_bench.h"
#include "controls/list.h"
#include "controls/skin_images.h"
#include "controls/tree.h"
#include "render/resources/resource_manager.h"
#include "windows/window.h"

namespace {

// The groups' texts and each group's item texts, in insertion order.
struct Shape {
    std::vector<std::string> groups;
    std::vector<std::vector<std::string>> items;
};

Shape MakeShape(int total)
{
    int groups = total >= 1000 ? total / 1000 : 1;
    int per = total / groups - (groups == 1 ? 1 : 0);
    std::mt19937 random(42);
    Shape s;
    for (int g = 0; g < groups; g++) {
        s.groups.push_back("Group " + std::to_string(g));
        std::vector<std::string> items;
        for (int i = 0; i < per; i++) items.push_back("Item " + std::to_string(i));
        std::shuffle(items.begin(), items.end(), random);
        s.items.push_back(std::move(items));
    }
    std::shuffle(s.groups.begin(), s.groups.end(), random);
    return s;
}

// A root, the skin images the tree needs and a 300 x 600 tree.
struct World {
    WINDOW* root = nullptr;
    WINDOW* tree = nullptr;
    TREEITEM* top = nullptr;
    std::vector<TREEITEM*> groups;

    World()
    {
        root = BenchRoot_Create();
        // The manager keeps the images: one set for the whole run.
        static BITMAP images[SkinImages_Count];
        if (!images[0].width) {
            for (int i = 0; i < SkinImages_Count; i++) {
                images[i].width = Skin_ListTreeDockImages[i].width;
                images[i].height = Skin_ListTreeDockImages[i].height;
                Resource_AddMemoryBitmap(&Resource_Manager, Skin_ListTreeDockImages[i].name, &images[i]);
            }
            Resource_ReloadAll(&Resource_Manager);
        }
        TreeView_Register();
        BenchFonts_Use();
        tree = Window_Create("TREE", "", root, 1, nullptr, Window_MakeLayout(0, 0, 300, 600, 0));
    }
    ~World() { BenchRoot_Destroy(root); }
    void Fill(const Shape& shape)
    {
        top = TreeView_InsertItem(tree, "Project", nullptr, nullptr, nullptr, 0, 0, nullptr, 0);
        for (size_t g = 0; g < shape.groups.size(); g++) {
            TREEITEM* group =
                TreeView_InsertItem(tree, shape.groups[g].c_str(), nullptr, nullptr, top, 0, 0, nullptr, 0);
            groups.push_back(group);
            for (const std::string& t : shape.items[g])
                TreeView_InsertItem(tree, t.c_str(), nullptr, nullptr, group, 0, 0, nullptr, 0);
        }
    }
    void ExpandAll()
    {
        TreeView_SetItemExpanded(top, 1);
        for (TREEITEM* g : groups) TreeView_SetItemExpanded(g, 1);
    }
    TREEITEM* Last()
    {
        TREEITEM* item = top;
        for (;;) {
            TREEITEM* child = TreeView_GetFirstChild(item);
            if (!child) return item;
            while (TreeView_GetNextItem(child)) child = TreeView_GetNextItem(child);
            item = child;
        }
    }
};

// The anchor: a GtkTreeStore of the same shape, sorted by the same order
// (no display needed).
void BM_GtkTreeStoreAnchor(benchmark::State& state)
{
    Shape shape = MakeShape(int(state.range(0)));
    for (auto _ : state) {
        GtkTreeStore* store = gtk_tree_store_new(1, G_TYPE_STRING);
        GtkTreeIter top, group, item;
        gtk_tree_store_insert_with_values(store, &top, nullptr, -1, 0, "Project", -1);
        for (size_t g = 0; g < shape.groups.size(); g++) {
            gtk_tree_store_insert_with_values(store, &group, &top, -1, 0, shape.groups[g].c_str(), -1);
            for (const std::string& t : shape.items[g])
                gtk_tree_store_insert_with_values(store, &item, &group, -1, 0, t.c_str(), -1);
        }
        gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), 0, BenchGtk_Natural, nullptr, nullptr);
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), 0, GTK_SORT_ASCENDING);
        benchmark::DoNotOptimize(store);
        g_object_unref(store);
    }
}
BENCHMARK(BM_GtkTreeStoreAnchor)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TreeInsertSorted(benchmark::State& state)
{
    Shape shape = MakeShape(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        world->Fill(shape);
        TreeView_GetFirstItem(world->tree);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeInsertSorted)->Arg(100000)->Unit(benchmark::kMillisecond);

// Expanding every group and laying the tree out.
void BM_TreeExpandAndLayOut(benchmark::State& state)
{
    Shape shape = MakeShape(int(state.range(0)));
    World world;
    world.Fill(shape);
    for (auto _ : state) {
        world.ExpandAll();
        TreeView_LayOut(TreeView_Cast(world.tree));
        state.PauseTiming();
        for (TREEITEM* g : world.groups) TreeView_SetItemExpanded(g, 0);
        TreeView_LayOut(TreeView_Cast(world.tree));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeExpandAndLayOut)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TreeShowLast(benchmark::State& state)
{
    World world;
    world.Fill(MakeShape(int(state.range(0))));
    world.ExpandAll();
    TREEITEM* last = world.Last();
    TREEITEM* first = TreeView_GetFirstItem(world.tree);
    for (auto _ : state) {
        TreeView_ShowItem(last);
        state.PauseTiming();
        TreeView_ShowItem(first);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeShowLast)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A frame with the last item shown and selected.
void BM_TreeFrameAtBottom(benchmark::State& state)
{
    World world;
    world.Fill(MakeShape(int(state.range(0))));
    world.ExpandAll();
    TREEITEM* last = world.Last();
    TreeView_SelectItem(last, 1);
    TreeView_ShowItem(last);
    for (auto _ : state) {
        Window_CallClassRedraw(world.tree, 300, 600);
        RecordingDriver_Clear();
    }
}
BENCHMARK(BM_TreeFrameAtBottom)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
