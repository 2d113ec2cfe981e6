/*
 * Wraps type-setter calls so that no exception reaches the caller. Each failure's message is
 * reported once, the setter is switched to the default family and the call is tried one more time.
 * If that also fails, or the family was already the default, a neutral result is returned. The
 * setter keeps the default family afterwards.
 */
#include "render/bridge/bridge_layout.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <string>

namespace {

void Report(const std::exception& error)
{
    // A static lock and set are shared by every caller on every thread, and the set keeps every
    // distinct message for the rest of the run.
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (reported.insert(error.what()).second) fprintf(stderr, "%s\n", error.what());
}

// Switches the setter to the default family; false when it already has it.
bool UseDefaultFamily(zv::TypeSetter& setter)
{
    zv::Font font = setter.font();
    const std::string family = zv::Font::defaultFont(0).family;
    if (font.family == family) return false;
    font.family = family;
    setter.setFont(font);
    return true;
}

} // namespace

zv::TypeSetter::Result Bridge_Layout(zv::TypeSetter& setter, std::string_view text)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        try {
            return setter.layout(text);
        } catch (const std::exception& error) {
            Report(error);
        }
        // There are at most two attempts, and the second happens only when the family actually
        // changed.
        if (!UseDefaultFamily(setter)) break;
    }
    zv::TypeSetter::Result empty;
    zv::Rect box = setter.maxSize();
    zv::Rect line{box.x, box.y, 0, 0};
    // The empty result still has one zero-size line at the box origin, so callers always see at
    // least one line.
    empty.lines.push_back({0, 0, line});
    empty.bounds = line;
    return empty;
}

zvinternal::FontAtlas::Metrics Bridge_FontMetrics(zv::TypeSetter& setter)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        try {
            return setter.fontMetrics();
        } catch (const std::exception& error) {
            Report(error);
        }
        if (!UseDefaultFamily(setter)) break;
    }
    return {};
}
