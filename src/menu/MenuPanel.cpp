/*
 * Exposes three methods by name that set or flip the active state of the object they sit on,
 * keeping no state of their own.
 */
#include "menu/MenuPanel.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/GameObject.h"

namespace ls {

LS_CLASS(MenuPanel) {
    c.Method<&MenuPanel::Show>("Show");
    c.Method<&MenuPanel::Hide>("Hide");
    c.Method<&MenuPanel::Switch>("Switch");
}

void MenuPanel::Show() { gameObject().SetActive(true); }
void MenuPanel::Hide() { gameObject().SetActive(false); }
void MenuPanel::Switch() { gameObject().SetActive(!gameObject().activeSelf()); }

}  // namespace ls
