// The gesture tracker: arrival, smoothing, recognition and the events of pan,
// pinch and rotate.
#include "objects/gesture_tracker.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "foundation/numeric.h"
#include "windows/input.h"
#include "windows/timer.h"
#include "windows/window.h"

namespace {
// Truncates toward zero after scaling, so the scaled coordinates are whole numbers.
i32 Scaled(i32 v, float scale) { return Mac_TruncToI32(float(v) * scale); }
// Squared distance computed in 64 bits and saturated. For example, (0,0) to (50000,0) gives 2.5e9,
// which becomes INT32_MAX.
i32 Dist2(i32 ax, i32 ay, i32 bx, i32 by)
{
    i64 dx = i64(ax) - bx, dy = i64(ay) - by;
    i64 d = dx * dx + dy * dy;
    return d > INT32_MAX ? INT32_MAX : i32(d);
}

// The mean of the smoothed positions of all touches. With no touches, r is 0 and the result is
// (0,0).
void Centroid(GestureTracker* g, i32* x, i32* y)
{
    i64 sx = 0, sy = 0;
    i32 n = 0;
    for (GESTURE_NODE* e = g->touches.first; e; e = e->next) sx += e->x, sy += e->y, n++;
    float r = n ? 1.0f / float(n) : 0.0f;
    *x = Mac_TruncToI32(float(sx) * r);
    *y = Mac_TruncToI32(float(sy) * r);
}

// The record's address travels as the message's first argument. Nothing is sent once the tracker
// is detached.
void Send(GestureTracker* g, int message, void* record)
{
    if (g->window) Window_SendMessage(g->window, message, long(record), 0, 0);
}

GESTURE_NODE* Second(GestureTracker* g) { return g->touches.first ? g->touches.first->next : nullptr; }

// Refuses a fifth touch and any touch while state is 3 to 10. A touch added during a pan or after
// a release (state 11) restarts recognition from state 0. The anchor and centroid are reset to the
// new centroid, so later movement is measured from here.
void Arrive(GestureTracker* g, CURSOR* c, i32 x, i32 y)
{
    if (g->count >= 4 || (g->state >= 3 && g->state <= 10)) return;
    bool panning = g->state == 1;
    if (g->state == 11 || g->state == 1) g->state = 0;
    GESTURE_NODE* e = new (std::nothrow) GESTURE_NODE();
    if (!e) return;
    e->cursor = c;
    e->startX = e->x = e->lastX = x;
    e->startY = e->y = e->lastY = y;
    e->startSX = e->sx = Scaled(x, g->scaleX);
    e->startSY = e->sy = Scaled(y, g->scaleY);
    List_Append<GESTURE_NODE_LIST, GESTURE_NODE>(&g->touches, e);
    g->count++;
    Centroid(g, &g->anchorX, &g->anchorY);
    g->anchorSX = Scaled(g->anchorX, g->scaleX), g->anchorSY = Scaled(g->anchorY, g->scaleY);
    g->centroidX = g->anchorX, g->centroidY = g->anchorY, g->centroidSX = g->anchorSX, g->centroidSY = g->anchorSY;
    if (g->count == 2) {
        GESTURE_NODE *a = g->touches.first, *b = a->next;
        // Scaled squared distances feed recognition. The raw pixel distance feeds the first pinch
        // step, which rawPending selects.
        g->initialDistance2 = g->lastDistance2 = Dist2(a->sx, a->sy, b->sx, b->sy);
        g->rawDistance2 = Dist2(a->x, a->y, b->x, b->y);
        g->rawPending = true;
        g->initialAngle = g->lastAngle = GestureTracker_Angle(a->sx, a->sy, b->sx, b->sy);
        g->pinchDirection = 0;
    }
    // The owner tag marks the cursor as this tracker's. GestureTracker_Message only adds untagged
    // cursors and only releases tagged ones.
    if (g->window) Cursor_Capture(c, g->window);
    Cursor_SetOwnerTag(c, GESTURE_TOUCH_TAG);
    if (panning) Send(g, MSG_GESTURE_PAN_END, nullptr);
}

void Release(GestureTracker* g, GESTURE_NODE* node)
{
    i32 before = g->state;
    int event = 0;
    // Ending a two-touch pinch or rotate builds its end event. The list's first touch is then
    // re-based to its current cursor position, so later movement is measured from there.
    if (g->state != 1 && g->count == 2) {
        if (g->state == 2) {
            g->pinchFactor = 0.0f;
            g->state = 0;
            event = MSG_GESTURE_PINCH_END;
        } else if (g->state == 3) {
            g->rotate.x = g->touches.first->x;
            g->rotate.y = g->touches.first->y;
            g->rotate.delta = 0.0f;
            g->state = 0;
            event = MSG_GESTURE_ROTATE_END;
        }
        GESTURE_NODE* f = g->touches.first;
        f->startX = Cursor_GetX(f->cursor), f->startY = Cursor_GetY(f->cursor);
        f->startSX = Scaled(f->startX, g->scaleX), f->startSY = Scaled(f->startY, g->scaleY);
    }
    List_UnlinkNode<GESTURE_NODE_LIST, GESTURE_NODE>(node);
    delete node;
    g->count--;
    // While touches remain, state 11 holds. GestureTracker_Step recognises nothing in it until a
    // new touch arrives or all touches lift. An ongoing pinch keeps state 2.
    if (g->count == 0)
        g->state = 0;
    else if (g->state != 2)
        g->state = 11;
    // Events go out only after the node is removed and the count updated.
    if (before == 1)
        Send(g, MSG_GESTURE_PAN_END, nullptr);
    else if (event == MSG_GESTURE_PINCH_END)
        Send(g, event, nullptr);
    else if (event == MSG_GESTURE_ROTATE_END)
        Send(g, event, &g->rotate);
}

// Returns 0 for none, 1 for pan, 2 for pinch, 3 for rotate and 4. Two close touches count as a pan
// only if both moved the same way per axis, their squared movements differ by less than a factor
// of 2, and the centroid passed the pan threshold.
i32 Recognise(GestureTracker* g)
{
    GESTURE_NODE* a = g->touches.first;
    i32 n = g->count;
    i32 anchorMove = Dist2(g->centroidSX, g->centroidSY, g->anchorSX, g->anchorSY);
    if (n == 1) return Dist2(a->sx, a->sy, a->startSX, a->startSY) > g->panThreshold2 ? 1 : 0;
    if (n == 2) {
        GESTURE_NODE* b = a->next;
        i32 D2 = Dist2(a->sx, a->sy, b->sx, b->sy);
        i64 max = 0, min = 0;
        i64 ax = a->sx - a->startSX, ay = a->sy - a->startSY, bx = b->sx - b->startSX, by = b->sy - b->startSY;
        i64 ma = ax * ax + ay * ay, mb = bx * bx + by * by;
        max = ma > mb ? ma : mb, min = ma > mb ? mb : ma;
        if (i64(D2) < 2 * i64(g->closePair2) && ma != 0 && mb != 0 && ax * bx >= 0 && ay * by >= 0 && max < 2 * min &&
            anchorMove > g->panThreshold2)
            return 1;
        if (D2 <= g->minDistance2) return 0;
        float theta = GestureTracker_Angle(a->sx, a->sy, b->sx, b->sy);
        float dt = GestureTracker_Wrap(theta - g->initialAngle);
        // The first touch staying nearly still while the angle turns reads as a rotation about it.
        if (Dist2(a->sx, a->sy, a->startSX, a->startSY) < g->pivotMovement2 && std::fabs(dt) > g->rotateAngle) {
            g->rotate.total = theta; // the recognised angle, taken by the first rotate step
            return 3;
        }
        if (std::fabs(dt) > g->twistAngle) return 4;
        // Any angle change of half the pinch tolerance or more rules out a pinch. The distance
        // change must then exceed the threshold: from 100 to 130 pixels gives d = 30, so 900 is
        // compared with pinchChange2.
        if (dt <= -g->pinchTolerance / 2 || dt >= g->pinchTolerance / 2) return 0;
        i32 d = Mac_TruncToI32(std::sqrt(float(D2)) - std::sqrt(float(g->initialDistance2)));
        return i64(d) * d > g->pinchChange2 ? 2 : 0;
    }
    i32 largest = 0;
    for (GESTURE_NODE* e = a; e; e = e->next) {
        i32 d = Dist2(e->sx, e->sy, g->centroidSX, g->centroidSY);
        if (d > largest) largest = d;
    }
    // Three or four touches pan only while all stay within the spread of their centroid.
    if (largest >= (n == 3 ? g->spread3 : g->spread4)) return 0;
    return anchorMove > g->panThreshold2 ? 1 : 0;
}
} // namespace

