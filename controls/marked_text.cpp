#include "controls/marked_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controls/row_text.h"
#include "render/bridge/label_view.h"

namespace {

constexpr char MARK_PLAIN = 0x02, MARK_DIM = 0x03, MARK_HELD = 0x04;
constexpr i32 UNLIMITED = 0x3FFFFFFF;

struct PART {
    std::string text;
    bool dimmed;
};

// The text's parts in order, empty ones left out.
std::vector<PART> Parts(const char* text)
{
    std::vector<PART> parts(1, PART{{}, false});
    for (const char* c = text; c && *c; c++) {
        if (*c == MARK_PLAIN || *c == MARK_DIM || *c == MARK_HELD) {
            if (!parts.back().text.empty()) parts.push_back({});
            parts.back().dimmed = *c == MARK_DIM;
            continue;
        }
        parts.back().text += *c;
    }
    if (parts.back().text.empty()) parts.pop_back();
    return parts;
}

// A one-line label of the text, cut with "…" when its box is narrower.
zvOskelBridge::LabelView Label(const std::string& text, u32 fontSize, u32 align, COLOR colour)
{
    zvOskelBridge::LabelView label(zvOskelBridge::makeFont(fontSize));
    label.setText(text.c_str());
    // Each part is placed by its own left edge; the box's vertical alignment stays.
    label.setAlignment(zvOskelBridge::Alignment::fromRaw((align & 0xC0) | 0x10));
    label.setWrapping(zvOskelBridge::Wrapping(0, 2));
    label.setColor(colour);
    return label;
}

// Draws the label from x in at most width; the x after what it drew.
i32 DrawAt(zvOskelBridge::LabelView& label, i32 x, const MARKEDTEXT_BOX& box, i32 width)
{
    label.setMaxSize(0, 0, width, box.height);
    label.draw(x, box.y);
    GFXRECT drawn = label.size();
    return x + drawn.x + drawn.width;
}

// The most each of the widths may take so that they share room, the
// narrowest kept whole first.
i32 ShareOf(std::vector<i32> widths, i32 room)
{
    std::sort(widths.begin(), widths.end());
    for (size_t i = 0; i < widths.size(); i++) {
        i32 share = room / i32(widths.size() - i);
        if (widths[i] > share) return share;
        room -= widths[i];
    }
    return UNLIMITED;
}

} // namespace

void MarkedText_Draw(const char* text, u32 fontSize, const MARKEDTEXT_BOX& box, COLOR colour, COLOR ground)
{
    std::vector<PART> parts = Parts(text);
    if (parts.empty() || box.width <= 0) return;
    COLOR dimmed = RowText_Dimmed(colour, ground);
    std::vector<zvOskelBridge::LabelView> labels;
    std::vector<i32> widths;
    i32 total = 0;
    for (const PART& part : parts) {
        labels.push_back(Label(part.text, fontSize, box.align, part.dimmed ? dimmed : colour));
        widths.push_back(labels.back().sizeThatFits(UNLIMITED, box.height).width);
        total += widths.back();
    }
    i32 x = box.x, end = box.x + box.width;
    if (total <= box.width) {
        u32 horizontal = (box.align >> 4) & 3;
        x += horizontal == 3 ? (box.width - total) / 2 : horizontal == 2 ? box.width - total : 0;
        for (size_t i = 0; i < labels.size(); i++) x = DrawAt(labels[i], x, box, widths[i]);
        return;
    }
    // The last part keeps its width while what is left still holds an
    // ellipsis; the parts before it share the rest.
    size_t last = labels.size() - 1;
    i32 dots = Label("\xE2\x80\xA6", fontSize, box.align, colour).sizeThatFits(UNLIMITED, box.height).width;
    bool keepLast = last > 0 && box.width - widths[last] >= dots;
    i32 headEnd = keepLast ? end - widths[last] : end;
    i32 share =
        ShareOf(std::vector<i32>(widths.begin(), widths.begin() + i32(keepLast ? last : labels.size())), headEnd - x);
    for (size_t i = 0; i < (keepLast ? last : labels.size()) && x < headEnd; i++)
        x = DrawAt(labels[i], x, box, std::min({widths[i], share, headEnd - x}));
    if (keepLast) DrawAt(labels[last], std::min(x, headEnd), box, widths[last]);
}
