// The LIST control with 100,000 rows ("Row n" in random order, natural
// compare): adding them one by one, a header-click re-sort, 100 Page Downs
// and a frame at the bottom, against std::stable_sort of the same texts and
// a GtkListStore sorted by the same comparison. The literal placement (each
// row walked into place) is shown at 10,000 rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/control_bench.h"
#include "controls/list.h"
#include "controls/registration.h"
#include "render/resources/resource_manager.h"
#include "windows/window.h"

namespace {

std::vector<std::string> Texts(int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; i++) texts.push_back("Row " + std::to_string(i));
    std::mt19937 random(42);
    std::shuffle(texts.begin(), texts.end(), random);
    return texts;
}

// A root, the skin image the list needs and a 400 x 600 list.
struct World {
    WINDOW* root = nullptr;
    WINDOW* list = nullptr;

    World()
    {
        root = BenchRoot_Create();
        // The manager keeps the image: one for the whole run.
        static BITMAP arrow{};
        if (!arrow.width) {
            arrow.width = arrow.height = 10;
            Resource_AddMemoryBitmap(&Resource_Manager, "api/arrow_down", &arrow);
            Resource_ReloadAll(&Resource_Manager);
        }
        ListBox_Register();
        BenchFonts_Use();
        list = Window_Create("LIST", "", root, 1, nullptr, Window_MakeLayout(0, 0, 400, 600, 0));
        ListBox_AddColumn(list, "Name", nullptr, 0, 0, nullptr);
    }
    ~World() { BenchRoot_Destroy(root); }
    void Fill(const std::vector<std::string>& texts)
    {
        for (const std::string& t : texts) ListBox_AddRow(list, t.c_str(), nullptr, 0, 0, nullptr);
        ListBox_GetFirstRow(list);
    }
};

void BM_StableSortAnchor(benchmark::State& state)
{
    std::vector<std::string> texts = Texts(int(state.range(0)));
    for (auto _ : state) {
        std::vector<const char*> v;
        for (const std::string& t : texts) v.push_back(t.c_str());
        std::stable_sort(v.begin(), v.end(), [](const char* a, const char* b) { return Str_CompareNatural(a, b) < 0; });
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_StableSortAnchor)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GtkListStoreAnchor(benchmark::State& state)
{
    std::vector<std::string> texts = Texts(int(state.range(0)));
    for (auto _ : state) {
        GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
        GtkTreeIter iter;
        for (const std::string& t : texts) gtk_list_store_insert_with_values(store, &iter, -1, 0, t.c_str(), -1);
        gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), 0, BenchGtk_Natural, nullptr, nullptr);
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), 0, GTK_SORT_ASCENDING);
        benchmark::DoNotOptimize(store);
        g_object_unref(store);
    }
}
BENCHMARK(BM_GtkListStoreAnchor)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListAddRows(benchmark::State& state)
{
    std::vector<std::string> texts = Texts(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        world->Fill(texts);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListAddRows)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListHeaderResort(benchmark::State& state)
{
    World world;
    world.Fill(Texts(int(state.range(0))));
    LISTWINDOW* list = ListBox_Cast(world.list);
    for (auto _ : state) {
        Window_SendMessage(world.list, MSG_LBUTTONDOWN, 0, 1, 3);
        ListBox_GetFirstRow(world.list);
    }
    benchmark::DoNotOptimize(list->rows.first);
}
BENCHMARK(BM_ListHeaderResort)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListLiteralPlacement(benchmark::State& state)
{
    std::vector<std::string> texts = Texts(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        LISTWINDOW* list = ListBox_Cast(world->list);
        state.ResumeTiming();
        // Each row walked into place from the first, as the rule reads.
        for (const std::string& t : texts) {
            LISTROW* row = ListBox_AddRow(world->list, t.c_str(), nullptr, 0, 0, nullptr);
            list->pending.clear();
            row->placeSeq = 0;
            ListOrder_PlaceLiterally(list, row);
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListLiteralPlacement)->Arg(10000)->Unit(benchmark::kMillisecond);

// 100 Page Downs from the top, and one at row 99,000.
void BM_ListPageDowns(benchmark::State& state)
{
    World world;
    world.Fill(Texts(int(state.range(0))));
    std::vector<LISTROW*> rows;
    for (LISTROW* r = ListBox_GetFirstRow(world.list); r; r = ListBox_GetNextRow(r)) rows.push_back(r);
    size_t start = std::min(rows.size() - 1, size_t(state.range(1)));
    for (auto _ : state) {
        ListBox_SelectRow(rows[start], 0);
        for (int i = 0; i < 100; i++) Window_SendMessage(world.list, MSG_KEYDOWN, 261, 0, 0);
        RecordingDriver_Clear();
    }
}
BENCHMARK(BM_ListPageDowns)->Args({100, 0})->Args({100000, 0})->Args({100000, 99000})->Unit(benchmark::kMicrosecond);

// A frame with the selection at the last row.
void BM_ListFrameAtBottom(benchmark::State& state)
{
    World world;
    world.Fill(Texts(int(state.range(0))));
    LISTROW* last = ListBox_GetFirstRow(world.list);
    while (ListBox_GetNextRow(last)) last = ListBox_GetNextRow(last);
    ListBox_SelectRow(last, 0);
    for (auto _ : state) {
        Window_CallClassRedraw(world.list, 400, 600);
        RecordingDriver_Clear();
    }
}
BENCHMARK(BM_ListFrameAtBottom)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
