/*
 * Turns gestures into lists of steps and feeds them one at a time to the X server, over a
 * connection separate from the toolkit's. The constructor either opens that connection or leaves
 * display_ null with a reason. The gesture methods build a step list, run() paces it with a timer
 * while the event loop spins, and send() turns each step into an XTest request. send() records
 * pressed buttons in held_, from which a failed run() and the destructor release what is still
 * down. focusWindow() and the Num Lock query go to the server directly, without steps.
 */
#include "xtestinput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <dlfcn.h>

namespace plovis::test {

namespace {

// The few Xlib and XTest entry points used here, with Xlib's types spelled out: Display* is
// opaque, Bool is int, Time is unsigned long.
struct XLibraries
{
    using OpenDisplay = void* (*)(const char* name);
    using CloseDisplay = int (*)(void* display);
    using Flush = int (*)(void* display);
    using Sync = int (*)(void* display, int discard);
    using QueryExtension = int (*)(void* display, int* eventBase, int* errorBase, int* major, int* minor);
    using FakeMotion = int (*)(void* display, int screen, int x, int y, unsigned long delay);
    using FakeButton = int (*)(void* display, unsigned int button, int isPress, unsigned long delay);
    using FakeKey = int (*)(void* display, unsigned int keycode, int isPress, unsigned long delay);
    using KeysymToKeycode = unsigned char (*)(void* display, unsigned long keysym);
    using KeysymToModifiers = unsigned int (*)(void* display, unsigned long keysym);
    using GetState = int (*)(void* display, unsigned int deviceSpec, void* state);
    using SetInputFocus = int (*)(void* display, unsigned long focus, int revertTo, unsigned long time);

    // These stay null until resolved, so callers may use them only after finding error empty.
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Flush flush = nullptr;
    Sync sync = nullptr;
    QueryExtension queryExtension = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    FakeKey fakeKey = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    KeysymToModifiers keysymToModifiers = nullptr;
    GetState getState = nullptr;
    SetInputFocus setInputFocus = nullptr;
    QString error; // empty once everything resolved
};

// Keeps the first failure in error and leaves it alone afterwards, so the message names the first
// symbol that was not found even though the lookups go on.
template<typename Function>
bool resolve(void* library, const char* name, Function& function, QString& error)
{
    // The cast takes the signature on trust: nothing checks the alias in XLibraries against the
    // real C function, so a wrong parameter type there shows up only at run time.
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && error.isEmpty())
        error = QStringLiteral("%1 is missing: %2").arg(QLatin1String(name), QString::fromLocal8Bit(dlerror()));
    return function != nullptr;
}

XLibraries loadLibraries()
{
    XLibraries x;
    // Loaded once for the process and never unloaded: the toolkit may hold the same library.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) {
        x.error = QStringLiteral("libX11.so.6 cannot be loaded: ") + QString::fromLocal8Bit(dlerror());
        return x;
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xtst) {
        x.error = QStringLiteral("libXtst.so.6 cannot be loaded: ") + QString::fromLocal8Bit(dlerror());
        return x;
    }
    resolve(x11, "XOpenDisplay", x.openDisplay, x.error);
    resolve(x11, "XCloseDisplay", x.closeDisplay, x.error);
    resolve(x11, "XFlush", x.flush, x.error);
    resolve(x11, "XSync", x.sync, x.error);
    resolve(xtst, "XTestQueryExtension", x.queryExtension, x.error);
    resolve(xtst, "XTestFakeMotionEvent", x.fakeMotion, x.error);
    resolve(xtst, "XTestFakeButtonEvent", x.fakeButton, x.error);
    resolve(xtst, "XTestFakeKeyEvent", x.fakeKey, x.error);
    resolve(x11, "XKeysymToKeycode", x.keysymToKeycode, x.error);
    resolve(x11, "XSetInputFocus", x.setInputFocus, x.error);
    resolve(x11, "XkbKeysymToModifiers", x.keysymToModifiers, x.error);
    resolve(x11, "XkbGetState", x.getState, x.error);
    return x;
}