// The angle of b seen from a, with y flipped so counter-clockwise is positive, in (-π, π]. b
// straight above a gives π/2. b below and left lands in (-π, -π/2) after the +π and -2π
// corrections.
float GestureTracker_Angle(i32 ax, i32 ay, i32 bx, i32 by)
{
    float dx = float(bx - ax), dy = float(by - ay);
    float a;
    if (dx == 0.0f)
        a = dy > 0.0f ? -float(MAC_PI) / 2 : float(MAC_PI) / 2;
    else
        a = std::atan(-dy / dx);
    if (dx < 0.0f) a += float(MAC_PI);
    if (a > float(MAC_PI)) a -= 2 * float(MAC_PI);
    return a;
}

// Folds only once. A difference of two angles in (-π, π] lies within (-2π, 2π), so one fold is
// enough.
float GestureTracker_Wrap(float angle)
{
    if (angle > float(MAC_PI)) return angle - 2 * float(MAC_PI);
    if (angle < -float(MAC_PI)) return angle + 2 * float(MAC_PI);
    return angle;
}

void GestureTracker_Init(GestureTracker* g)
{
    g->count = 0;
    g->touches.first = g->touches.last = nullptr;
    g->window = nullptr;
}

// Every field returns to a freshly constructed tracker's value, keeping only the touch list and
// count. FLT_MAX marks the angle and pinch factor as unset. The scale changes only when both
// ranges are non-zero and the window has a size. The function always returns 1.
int GestureTracker_Attach(GestureTracker* g, WINDOW* window, float rangeX, float rangeY)
{
    GestureTracker fresh;
    fresh.touches = g->touches;
    fresh.count = g->count;
    *g = fresh;
    g->window = window;
    g->initialDistance2 = g->lastDistance2 = 0;
    g->initialAngle = FLT_MAX;
    g->pinchFactor = FLT_MAX;
    g->pinchDirection = 0;
    g->state = 0;
    if (rangeX != 0.0f && rangeY != 0.0f && window && window->rect.width > 0 && window->rect.height > 0) {
        g->scaleX = rangeX / float(window->rect.width);
        g->scaleY = rangeY / float(window->rect.height);
    }
    return 1;
}

