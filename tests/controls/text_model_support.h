// Shared by the text-model tests: an editor over the fake atlas (advance 10,
// space 5, line height 20) and short forms of its selections and keys.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "controls/text/text_editor.h"
#include "tests/support/fake_font_atlas.h"

namespace text_model {

using zv::TextEditor;
using Pairs = std::vector<std::pair<u64, u64>>; // anchor, caret offsets

inline std::vector<TextEditor::Selection> ToSelections(const Pairs& pairs)
{
    std::vector<TextEditor::Selection> out;
    for (auto [a, c] : pairs) out.push_back({TextEditor::positionAt(a), TextEditor::positionAt(c), 0});
    return out;
}

inline Pairs Offsets(const TextEditor& e)
{
    Pairs out;
    for (const auto& s : e.selections()) out.push_back({s.anchor.offset(), s.caret.offset()});
    return out;
}

inline std::string Show(const Pairs& pairs)
{
    std::string s;
    for (auto [a, c] : pairs) s += (s.empty() ? "" : " ") + std::to_string(a) + "," + std::to_string(c);
    return s;
}

inline void Prepare(TextEditor& e, const std::string& text, const Pairs& pairs)
{
    FakeFontLoader::Install();
    e.setText(text);
    e.setSelections(ToSelections(pairs));
    e.layout();
}

inline TextEditor::KeyEvent Key(u32 kind, u8 mods = 0) { return {kind, 0, mods}; }
inline TextEditor::KeyEvent Char(u32 c, u8 mods = 0) { return {TextEditor::KEY_CHARACTER, c, mods}; }

} // namespace text_model
