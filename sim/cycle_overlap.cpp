// One cycle of a run with the weather step beside the brain pass: the
// weather's thread, made once and kept for the process, sleeps until a
// cycle asks it for a step and says when the step is made.
#include "sim/cycle_overlap.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "beings/behaviour.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "core/worker_pool.h"
#include "land/weather.h"
#include "script/script_host.h"
#include "sim/sim_cycle.h"

namespace {

struct weather_thread {
    std::mutex lock;
    std::condition_variable changed;  // a step asked for, a step made, or the end
    sim_group* group = nullptr;       // the group of the step asked for
    std::uint32_t asked = 0;          // steps asked for, under `lock`
    std::uint32_t made = 0;           // steps made, under `lock`
    bool stopping = false;
    bool tried = false;    // a start was tried
    bool started = false;  // and the thread runs
    std::thread thread;

    void main() noexcept {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [this] { return stopping || asked != made; });
            if (stopping) return;
            sim_group& g = *group;
            hold.unlock();
            weather_step(g);
            hold.lock();
            ++made;
            changed.notify_all();
        }
    }

    void start() noexcept {
        if (tried) return;
        tried = true;
        try {
            thread = std::thread([this] { main(); });
            started = true;
        } catch (...) {
            started = false;  // the steps one after the other, then
        }
    }

    // At the process's exit.
    ~weather_thread() {
        if (!started) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
};

weather_thread the_weather_thread;
run_cycle_path the_path = run_cycle_path::automatic;

bool weather_beside() noexcept {
    return the_path == run_cycle_path::overlapped || (the_path == run_cycle_path::automatic && sim_threads() > 1);
}

// Steps 3 and 4: the weather step asked of its thread, the brain pass made
// meanwhile, then the wait for the weather step.
void weather_beside_brain_pass(sim_group& group) noexcept {
    weather_thread& w = the_weather_thread;
    w.start();
    if (!w.started) {
        weather_step(group);
        brain_pass(group);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.group = &group;
        ++w.asked;
    }
    w.changed.notify_all();
    brain_pass(group);
    std::unique_lock<std::mutex> hold(w.lock);
    w.changed.wait(hold, [&w] { return w.made == w.asked; });
}

}  // namespace

void run_cycle_path_set(run_cycle_path path) noexcept { the_path = path; }

void run_cycle_prepare() noexcept {
    if (weather_beside()) the_weather_thread.start();
}

void run_cycle(sim_group& group) noexcept {
    if (!weather_beside()) {
        sim_cycle(group);
        return;
    }
    clock_advance(group);
    behaviour_pass(group, script_behaviour());
    weather_beside_brain_pass(group);  // steps 3 and 4
    energy_and_movement(group);
    remove_dead_beings(group);
    rate_update(group);
}
