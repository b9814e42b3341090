#pragma once
#include "runtime/scene/Behaviour.h"

namespace ls {

// Lets interface events show and hide the panel it sits on (a confirmation box, a side panel).
// Works while the panel is hidden, since event calls reach behaviours of inactive objects.
class MenuPanel : public Behaviour {
public:
    void Show();
    void Hide();
    void Switch();
};

}  // namespace ls
