// Name-keyed list against std::map: insertion and removal (rotations along
// the path to the root) and lookup (a descent of a weight-balanced tree).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/list.h"

namespace {

// BNAMES is declared ahead because BNAME's base names it as a template argument before BNAMES is
// defined.
struct BNAMES;
struct BNAME : bs_cstring<32, BNAMES, BNAME> {
    explicit BNAME(const char* s) { Assign(s); }
};
struct BNAMES : bs_stringlist<BNAMES, BNAME> {};

// Returns n distinct names in an order that is the same on every call: 7919 shares no factor with
// the prime 10000019, so i*7919 mod 10000019 differs for each i below 10000019, and the fixed seed
// 42 repeats the shuffle. For i = 3 the text is name0023757.
std::vector<std::string> Names(size_t n)
{
    std::vector<std::string> names;
    char buf[32];
    for (size_t i = 0; i < n; i++) {
        snprintf(buf, sizeof buf, "name%07zu", i * 7919 % 10000019);
        names.push_back(buf);
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(42));
    return names;
}

// Trees are built once per size and kept for the whole run.
BNAMES* Tree(size_t n)
{
    // Cached per size and never freed, so the insert/remove and lookup benchmarks at the same n
    // share one tree; taking a reference to trees[n] lets the first call fill the new null slot in
    // place.
    static std::map<size_t, BNAMES*> trees;
    BNAMES*& t = trees[n];
    if (!t) {
        t = new BNAMES;
        for (auto& s : Names(n)) BsTree_Insert(t, new BNAME(s.c_str()), false);
    }
    return t;
}

std::map<std::string, int>* Map(size_t n)
{
    static std::map<size_t, std::map<std::string, int>*> maps;
    auto*& m = maps[n];
    if (!m) {
        m = new std::map<std::string, int>;
        for (auto& s : Names(n)) m->emplace(s, 0);
    }
    return m;
}

// One insertion and one removal of a name not in the tree; the size stays n.
void BM_BsList_InsertRemove(benchmark::State& state)
{
    size_t n = size_t(state.range(0));
    BNAMES* t = Tree(n);
    std::vector<std::unique_ptr<BNAME>> extra;
    // 104729 mod 1000 is 729, which shares no factor with 1000, so the 64 suffixes are distinct (i
    // = 1 gives zz729, i = 2 gives zz458), and a zz prefix never matches a name key.
    for (int i = 0; i < 64; i++) extra.emplace_back(new BNAME(("zz" + std::to_string(i * 104729 % 1000)).c_str()));
    size_t i = 0;
    for (auto _ : state) {
        BNAME* e = extra[i++ & 63].get();
        BsTree_Insert(t, e, false);
        // Removing at once keeps these nodes out of the tree, since the unique_ptrs in extra own
        // them and free them when the benchmark returns.
        BsTree_Remove(e);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StdMap_InsertRemove(benchmark::State& state)
{
    size_t n = size_t(state.range(0));
    auto* m = Map(n);
    std::vector<std::string> extra;
    for (int i = 0; i < 64; i++) extra.push_back("zz" + std::to_string(i * 104729 % 1000));
    size_t i = 0;
    for (auto _ : state) {
        auto it = m->emplace(extra[i++ & 63], 0).first;
        m->erase(it);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BsList_Lookup(benchmark::State& state)
{
    size_t n = size_t(state.range(0));
    BNAMES* t = Tree(n);
    std::vector<std::string> names = Names(n);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BsTree_FindName(t, names[i].c_str()));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StdMap_Lookup(benchmark::State& state)
{
    size_t n = size_t(state.range(0));
    auto* m = Map(n);
    std::vector<std::string> names = Names(n);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m->find(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_BsList_InsertRemove)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_StdMap_InsertRemove)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BsList_Lookup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_StdMap_Lookup)->Arg(1000)->Arg(10000)->Arg(100000);