// With no window, messages are ignored and sends are dropped. Touch nodes stay until
// GestureTracker_Free.
void GestureTracker_Detach(GestureTracker* g) { g->window = nullptr; }

void GestureTracker_Free(GestureTracker* g)
{
    while (GESTURE_NODE* e = g->touches.first) {
        List_UnlinkNode<GESTURE_NODE_LIST, GESTURE_NODE>(e);
        delete e;
    }
    g->count = 0;
}

// Called on each timer tick. Each smoothed position moves 58% toward its cursor, truncated: from
// 100 toward 110 gives 5, so it lands on 105. A gap of 1 pixel never closes.
void GestureTracker_Step(GestureTracker* g)
{
    bool moved = false;
    for (GESTURE_NODE* e = g->touches.first; e; e = e->next) {
        e->lastX = Cursor_GetX(e->cursor), e->lastY = Cursor_GetY(e->cursor);
        i32 mx = Mac_TruncToI32(float(e->lastX - e->x) * 0.58f), my = Mac_TruncToI32(float(e->lastY - e->y) * 0.58f);
        if (mx || my) moved = true;
        e->x += mx, e->y += my;
        e->sx = Scaled(e->x, g->scaleX), e->sy = Scaled(e->y, g->scaleY);
    }
    // Recognition is tried only while state is 0 and something moved. A recognised state is then
    // followed on every moving step.
    if (!moved || !g->touches.first) return;
    i32 prevX = g->centroidX, prevY = g->centroidY;
    Centroid(g, &g->centroidX, &g->centroidY);
    g->centroidSX = Scaled(g->centroidX, g->scaleX), g->centroidSY = Scaled(g->centroidY, g->scaleY);
    bool isNew = false;
    if (g->state == 0) {
        i32 s = Recognise(g);
        if (s == 0) return;
        g->state = s;
        isNew = true;
    }
    GESTURE_NODE *a = g->touches.first, *b = Second(g);
    switch (g->state) {
    case 1:
        if (isNew) {
            // The anchor moves toward the centroid by the pan-threshold distance, so totals start
            // beyond the threshold. With a threshold of 10 and a centroid 25 away, f = 0.4 and the
            // first total is about 15.
            float dist = std::sqrt(float(Dist2(g->anchorSX, g->anchorSY, g->centroidSX, g->centroidSY)));
            float f = dist > 0.0f ? std::sqrt(float(g->panThreshold2)) / dist : 0.0f;
            g->anchorX += Mac_TruncToI32(f * float(g->centroidX - g->anchorX));
            g->anchorY += Mac_TruncToI32(f * float(g->centroidY - g->anchorY));
            g->anchorSX = Scaled(g->anchorX, g->scaleX), g->anchorSY = Scaled(g->anchorY, g->scaleY);
            g->pan = {g->anchorX,
                      g->anchorY,
                      g->centroidX - g->anchorX,
                      g->centroidY - g->anchorY,
                      g->centroidX - g->anchorX,
                      g->centroidY - g->anchorY,
                      g->count};
            Send(g, MSG_GESTURE_PAN_BEGIN, &g->pan);
        } else {
            g->pan.dx = g->centroidX - prevX, g->pan.dy = g->centroidY - prevY;
            g->pan.totalDx = g->centroidX - g->anchorX, g->pan.totalDy = g->centroidY - g->anchorY;
            Send(g, MSG_GESTURE_PAN, &g->pan);
        }
        break;
    case 3: {
        if (!b) break;
        // The first rotate step uses the angle found in scaled coordinates at recognition. Later
        // steps measure raw positions.
        float theta = isNew ? g->rotate.total : GestureTracker_Angle(a->x, a->y, b->x, b->y);
        float d = GestureTracker_Wrap(theta - g->lastAngle);
        g->lastAngle = theta;
        if (isNew) {
            g->rotate = {a->x, a->y, d, d};
            Send(g, MSG_GESTURE_ROTATE_BEGIN, &g->rotate);
        } else {
            g->rotate.delta = d;
            g->rotate.total += d;
            Send(g, MSG_GESTURE_ROTATE, &g->rotate);
        }
        break;
    }
    case 2: {
        if (!b) break;
        i32 d2 = Dist2(a->x, a->y, b->x, b->y);
        // The first step compares with the raw distance at the second
        // touch's arrival (like with like); a stored 0 gives the factor 1.
        i32 last = g->rawPending ? g->rawDistance2 : g->lastDistance2;
        // r is the ratio of squared distances, so sqrt(r) is the distance ratio: 100 to 110 pixels
        // gives r = 1.21 and a factor of 1.1. Direction 1 means growing (NaN included), 2
        // shrinking and 0 unchanged.
        float r = last != 0 ? float(d2) / float(last) : 1.0f;
        i32 direction = r > 1.0f || std::isnan(r) ? 1 : (r == 1.0f ? 0 : 2);
        // A step against the previous direction is not reported and does not update lastDistance2.
        // It only changes the remembered direction, so a single reversed step is swallowed.
        if (isNew || direction == g->pinchDirection) {
            g->pinchFactor = std::sqrt(r);
            g->lastDistance2 = d2;
            g->rawPending = false;
            g->pinch = {g->anchorX, g->anchorY, Mac_TruncToI32(std::sqrt(float(d2))), isNew ? 1.0f : std::sqrt(r)};
            Send(g, isNew ? MSG_GESTURE_PINCH_BEGIN : MSG_GESTURE_PINCH, &g->pinch);
        }
        g->pinchDirection = direction;
        break;
    }
    default: break;
    }
}

