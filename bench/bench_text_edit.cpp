// The text model over the fake atlas: laying out 1 and 10 MiB, typing one
// character into it, and 10,000 carets typing and undoing, each beside the
// floor it is measured against (writing the records into reused memory,
// rewriting the records after the caret, a plain copy of the text).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/text/text_editor.h"
#include "render/text/glyph_run_vertices.h"
#include "render/text/string_decoder.h"
#include "render/text/type_setter.h"
#include "tests/support/fake_font_atlas.h"

namespace {

using zv::TextEditor;

std::string Prose(size_t bytes)
{
    const std::string line = "The quick brown fox jumps over the lazy dog, caf\xC3\xA9 \xE2\x82\xAC 12.\n";
    std::string s;
    while (s.size() < bytes) s += line;
    s.resize(bytes);
    while (!s.empty() && (u8(s.back()) & 0xC0) == 0x80) s.pop_back();
    return s;
}

void SetUpEditor(TextEditor& e, const std::string& text)
{
    FakeFontLoader::Install();
    e.setMaxSize({0, 0, 600, 1e9f});
    e.setText(text);
    e.layout();
}

void BM_LayoutText(benchmark::State& state)
{
    FakeFontLoader::Install();
    std::string text = Prose(size_t(state.range(0)) << 20);
    zv::TypeSetter setter;
    setter.setEncoding(zv::TEXT_ENCODING_UTF8);
    setter.setMaxSize({0, 0, 600, 1e9f});
    setter.setTruncationMode(zv::TRUNCATE_NONE);
    for (auto _ : state) benchmark::DoNotOptimize(setter.layout(text).glyphs.size());
    state.SetBytesProcessed(i64(state.iterations()) * i64(text.size()));
}
BENCHMARK(BM_LayoutText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The same into a result whose room is reused from layout to layout.
void BM_LayoutTextReused(benchmark::State& state)
{
    FakeFontLoader::Install();
    std::string text = Prose(size_t(state.range(0)) << 20);
    zv::TypeSetter setter;
    setter.setEncoding(zv::TEXT_ENCODING_UTF8);
    setter.setMaxSize({0, 0, 600, 1e9f});
    setter.setTruncationMode(zv::TRUNCATE_NONE);
    zv::TypeSetter::Result result;
    setter.layout(text, result); // the room, once
    for (auto _ : state) {
        setter.layout(text, result);
        benchmark::DoNotOptimize(result.glyphs.data());
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(text.size()));
}
BENCHMARK(BM_LayoutTextReused)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The model's layout() after setText, as a text control lays out a new text.
void BM_EditorLayoutAfterSetText(benchmark::State& state)
{
    TextEditor e;
    std::string text = Prose(size_t(state.range(0)) << 20);
    SetUpEditor(e, text);
    for (auto _ : state) {
        e.setText(text);
        benchmark::DoNotOptimize(e.layout().glyphs.data());
    }
}
BENCHMARK(BM_EditorLayoutAfterSetText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The floor: as many glyph records written into memory that is reused.
void BM_WriteRecordsReused(benchmark::State& state)
{
    size_t n = size_t(state.range(0)) << 20;
    std::vector<zv::TypeSetter::Glyph> records(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; i++) records[i] = {u32('a'), i, i / 60, {float(i % 60), 0, 10, 20}, 0, 15, 1};
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteRecordsReused)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_TypeMidText(benchmark::State& state)
{
    TextEditor e;
    SetUpEditor(e, Prose(size_t(state.range(0)) << 20));
    u64 mid = e.text().size() / 2;
    while (mid > 0 && (u8(e.text()[mid]) & 0xC0) == 0x80) mid--;
    e.setSelections({{TextEditor::positionAt(mid), TextEditor::positionAt(mid), 0}});
    // Typing, not the first keystroke: the arrays have their room.
    e.keyDown({TextEditor::KEY_CHARACTER, 'x', 0});
    e.layout();
    for (auto _ : state) {
        e.keyDown({TextEditor::KEY_CHARACTER, 'x', 0});
        benchmark::DoNotOptimize(e.layout().glyphs.size());
    }
}
BENCHMARK(BM_TypeMidText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The floor: rewriting the records after the caret.
void BM_RewriteRecordsAfterCaret(benchmark::State& state)
{
    size_t n = size_t(state.range(0)) << 20;
    std::vector<zv::TypeSetter::Glyph> records(n + 1);
    for (auto _ : state) {
        for (size_t i = n / 2; i < n; i++) records[i + 1] = records[i], records[i + 1].index++;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RewriteRecordsAfterCaret)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A gap buffer doing the same insertion, for comparison.
void BM_GapBufferInsert(benchmark::State& state)
{
    std::string text = Prose(size_t(1) << 20);
    std::vector<char> front(text.begin(), text.begin() + i64(text.size() / 2));
    std::vector<char> back(text.rbegin(), text.rbegin() + i64(text.size() - text.size() / 2));
    for (auto _ : state) {
        front.push_back('x');
        benchmark::DoNotOptimize(front.data());
    }
}
BENCHMARK(BM_GapBufferInsert);

std::vector<TextEditor::Selection> Carets(const std::string& text, size_t count)
{
    std::vector<TextEditor::Selection> s;
    size_t step = text.size() / count;
    for (size_t i = 0; i < count; i++) {
        u64 o = i * step;
        while (o > 0 && (u8(text[o]) & 0xC0) == 0x80) o--;
        s.push_back({TextEditor::positionAt(o), TextEditor::positionAt(o), 0});
    }
    return s;
}

// 10,000 carets type one character and undo it, model only (no layout).
void BM_TenThousandCaretsTypeAndUndo(benchmark::State& state)
{
    TextEditor e;
    std::string text = Prose(size_t(1) << 20);
    SetUpEditor(e, text);
    e.setSelections(Carets(text, 10000));
    for (auto _ : state) {
        e.insertText("x");
        e.undoManager()->undo();
    }
    state.counters["carets"] = double(e.selections().size());
}
BENCHMARK(BM_TenThousandCaretsTypeAndUndo)->Unit(benchmark::kMillisecond);

// For comparison: the character inserted caret by caret, each insertion
// moving the text after it, and taken out the same way.
void BM_TenThousandCaretsCaretByCaret(benchmark::State& state)
{
    std::string text = Prose(size_t(1) << 20);
    std::vector<TextEditor::Selection> carets = Carets(text, 10000);
    for (auto _ : state) {
        for (size_t k = carets.size(); k-- > 0;) text.insert(carets[k].caret.offset(), 1, 'x');
        for (size_t k = 0; k < carets.size(); k++) text.erase(carets[k].caret.offset(), 1);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_TenThousandCaretsCaretByCaret)->Unit(benchmark::kMillisecond);

// Placing the 10,000 carets one by one.
void BM_TenThousandCaretsPlaced(benchmark::State& state)
{
    TextEditor e;
    std::string text = Prose(size_t(1) << 20);
    SetUpEditor(e, text);
    std::vector<TextEditor::Selection> carets = Carets(text, 10000);
    for (auto _ : state) e.setSelections(carets);
}
BENCHMARK(BM_TenThousandCaretsPlaced)->Unit(benchmark::kMillisecond);

// The floor: a plain copy of the text.
void BM_CopyText(benchmark::State& state)
{
    std::string text = Prose(size_t(1) << 20);
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyText)->Unit(benchmark::kMillisecond);

// A frame's glyph work for a text area 400 pixels high: the slot builds the
// quads of the glyphs on the lines meeting the view (second argument 1) or,
// as it did before, of every glyph (0). 1 MiB against 1 KiB.
void BM_TextAreaFrameQuads(benchmark::State& state)
{
    TextEditor e;
    SetUpEditor(e, Prose(size_t(state.range(0)) << 10));
    const zv::TextRun& run = e.layout();
    FakeFontAtlas atlas;
    std::vector<GLYPH_VERTEX> vertices;
    const float color[4] = {0, 0, 0, 1};
    auto frame = [&] {
        size_t begin = 0, end = run.glyphs.size();
        if (state.range(1)) GlyphRun_GlyphsBetween(run, 0, 400, &begin, &end);
        vertices.clear();
        GlyphRun_AppendGlyphQuads(vertices, atlas, run.glyphs, run.colors, run.tailColors, color, 0, 0, begin, end);
    };
    // The slot's arrays keep their room from frame to frame.
    frame();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["glyphs"] = double(run.glyphs.size());
}
// A whole frame of a text area 400 pixels high with all its text selected:
// the glyph quads, the selection and caret rectangles, culled to the view as
// the slot culls them. 1 KiB, 1 MiB and 10 MiB.
void BM_TextAreaFrameSelected(benchmark::State& state)
{
    TextEditor e;
    SetUpEditor(e, Prose(size_t(state.range(0)) << 10));
    e.selectAll();
    const zv::TextRun& run = e.layout();
    FakeFontAtlas atlas;
    std::vector<GLYPH_VERTEX> vertices;
    std::vector<COLOR_VERTEX> rects;
    const float color[4] = {0, 0, 0, 1};
    auto frame = [&] {
        size_t begin = 0, end = 0, backBegin = 0, backEnd = 0, frontBegin = 0, frontEnd = 0;
        GlyphRun_GlyphsBetween(run, 0, 400, &begin, &end);
        GlyphRun_RectsBetween(run.backRects, 0, 400, &backBegin, &backEnd);
        GlyphRun_RectsBetween(run.frontRects, 0, 400, &frontBegin, &frontEnd);
        vertices.clear();
        rects.clear();
        GlyphRun_AppendRects(rects, run.backRects, run.backColor, 0, 0, backBegin, backEnd);
        GlyphRun_AppendGlyphQuads(vertices, atlas, run.glyphs, run.colors, run.tailColors, color, 0, 0, begin, end);
        GlyphRun_AppendRects(rects, run.frontRects, run.frontColor, 0, 0, frontBegin, frontEnd);
    };
    frame();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(rects.data());
    }
    state.counters["glyphs"] = double(run.glyphs.size());
    state.counters["drawn"] = double(vertices.size() / 6);
    state.counters["rects"] = double(rects.size() / 6);
}
BENCHMARK(BM_TextAreaFrameSelected)->Arg(1)->Arg(1 << 10)->Arg(10 << 10)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_TextAreaFrameQuads)
    ->Args({1, 1})
    ->Args({1 << 10, 1})
    ->Args({1, 0})
    ->Args({1 << 10, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
