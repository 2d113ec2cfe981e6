// Where labels and metrics meet the window system: a font that cannot be
// loaded is reported on standard error (once per message) and the default
// family is used instead; when even that fails the text lays out empty and
// the metrics are 0. Nothing is thrown to the toolkit.
#pragma once

#include <string_view>

#include "render/text/type_setter.h"

zv::TypeSetter::Result Bridge_Layout(zv::TypeSetter& setter, std::string_view text);
zvinternal::FontAtlas::Metrics Bridge_FontMetrics(zv::TypeSetter& setter);