long GestureTracker_Message(GestureTracker* g, int message, long a)
{
    // A detached tracker handles nothing, so the owner's own handling runs.
    if (!g->window) return 0;
    CURSOR* c = reinterpret_cast<CURSOR*>(a);
    switch (message) {
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONDBLCLK:
        if (!c) return 0;
        g->touchPoint = {Cursor_GetX(c), Cursor_GetY(c)};
        // A touch already held (a second press message) is not added twice.
        for (GESTURE_NODE* e = g->touches.first; e; e = e->next)
            if (e->cursor == c) return 1;
        // Only cursors with no owner tag join. A touch that is refused still produces the
        // touch-down event. Timer 1 runs while any touch is held.
        if (Cursor_GetOwnerTag(c) == 0) Arrive(g, c, g->touchPoint.x, g->touchPoint.y);
        if (g->count > 0) Window_SetTimer(g->window, 1, 0);
        Send(g, MSG_GESTURE_TOUCH_DOWN, &g->touchPoint);
        return 1;
    case MSG_TIMER:
        // The timer stops itself once no touches remain.
        if (g->count == 0)
            Window_KillTimer(g->window);
        else
            GestureTracker_Step(g);
        return 1;
    // Movement is consumed here and read by polling in GestureTracker_Step instead.
    case MSG_MOUSEMOVE: return 1;
    case MSG_LBUTTONUP: {
        // Returns 0 for cursors this tracker did not capture and tag, leaving them to other
        // handling.
        if (!c || !Cursor_IsCursor(c) || !Cursor_IsCaptured(c) || Cursor_GetOwnerTag(c) != GESTURE_TOUCH_TAG) return 0;
        GESTURE_NODE* node = nullptr;
        for (GESTURE_NODE* e = g->touches.first; e; e = e->next)
            if (e->cursor == c) node = e;
        if (!node) return 0;
        g->touchPoint = {Cursor_GetX(c), Cursor_GetY(c)};
        // The tag is cleared before release, so the cursor can be taken again later.
        Cursor_SetOwnerTag(c, 0);
        Cursor_ReleaseCapture(c);
        Release(g, node);
        Send(g, MSG_GESTURE_TOUCH_UP, &g->touchPoint);
        return 1;
    }
    default: return 0;
    }
}
