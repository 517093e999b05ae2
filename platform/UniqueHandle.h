// One owner type for every kind of system handle: the kind's traits name its invalid value and
// how it is closed, so a handle can neither leak nor be closed twice.
#pragma once

#include <utility>

namespace platform {

// Traits: `using Handle = ...;`, `static Handle Invalid() noexcept;` and
// `static bool Close(Handle) noexcept;` (true when the system closed it).
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept : handle(Traits::Invalid()) {}
    explicit UniqueHandle(Handle owned) noexcept : handle(owned) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(UniqueHandle&& other) noexcept : handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const noexcept { return handle; }
    bool valid() const noexcept { return handle != Traits::Invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up ownership without closing.
    Handle release() noexcept { return std::exchange(handle, Traits::Invalid()); }
    // Closes what is owned (if anything) and takes the new handle.
    void reset(Handle owned = Traits::Invalid()) noexcept {
        Handle old = std::exchange(handle, owned);
        if (old != Traits::Invalid()) Traits::Close(old);
    }

private:
    Handle handle;
};

}  // namespace platform
