#pragma once

namespace fps {

// The link of a component to the world system that keeps it while it is
// enabled on an active object (colliders, rigid bodies and joints in the
// physics world, agents in the navigation system). The component joins on
// enable and leaves on disable and in its destructor; the system's add and
// remove functions do the recording and may be called again harmlessly. The
// system is remembered on joining, so leaving needs no world, and the system
// cuts the link itself when it lets go first.
template <class System>
class SystemLink {
public:
    // Through the world's system, made on first use.
    template <class C>
    void Join(C& c, void (System::*add)(C&)) {
        System& s = c.GetWorld().template System<System>();
        (s.*add)(c);
        system_ = &s;
    }
    template <class C>
    void Leave(C& c, void (System::*remove)(C&)) {
        if (!system_) return;
        (system_->*remove)(c);
        system_ = nullptr;
    }

    System* Get() const { return system_; }
    System* operator->() const { return system_; }
    explicit operator bool() const { return system_ != nullptr; }
    bool operator==(const System* s) const { return system_ == s; }
    SystemLink& operator=(System* s) {
        system_ = s;
        return *this;
    }

private:
    System* system_ = nullptr;
};

}  // namespace fps
