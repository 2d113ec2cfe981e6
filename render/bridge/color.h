// A COLOR word built from float channels and read back as floats.
#pragma once

#include "foundation/base.h"
#include "foundation/geometry.h"

namespace zvOskelBridge {

class Color {
public:
    Color(COLOR value = 0) : m_value(value) {}
    // Channels 0..1 (NaN counts as 0); mode = blend bits 30-31. With mode 0
    // an alpha below 2/127 also sets bit 31.
    Color(float red, float green, float blue, float alpha, u32 mode);
    // Channels min(c, 127) / 127; alpha from its field, or 1.0 when the field
    // and the blend bits are all 0.
    void toFloat(float out[4]) const;
    COLOR value() const { return m_value; }
    void setValue(COLOR value) { m_value = value; }

private:
    COLOR m_value;
};

// float -> int without undefined behaviour: NaN gives 0, values beyond the
// range the nearest limit.
i32 Bridge_SaturateToInt(double value);

} // namespace zvOskelBridge
