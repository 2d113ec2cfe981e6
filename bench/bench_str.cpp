// Growing strings and number scanning against the standard library.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/str.h"
#include "foundation/text.h"

namespace {

// Builds a text of about 10 KB from short pieces.
void BM_DStringAppend(benchmark::State& state)
{
    // Each iteration starts from an empty dstring, so every timed pass pays for all its growth:
    // 1000 pieces of 10 bytes make 10,000 bytes.
    for (auto _ : state) {
        dstring d;
        for (int i = 0; i < 1000; i++) d.Append("piece-txt,");
        benchmark::DoNotOptimize(d.text);
    }
}
BENCHMARK(BM_DStringAppend);

// The same with a growth step larger than the text: the cost per append
// without the reallocations of the default 256-byte step.
void BM_DStringAppendOneStep(benchmark::State& state)
{
    for (auto _ : state) {
        // 16384 is above the 10,000 bytes appended, so the buffer never has to grow after
        // construction.
        dstring d(16384);
        for (int i = 0; i < 1000; i++) d.Append("piece-txt,");
        benchmark::DoNotOptimize(d.text);
    }
}
BENCHMARK(BM_DStringAppendOneStep);

// The peer, growing by the standard library's own policy from an empty string.
void BM_StdStringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < 1000; i++) s.append("piece-txt,");
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_StdStringAppend);

void BM_DStringAppendFormat(benchmark::State& state)
{
    for (auto _ : state) {
        dstring d;
        // The pieces vary in width: i = 7 gives "7:ab," (5 bytes) and i = 999 gives "999:ab," (7
        // bytes).
        for (int i = 0; i < 1000; i++) d.AppendFormat("%d:%s,", i, "ab");
        benchmark::DoNotOptimize(d.text);
    }
}
BENCHMARK(BM_DStringAppendFormat);

void BM_StdStringSnprintf(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        char buf[64];
        for (int i = 0; i < 1000; i++) {
            // snprintf returns the length without the terminator, so only the formatted characters
            // are appended; with i below 1000 a piece never comes near the 64-byte buffer.
            int n = std::snprintf(buf, sizeof buf, "%d:%s,", i, "ab");
            s.append(buf, size_t(n));
        }
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_StdStringSnprintf);

void BM_DStringAppendFloat(benchmark::State& state)
{
    for (auto _ : state) {
        dstring d;
        for (int i = 0; i < 1000; i++) {
            d.AppendFloat(float(i) * 0.37f);
            d.AppendChar(',');
        }
        benchmark::DoNotOptimize(d.text);
    }
}
BENCHMARK(BM_DStringAppendFloat);

void BM_StdStringSnprintfFloat(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        char buf[64];
        for (int i = 0; i < 1000; i++) {
            // The float is widened to double as a variadic argument; "%f" prints six decimals, so
            // i = 1 gives "0.370000,".
            int n = std::snprintf(buf, sizeof buf, "%f,", double(float(i) * 0.37f));
            s.append(buf, size_t(n));
        }
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_StdStringSnprintfFloat);

// Builds the same 1024 texts on every call, from a fixed seed, so each parser benchmark reads
// identical input.
std::vector<std::string> NumberTexts(bool fractions)
{
    std::vector<std::string> texts;
    unsigned seed = 7;
    for (int i = 0; i < 1024; i++) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the sequence is
        // fixed.
        seed = seed * 1103515245u + 12345u;
        // seed >> 8 fits in an int, so v runs from -100000 to 99999.
        int v = int(seed >> 8) % 200000 - 100000;
        char buf[32];
        // The fraction is zero-padded to three digits, so v = -42 with fraction 7 gives "-42.007".
        if (fractions)
            std::snprintf(buf, sizeof buf, "%d.%03u", v, (seed >> 4) % 1000);
        else
            std::snprintf(buf, sizeof buf, "%d", v);
        texts.push_back(buf);
    }
    return texts;
}

void BM_StrParseFloat(benchmark::State& state)
{
    // The texts are built before timing starts, so only parsing is measured.
    auto texts = NumberTexts(true);
    for (auto _ : state)
        for (const std::string& t : texts) {
            float f;
            // The bounds of -1e9 and 1e9 hold every generated value, which stays within about
            // ±100000.
            Str_ParseFloat(t.c_str(), &f, -1e9f, 1e9f, 0);
            benchmark::DoNotOptimize(f);
        }
    // Counts one item per text, so the reported rate is numbers parsed per second.
    state.SetItemsProcessed(state.iterations() * i64(texts.size()));
}
BENCHMARK(BM_StrParseFloat);

void BM_Strtof(benchmark::State& state)
{
    auto texts = NumberTexts(true);
    for (auto _ : state)
        for (const std::string& t : texts) {
            // strtof reads up to the terminator that c_str supplies, whereas from_chars below is
            // given an explicit end.
            float f = std::strtof(t.c_str(), nullptr);
            benchmark::DoNotOptimize(f);
        }
    state.SetItemsProcessed(state.iterations() * i64(texts.size()));
}
BENCHMARK(BM_Strtof);

void BM_FromCharsFloat(benchmark::State& state)
{
    auto texts = NumberTexts(true);
    for (auto _ : state)
        for (const std::string& t : texts) {
            // from_chars leaves the output untouched when it fails, so f starts at 0.
            float f = 0;
            std::from_chars(t.data(), t.data() + t.size(), f);
            benchmark::DoNotOptimize(f);
        }
    state.SetItemsProcessed(state.iterations() * i64(texts.size()));
}
BENCHMARK(BM_FromCharsFloat);

void BM_StrParseInt(benchmark::State& state)
{
    auto texts = NumberTexts(false);
    for (auto _ : state)
        for (const std::string& t : texts) {
            i32 v;
            // The limits span the whole i32 range, so no generated value is rejected for range.
            Str_ParseInt(t.c_str(), &v, INT32_MIN, INT32_MAX, 0);
            benchmark::DoNotOptimize(v);
        }
    state.SetItemsProcessed(state.iterations() * i64(texts.size()));
}
BENCHMARK(BM_StrParseInt);

void BM_Strtol(benchmark::State& state)
{
    auto texts = NumberTexts(false);
    for (auto _ : state)
        for (const std::string& t : texts) {
            long v = std::strtol(t.c_str(), nullptr, 10);
            benchmark::DoNotOptimize(v);
        }
    state.SetItemsProcessed(state.iterations() * i64(texts.size()));
}
BENCHMARK(BM_Strtol);

void BM_FromCharsInt(benchmark::State& state)
{
    auto texts = NumberTexts(false);
    for (auto _ : state)
        for (const std::string& t : texts) {
            // Zeroed for the same reason as the float case: a failed parse writes nothing.
            int v = 0;
            std::from_chars(t.data(), t.data() + t.size(), v);
            benchmark::DoNotOptimize(v);
        }
    state.SetItemsProcessed(state.iterations() * i64(texts.size()));
}
BENCHMARK(BM_FromCharsInt);

} // namespace