// The result is cached for the process, a failure included: a later XTestInput reports the same
// error without trying to load again.
const XLibraries& libraries()
{
    static const XLibraries loaded = loadLibraries();
    return loaded;
}

// XkbStateRec of XKBstr.h, spelled out.
struct XkbState
{
    // XkbGetState fills this through a void pointer, so the order and width of the fields must
    // match the library's struct exactly, including those that are not read here. Only lockedMods
    // is used.
    unsigned char group;
    unsigned char lockedGroup;
    unsigned short baseGroup;
    unsigned short latchedGroup;
    unsigned char mods;
    unsigned char baseMods;
    unsigned char latchedMods;
    unsigned char lockedMods;
    unsigned char compatState;
    unsigned char grabMods;
    unsigned char compatGrabMods;
    unsigned char lookupMods;
    unsigned char compatLookupMods;
    unsigned short pointerButtons;
};

constexpr unsigned int kXkbUseCoreKeyboard = 0x0100;

// X numbers the buttons 1 left, 2 middle, 3 right. Any other Qt button is sent as the left one.
unsigned int xButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 1;
    }
}

// Global Qt coordinates in the X server's pixels (screens keep their native positions).
QPoint nativePosition(const QPoint& global)
{
    // A point outside every screen, in a gap between two for instance, is scaled by the primary
    // screen.
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || qFuzzyCompare(screen->devicePixelRatio(), 1.0))
        return global;
    // Only the offset within the screen is scaled, not the screen's origin. With the origin at
    // (1920, 0) and a ratio of 2, (2020, 50) has the offset (100, 50) and becomes (2120, 100).
    const QPoint origin = screen->geometry().topLeft();
    return origin + ((global - origin) * screen->devicePixelRatio());
}

} // namespace

// Each failed check sets reason_ and returns with display_ still null, which is what available()
// tests. The library error must be checked before the first call through a resolved pointer.
XTestInput::XTestInput()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        reason_ = QStringLiteral("no QGuiApplication runs");
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        reason_ = QStringLiteral("the application runs on the %1 platform, not on X").arg(QGuiApplication::platformName());
        return;
    }
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) {
        reason_ = QStringLiteral("DISPLAY is not set");
        return;
    }
    const XLibraries& x = libraries();
    if (!x.error.isEmpty()) {
        reason_ = x.error;
        return;
    }
    void* display = x.openDisplay(name.constData());
    if (!display) {
        reason_ = QStringLiteral("the display %1 cannot be opened").arg(QString::fromLocal8Bit(name));
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!x.queryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        // display_ is not set yet, so the destructor would not close this connection.
        x.closeDisplay(display);
        reason_ = QStringLiteral("the display %1 has no XTest extension").arg(QString::fromLocal8Bit(name));
        return;
    }
    display_ = display;
}

XTestInput::~XTestInput()
{
    if (!display_)
        return;
    // A button left down would hold the pointer grab for whoever comes next.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        if (held_.testFlag(button))
            libraries().fakeButton(display_, xButton(button), 0, 0);
    }
    libraries().sync(display_, 0);
    libraries().closeDisplay(display_);
}

void XTestInput::setStepIntervalMs(int intervalMs)
{
    // Zero becomes 1 and 5000 becomes 1000. run() reads the value when a gesture starts, so a
    // change applies from the next gesture on.
    stepIntervalMs_ = qBound(1, intervalMs, 1000);
}

// Needs an open display; run() checks that before the first step. Returns false when the XTest
// call reports failure.
bool XTestInput::send(const Step& step)
{
    const XLibraries& x = libraries();
    bool sent = true;
    switch (step.kind) {
    case Step::Kind::Move: {
        const QPoint native = nativePosition(step.global);
        // Screen -1 means the one the pointer is on, and the delay of 0 asks for the event at
        // once.
        sent = x.fakeMotion(display_, -1, native.x(), native.y(), 0) != 0;
        break;
    }
    case Step::Kind::Press:
        sent = x.fakeButton(display_, xButton(step.button), 1, 0) != 0;
        // Noted only when the call succeeded, so held_ lists the buttons that still need a
        // release.
        if (sent)
            held_ |= step.button;
        break;
    case Step::Kind::Release:
        sent = x.fakeButton(display_, xButton(step.button), 0, 0) != 0;
        if (sent)
            held_ &= ~Qt::MouseButtons(step.button);
        break;
    case Step::Kind::KeyPress:
    case Step::Kind::KeyRelease:
        sent = x.fakeKey(display_, step.keycode, step.kind == Step::Kind::KeyPress, 0) != 0;
        break;
    // Call and Pause send nothing to the server, so they return before the sync below.
    case Step::Kind::Call:
        if (step.call)
            step.call();
        return true;
    case Step::Kind::Pause:
        return true;
    }
    // Once the server has the event, the application's own connection receives it in order.
    x.sync(display_, 0);
    return sent;
}

