/*
 * Turns function keys grabbed on the X11 root window into queued calls of handlers that belong to
 * windows. Registering checks the list for clashes, asks the backend to grab and records the entry
 * only once the grab held. A press then goes from the native event filter to HotKeyPressed, which
 * finds the entry by modifiers and key and posts its handler. Backend and entries sit in one
 * static object without a lock, so the calls belong on one thread.
 */
#include "platform/win/HotKey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace Win {

namespace {

// The X11 modifier masks of the platform's modifiers.
unsigned X11Mask(unsigned modifiers)
{
    unsigned mask = 0;
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    return mask;
}

// NumLock (Mod2) and CapsLock (Lock) change the state X11 reports, so each
// key is grabbed in the four combinations of them.
constexpr unsigned LockMasks[] = {0, Mod2Mask, LockMask, Mod2Mask | LockMask};

// Set by the error handler while a grab is checked.
bool grabRefused = false;

// Stands in for Xlib's default handler, which would end the program on an error. BadAccess is the
// X server's answer when another client holds the combination; Xlib ignores the returned value.
int TrapGrabError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        grabRefused = true;
    return 0;
}

class X11HotKeys : public HotKeyBackend, public QAbstractNativeEventFilter {
public:
    ~X11HotKeys() override
    {
        // The backend lives in a static object and can outlast the application; by then there is
        // no filter left to remove.
        if (filtering_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool Grab(unsigned modifiers, unsigned virtualKey) override
    {
        Display* display = DisplayOf();
        if (!display || virtualKey < VK_F1 || virtualKey > VK_F12)
            return false;
        // Both ranges run without gaps, so the offset carries over: VK_F5 is 0x74, 4 above VK_F1,
        // and gives XK_F1 + 4 = XK_F5.
        const KeyCode code = XKeysymToKeycode(display, XK_F1 + (virtualKey - VK_F1));
        // Zero means the keyboard has no such key. It must not reach XGrabKey, where 0 is AnyKey
        // and would take the whole keyboard.
        if (code == 0)
            return false;
        const Window root = DefaultRootWindow(display);
        const unsigned mask = X11Mask(modifiers);
        // Errors of earlier requests arrive here, under the previous handler, and so don't count
        // as a refused grab.
        XSync(display, False);
        grabRefused = false;
        const auto previous = XSetErrorHandler(TrapGrabError);
        for (const unsigned lock : LockMasks)
            XGrabKey(display, code, mask | lock, root, False, GrabModeAsync, GrabModeAsync);
        // XGrabKey only queues its request. This round trip brings the refusals in while the trap
        // is still set.
        XSync(display, False);
        XSetErrorHandler(previous);
        // One refused combination fails the whole grab. Ungrabbing all four touches only this
        // client's grabs, not the one of the other client.
        if (grabRefused) {
            // The combinations that were taken go back.
            for (const unsigned lock : LockMasks)
                XUngrabKey(display, code, mask | lock, root);
            XFlush(display);
            return false;
        }
        if (!filtering_) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            filtering_ = true;
        }
        // Keycode and mask are kept as grabbed, so matching and ungrabbing need no second keymap
        // lookup.
        grabs_.push_back({code, mask, modifiers, virtualKey});
        return true;
    }

    void Ungrab(unsigned modifiers, unsigned virtualKey) override
    {
        Display* display = DisplayOf();
        for (auto grab = grabs_.begin(); grab != grabs_.end(); ++grab) {
            if (grab->modifiers != modifiers || grab->virtualKey != virtualKey)
                continue;
            if (display) {
                for (const unsigned lock : LockMasks)
                    XUngrabKey(display, grab->code, grab->mask | lock, DefaultRootWindow(display));
                XFlush(display);
            }
            grabs_.erase(grab);
            return;
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        // Drops lock and button bits: Ctrl+F5 with NumLock on reports 0x14, which becomes 0x04,
        // the mask stored for Ctrl.
        const unsigned state = press->state & (ControlMask | ShiftMask | Mod1Mask);
        for (const KeyGrab& grab : grabs_) {
            if (grab.code == press->detail && grab.mask == state) {
                HotKeyPressed(grab.modifiers, grab.virtualKey);
                return true;
            }
        }
        return false;
    }

private:
    static Display* DisplayOf()
    {
        // Null before the application exists and on platforms other than X11; Grab then refuses.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->display() : nullptr;
    }

    struct KeyGrab {
        KeyCode code;
        unsigned mask;
        unsigned modifiers;
        unsigned virtualKey;
    };
    std::vector<KeyGrab> grabs_;
    bool filtering_ = false;
};

// The QPointer turns null when the window is destroyed, and HotKeyPressed passes over such an
// entry.
struct Registration {
    QPointer<QWidget> window;
    int id;
    unsigned modifiers;
    unsigned virtualKey;
    std::function<void(int)> handler;
};

struct HotKeys {
    std::unique_ptr<HotKeyBackend> backend = std::make_unique<X11HotKeys>();
    std::vector<Registration> registrations;
};

HotKeys& State()
{
    static HotKeys state;
    return state;
}

}  // namespace

void SetHotKeyBackend(std::unique_ptr<HotKeyBackend> backend)
{
    // The old backend must give its keys back before it is replaced, as the new one knows nothing
    // of them.
    HotKeys& state = State();
    for (const Registration& registration : state.registrations)
        state.backend->Ungrab(registration.modifiers, registration.virtualKey);
    state.registrations.clear();
    state.backend = backend ? std::move(backend) : std::make_unique<X11HotKeys>();
}

bool RegisterHotKey(QWidget* window, int id, unsigned modifiers, unsigned virtualKey,
                    std::function<void(int id)> handler)
{
    HotKeys& state = State();
    for (const Registration& registration : state.registrations) {
        // A key is unique across all windows, an id only within its window. This is tested before
        // the grab because X11 lets the same client grab a key twice without an error.
        const bool sameKey = registration.modifiers == modifiers && registration.virtualKey == virtualKey;
        if (sameKey || (registration.window == window && registration.id == id))
            return false;
    }
    if (!state.backend->Grab(modifiers, virtualKey))
        return false;
    state.registrations.push_back({window, id, modifiers, virtualKey, std::move(handler)});
    return true;
}

bool UnregisterHotKey(QWidget* window, int id)
{
    HotKeys& state = State();
    for (auto registration = state.registrations.begin(); registration != state.registrations.end(); ++registration) {
        if (registration->window == window && registration->id == id) {
            state.backend->Ungrab(registration->modifiers, registration->virtualKey);
            state.registrations.erase(registration);
            return true;
        }
    }
    return false;
}

// Handler and id are copied into the posted call, so it doesn't depend on the entry staying in the
// list. With the window as context, Qt drops the call if the window is destroyed first.
void HotKeyPressed(unsigned modifiers, unsigned virtualKey)
{
    for (const Registration& registration : State().registrations) {
        if (registration.modifiers != modifiers || registration.virtualKey != virtualKey || !registration.window)
            continue;
        // The window hears of it from the event loop, as a posted message.
        QMetaObject::invokeMethod(
            registration.window.data(), [handler = registration.handler, id = registration.id] { handler(id); },
            Qt::QueuedConnection);
        return;
    }
}

}  // namespace Win
