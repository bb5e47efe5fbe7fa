#pragma once
// Safe references to scene objects and components.
//
// Every object and component owns a LifeToken that is switched off when the
// engine really destroys it (end of frame). A Ref keeps the token alive, so it
// can always tell whether its target still exists: it never dangles.

#include <cassert>
#include <memory>

namespace bs {

struct LifeToken {
    bool alive = true;
};

class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { token_->alive = false; }

    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    bool Alive() const { return token_->alive; }
    void End() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // T must expose Life() returning its Lifetime (GameObject and Component do).
    Ref(T* target) : ptr_(target) {
        if (target) token_ = target->Life().Token();
    }
    template <class U>
    Ref(const Ref<U>& other) : token_(other.token_), ptr_(other.ptr_) {}

    // The target, or nullptr when it is missing (never set, or destroyed).
    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing a missing Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Missing() const { return Get() == nullptr; }
    void Reset() {
        token_.reset();
        ptr_ = nullptr;
    }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    bool operator==(const T* p) const { return Get() == p; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<const LifeToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace bs
