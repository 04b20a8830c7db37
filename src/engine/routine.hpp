#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace eng {

// What a suspended routine waits for before its next step.
struct RoutineWait {
    enum Kind { None, NextFrame, GameTime, RealTime, Until, Child } kind = None;
    double due = 0;                  // GameTime / RealTime: the clock value to reach
    std::function<bool()> predicate; // Until
    std::shared_ptr<bool> childDone; // Child
};

struct RoutineState {
    bool done = false;
};

// A routine over several frames, written as a C++20 coroutine:
//   eng::Routine Blink() { for (;;) { flip(); co_await eng::wait(0.5); } }
// and started with Component::startRoutine(Blink()).
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        auto h = h_;
        h_ = nullptr;
        return h;
    }

    // co_await on another routine starts it and waits until it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle h_;
};

// Answer of startRoutine: can be stopped and asked whether it has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(int id, std::shared_ptr<bool> done) : id_(id), done_(std::move(done)) {}
    int id() const { return id_; }
    bool done() const { return !done_ || *done_; }
    explicit operator bool() const { return id_ != 0; }

private:
    int id_ = 0;
    std::shared_ptr<bool> done_;
};

namespace detail {
double gameTimeNow();
double realTimeNow();
// Starts a child routine under the owner of the routine being resumed.
std::shared_ptr<bool> startChildRoutine(Routine::Handle h);

struct WaitAwaiter {
    RoutineWait w;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(w); }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct Routine::ChildAwaiter {
    Routine::Handle child;
    std::shared_ptr<bool> done;
    bool await_ready() {
        done = detail::startChildRoutine(child);
        return *done;
    }
    void await_suspend(Routine::Handle h) { h.promise().wait = RoutineWait{RoutineWait::Child, 0, {}, done}; }
    void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{release(), nullptr}; }

// Waits `seconds` of game time (scaled by the time scale).
inline detail::WaitAwaiter wait(double seconds) {
    return {RoutineWait{RoutineWait::GameTime, detail::gameTimeNow() + seconds, {}, {}}};
}
// Waits `seconds` of real time, unaffected by the time scale.
inline detail::WaitAwaiter waitRealtime(double seconds) {
    return {RoutineWait{RoutineWait::RealTime, detail::realTimeNow() + seconds, {}, {}}};
}
inline detail::WaitAwaiter nextFrame() { return {RoutineWait{RoutineWait::NextFrame, 0, {}, {}}}; }
// GCC 12 may destroy a temporary lambda of a co_await expression twice: pass a named
// predicate when its captures own something (a shared_ptr, a string).
inline detail::WaitAwaiter until(std::function<bool()> predicate) {
    return {RoutineWait{RoutineWait::Until, 0, std::move(predicate), {}}};
}

}  // namespace eng
