#pragma once
#include <cstdint>
#include <exception>
#include <utility>

#include "runtime/core/Coroutine.h"

namespace ls {

using RoutineId = uint32_t;

// A timed routine: a coroutine that waits in scaled game time. Write it as a member function
// returning Routine and start it with Behaviour::StartRoutine; it ends with its object.
//
//   Routine ExplodeAllC4() { co_await WaitForSeconds{0.5f}; ... }
class Routine {
public:
    struct promise_type {
        // What the routine asked for at its last suspension; the scheduler turns it into a time.
        float waitSeconds = 0.0f;
        bool waitsFrame = false;
        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Waits this many seconds of scaled game time (frozen while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().waitsFrame = false;
    }
    void await_resume() const noexcept {}
};

// Waits until the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = 0.0f;
        h.promise().waitsFrame = true;
    }
    void await_resume() const noexcept {}
};

}  // namespace ls
