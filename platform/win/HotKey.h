#pragma once
// System-wide hot keys as the platform registers them for a window: the key
// reaches the window whichever program is active. Over X11 the key is grabbed
// on the root window, also with NumLock and CapsLock held. Registering is
// refused when another client holds the key, and without X11 (as on Wayland;
// run under XWayland with QT_QPA_PLATFORM=xcb there).

#include <functional>
#include <memory>

class QWidget;

namespace Win {

constexpr unsigned MOD_ALT = 0x1;
constexpr unsigned MOD_CONTROL = 0x2;
constexpr unsigned MOD_SHIFT = 0x4;
// The function keys F1 .. F12.
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F12 = 0x7B;

// Where hot keys are grabbed: the X11 display by default; tests put their own.
class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // Takes the key with exactly these modifiers for the whole desktop; false
    // when the system refuses.
    virtual bool Grab(unsigned modifiers, unsigned virtualKey) = 0;
    virtual void Ungrab(unsigned modifiers, unsigned virtualKey) = 0;
};
// Puts a backend in place (none: the X11 one again). Registrations are not
// carried over.
void SetHotKeyBackend(std::unique_ptr<HotKeyBackend> backend);

// Registers the key for window under id; handler runs with id, from the event
// loop, whenever the key is pressed. False when the system refuses the key,
// when it is registered already, or when window already uses id.
bool RegisterHotKey(QWidget* window, int id, unsigned modifiers, unsigned virtualKey,
                    std::function<void(int id)> handler);
// False when window has no hot key under id.
bool UnregisterHotKey(QWidget* window, int id);

// A backend tells of a press of a key it grabbed.
void HotKeyPressed(unsigned modifiers, unsigned virtualKey);

}  // namespace Win
