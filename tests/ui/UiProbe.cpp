/*
 * Binds the handlers of the two recording behaviours to string names; both classes register
 * Clicked, so a call by that name alone can find a receiver in either.
 */
#include "UiProbe.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls::test {

LS_CLASS(UiProbe) {
    c.Method<&UiProbe::Clicked>("Clicked");
    c.Method<&UiProbe::TakeFloat>("TakeFloat");
    c.Method<&UiProbe::TakeInt>("TakeInt");
    c.Method<&UiProbe::TakeBool>("TakeBool");
    c.Method<&UiProbe::TakeText>("TakeText");
    c.Method<&UiProbe::Enter>("Enter");
    c.Method<&UiProbe::Exit>("Exit");
    c.Method<&UiProbe::Down>("Down");
    c.Method<&UiProbe::Up>("Up");
}

LS_CLASS(UiEcho) { c.Method<&UiEcho::Clicked>("Clicked"); }

}  // namespace ls::test
