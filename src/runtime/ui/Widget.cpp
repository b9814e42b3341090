/*
 * Computes widget rectangles in screen pixels. Layout does one step, from a parent's frame to a
 * widget's own, and FrameOf chains those steps from the canvas down. Nothing is cached, so each
 * ScreenRect or ScreenScale call climbs the parents again and reflects the current anchors and
 * scales.
 */
#include "runtime/ui/Widget.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"

namespace ls {

LS_CLASS(Widget) {
    c.Field("anchorMin", &Widget::anchorMin);
    c.Field("anchorMax", &Widget::anchorMax);
    c.Field("pivot", &Widget::pivot);
    c.Field("anchoredPosition", &Widget::anchoredPosition);
    c.Field("sizeDelta", &Widget::sizeDelta);
}

Canvas* Widget::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

void Widget::Layout(const UiRect& parent, const Vec2& scale, UiRect& out, Vec2& childScale) const {
    const Vec2 boxMin = parent.min + anchorMin * parent.size;
    const Vec2 boxMax = parent.min + anchorMax * parent.size;
    const Vec3& s3 = gameObject().localScale();
    const Vec2 own(s3.x, s3.y);
    // With a parent 1000 wide, scale 2, both anchors and the pivot at 0.5 and sizeDelta 100, the
    // box has no width, the size is 200 and the left edge is 400. An own scale of 0.5 gives size
    // 100 and left edge 450: the pivot stays at 500.
    const Vec2 size = ((boxMax - boxMin) + sizeDelta * scale) * own;
    const Vec2 pivotAt = boxMin + (boxMax - boxMin) * pivot + anchoredPosition * scale;
    out.min = pivotAt - pivot * size;
    out.size = size;
    childScale = scale * own;
}

namespace {

UiRect ScreenOf(const Scene& s) {
    return {Vec2(0.0f), Vec2(static_cast<float>(s.screenWidth()), static_cast<float>(s.screenHeight()))};
}

// The frame `o` lays itself out in: its rectangle and contents scale, computed from the canvas
// (whose rectangle is the whole screen) down.
void FrameOf(const GameObject& o, UiRect& rect, Vec2& scale) {
    const Widget* w = o.GetComponent<Widget>();
    const GameObject* p = o.parent();
    // Must come before the widget case: a canvas object takes the full screen even if it also has
    // a Widget, and this ends the recursion.
    if (const Canvas* c = o.GetComponent<Canvas>()) {
        rect = ScreenOf(o.scene());
        scale = Vec2(c->scaleFactor());
        return;
    }
    if (!p || (!p->GetComponent<Widget>() && !p->GetComponent<Canvas>())) {
        // A widget that is not on a canvas still gets a sensible rectangle: the screen, scaled
        // like a default canvas.
        const Scene& s = o.scene();
        const UiRect screen = ScreenOf(s);
        const Vec2 base(Canvas::ScaleFactor(s.screenWidth(), s.screenHeight(), Vec2(1920.0f, 1080.0f)));
        if (w) w->Layout(screen, base, rect, scale);
        else rect = screen, scale = base;
        return;
    }
    UiRect parentRect;
    Vec2 parentScale(1.0f);
    // The parent's frame has to be complete first, since this widget's anchors are fractions of
    // it.
    FrameOf(*p, parentRect, parentScale);
    if (w) w->Layout(parentRect, parentScale, rect, scale);
    else rect = parentRect, scale = parentScale;
}

}  // namespace

UiRect Widget::ScreenRect() const {
    UiRect r;
    Vec2 s(1.0f);
    FrameOf(gameObject(), r, s);
    return r;
}

Vec2 Widget::ScreenScale() const {
    UiRect r;
    Vec2 s(1.0f);
    FrameOf(gameObject(), r, s);
    return s;
}

}  // namespace ls
