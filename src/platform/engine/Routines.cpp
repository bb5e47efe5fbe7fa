/*
 * Runs the coroutines of components from one wait to the next. Start takes over the handle and
 * steps the routine at once; Step resumes it, and Schedule files its id under the clock or the
 * per-frame list, where Run finds it again. Finish marks an entry as cancelled but leaves it in
 * entries_; Run erases it at its end.
 */
#include "platform/engine/Routines.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Context.h"

namespace bs {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The coroutine held so far has no other owner, so it must be destroyed before its handle
        // is overwritten.
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

Routines::~Routines() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

RoutineId Routines::Start(Component& owner, Routine routine) {
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = &owner;
    e->handle = routine.Release();
    // An empty Routine gets id 0, which tests false.
    if (!e->handle) return RoutineId{};
    // Entries are held by pointer, so this reference survives growth of the vector when the
    // routine starts others.
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    owner.routineCount_++;
    RoutineId id{ref.id};
    Step(ref);  // runs at once until its first wait
    return id;
}

// Ids of ended routines can remain in timed_ and perFrame_; null tells Run to skip them.
Routines::Entry* Routines::FindEntry(unsigned long long id) {
    for (auto& e : entries_)
        if (e->id == id && !e->cancelled) return e.get();
    return nullptr;
}

void Routines::Stop(RoutineId id) {
    if (Entry* e = FindEntry(id.value)) Finish(*e);
}

void Routines::StopAllOf(Component& owner) {
    for (auto& e : entries_)
        if (e->owner == &owner && !e->cancelled) Finish(*e);
}

size_t Routines::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->cancelled; }));
}

void Routines::Finish(Entry& e) {
    if (e.cancelled) return;
    // Set before the frame is destroyed, so a destructor that stops the same routine finds no
    // entry.
    e.cancelled = true;
    if (e.owner) e.owner->routineCount_--;
    // A routine that stops itself is destroyed once it has suspended (see Step).
    if (!e.running && e.handle) {
        e.handle.destroy();
        e.handle = nullptr;
    }
}

void Routines::Step(Entry& e) {
    auto& p = e.handle.promise();
    p.wait = WaitKind::None;
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            ctx_.log().Error(std::string("a routine failed: ") + ex.what());
        } catch (...) {
            ctx_.log().Error("a routine failed");
        }
        Finish(e);
    }
    if (e.handle.done() && !e.cancelled) Finish(e);
    if (e.cancelled) {
        if (e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
        return;
    }
    Schedule(e);
}

void Routines::Schedule(Entry& e) {
    auto& p = e.handle.promise();
    if (p.wait == WaitKind::Seconds) {
        // Wait(0.5) at time 2.0 wakes at 2.5; among equal times the lower order goes first.
        e.wakeAt = ctx_.time().Now() + p.seconds;
        e.order = nextOrder_++;
        timed_.emplace(e.wakeAt, e.order, e.id);
    } else {
        // Also takes a suspension that set no wait kind, which Run resumes like a frame wait.
        perFrame_.push_back(e.id);
    }
}

void Routines::Run() {
    const double now = ctx_.time().Now();
    // Clock waits that are over, earliest first. A routine that waits again is
    // never resumed twice in one frame: its new wait starts from this frame.
    std::vector<unsigned long long> due;
    while (!timed_.empty() && std::get<0>(timed_.top()) <= now + 1e-9) {
        due.push_back(std::get<2>(timed_.top()));
        timed_.pop();
    }
    std::vector<unsigned long long> frameWaits;
    // Waits added while stepping land in the emptied list and are left for the next Run.
    frameWaits.swap(perFrame_);
    for (unsigned long long id : due)
        if (Entry* e = FindEntry(id)) Step(*e);
    for (unsigned long long id : frameWaits) {
        Entry* e = FindEntry(id);
        if (!e) continue;
        auto& p = e->handle.promise();
        if (p.wait == WaitKind::Until && !(p.until && p.until())) {
            perFrame_.push_back(id);
            continue;
        }
        Step(*e);
    }
    // A running entry is kept, because a Step further up the stack still refers to it.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->cancelled && !e->running; }),
                   entries_.end());
}

}  // namespace bs