// Takes one step per timer tick and ends as soon as the last one is taken, not when its effect has
// arrived. Gestures therefore end in an empty Step, a Pause, which leaves the application one more
// interval to handle the final event. An empty list succeeds at once.
bool XTestInput::run(const QList<Step>& steps)
{
    if (!display_)
        return false;
    qsizetype next = 0;
    bool failed = false;
    // A timer of this thread's event loop, not a loop of our own: it also fires inside a nested
    // loop that one of the events starts, which then sees the rest of the gesture.
    QTimer timer;
    timer.setInterval(stepIntervalMs_);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next >= steps.size())
            return;
        const Step& step = steps.at(next++);
        if (!send(step)) {
            failed = true;
            // Skips the remaining steps and satisfies the wait below, so a failure ends the
            // gesture without running into the timeout.
            next = steps.size();
        }
    });
    timer.start();
    // Generous: a loaded machine may run the loop far slower than the interval.
    const int timeoutMs = 30000 + int(steps.size()) * stepIntervalMs_ * 20;
    // A default drag without atTarget has 41 steps: about 820 ms at 20 ms each, against a limit of
    // 30000 + 41 * 20 * 20 = 46400 ms.
    const bool finished = QTest::qWaitFor([&] { return next >= steps.size(); }, timeoutMs);
    timer.stop();
    if (!finished || failed) {
        // Sent directly, as the timer has stopped. This also lets go of a button held since an
        // earlier press(), so after a failed move() the caller must press again.
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
            if (held_.testFlag(button))
                send(Step{Step::Kind::Release, {}, button, {}});
        }
        return false;
    }
    return true;
}

bool XTestInput::move(const QPoint& global)
{
    return run({Step{Step::Kind::Move, global, Qt::NoButton, {}}, Step{}});
}

bool XTestInput::press(Qt::MouseButton button)
{
    return run({Step{Step::Kind::Press, {}, button, {}}, Step{}});
}

bool XTestInput::release(Qt::MouseButton button)
{
    return run({Step{Step::Kind::Release, {}, button, {}}, Step{}});
}

// Does not run the event loop: the server has handled the request on return, but the application
// learns of the focus change when its loop next runs.
bool XTestInput::focusWindow(quintptr window)
{
    if (!display_)
        return false;
    // RevertToParent (2) at CurrentTime (0), as a window manager would on a click.
    const bool set = libraries().setInputFocus(display_, static_cast<unsigned long>(window), 2, 0) != 0;
    libraries().sync(display_, 0);
    return set;
}

bool XTestInput::tapKey(unsigned long keysym)
{
    if (!display_)
        return false;
    const unsigned int keycode = libraries().keysymToKeycode(display_, keysym);
    if (keycode == 0)
        return false;
    // Only the keycode is sent, so the modifiers in force decide which of the key's symbols
    // results. A keypad digit needs Num Lock on first; see setNumLock().
    Step press{Step::Kind::KeyPress, {}, Qt::NoButton, {}, keycode};
    Step release{Step::Kind::KeyRelease, {}, Qt::NoButton, {}, keycode};
    return run({press, Step{}, release, Step{}});
}

// Needs an open display, which setNumLock() checks. The modifier bit depends on the keymap, so it
// is looked up: with a mask of 0x10 and lockedMods 0x12, the common bit 0x10 means on. A keymap
// without Num Lock, or a failed query, reads as off.
bool XTestInput::isNumLockOn()
{
    const unsigned int mask = libraries().keysymToModifiers(display_, kNumLock);
    XkbState state{};
    if (mask == 0 || libraries().getState(display_, kXkbUseCoreKeyboard, &state) != 0)
        return false;
    return (state.lockedMods & mask) != 0;
}

bool XTestInput::setNumLock(bool on)
{
    if (!display_)
        return false;
    // The key toggles, so it is tapped only when the state differs, and the state is then read
    // again. Without a Num Lock key, asking for off succeeds and asking for on fails.
    if (isNumLockOn() != on && !tapKey(kNumLock))
        return false;
    return isNumLockOn() == on;
}

// The pause after the move lets the widget under the pointer handle its arrival before the press.
bool XTestInput::click(const QPoint& global, Qt::MouseButton button)
{
    return run({Step{Step::Kind::Move, global, Qt::NoButton, {}}, Step{}, Step{Step::Kind::Press, {}, button, {}},
                Step{Step::Kind::Release, {}, button, {}}, Step{}});
}

// The application infers the double click from two presses close in time and place, so no move
// comes between them. They are two intervals apart, 40 ms by default; a longer step interval
// stretches that gap.
bool XTestInput::doubleClick(const QPoint& global, Qt::MouseButton button)
{
    // One step interval between the clicks stays well inside the double-click interval.
    return run({Step{Step::Kind::Move, global, Qt::NoButton, {}}, Step{}, Step{Step::Kind::Press, {}, button, {}},
                Step{Step::Kind::Release, {}, button, {}}, Step{Step::Kind::Press, {}, button, {}},
                Step{Step::Kind::Release, {}, button, {}}, Step{}});
}

bool XTestInput::drag(const QPoint& from, const QPoint& to, int steps, const std::function<void()>& atTarget,
                      Qt::MouseButton button)
{
    // Zero or less still gives one move to the target.
    steps = qMax(1, steps);
    QList<Step> gesture{Step{Step::Kind::Move, from, Qt::NoButton, {}}, Step{}, Step{Step::Kind::Press, {}, button, {}},
                        Step{}};
    // Past the start distance in small moves along the way, so the widget sees the drag begin
    // near the press, as a hand would make it.
    const QPoint way = to - from;
    // From (100, 100) to (400, 500) the length is 500 and the unit (0.6, 0.8). With a start
    // distance of 10, start is 14: the first small move goes to (102, 103), the fourth to (108,
    // 111), and the even steps cover the rest. When both points are equal, the pointer goes 14
    // pixels right and comes back, so a drag still begins.
    const double length = std::max(1.0, std::hypot(double(way.x()), double(way.y())));
    const int start = QApplication::startDragDistance() + 4;
    const QPointF unit = way.isNull() ? QPointF(1, 0) : QPointF(way) / length;
    for (int i = 1; i <= 4; ++i)
        gesture << Step{Step::Kind::Move, from + (unit * (start * i / 4.0)).toPoint(), Qt::NoButton, {}};
    const QPoint started = from + (unit * start).toPoint();
    for (int i = 1; i <= steps; ++i)
        gesture << Step{Step::Kind::Move, started + (QPointF(to - started) * (double(i) / steps)).toPoint(), Qt::NoButton, {}};
    // Resting over the target: the target's hover timers and the drop marker catch up.
    for (int i = 0; i < 4; ++i) {
        gesture << Step{Step::Kind::Move, to + QPoint(0, i % 2), Qt::NoButton, {}} << Step{};
    }
    // The last resting move ended one pixel below the target; this one returns to it, so atTarget
    // and the release happen exactly at to.
    gesture << Step{Step::Kind::Move, to, Qt::NoButton, {}} << Step{};
    if (atTarget)
        gesture << Step{Step::Kind::Call, {}, Qt::NoButton, atTarget};
    // The button is still down while atTarget runs, and the release waits until it returns. The
    // second pause gives the drop, which source and target settle by messages after the release,
    // more time to finish.
    gesture << Step{Step::Kind::Release, {}, button, {}} << Step{} << Step{};
    return run(gesture);
}

} // namespace plovis::test
