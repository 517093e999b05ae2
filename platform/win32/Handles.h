// The Win32 handle kinds the platform layer owns, each with its own invalid value and close call.
#pragma once

#include <windows.h>

#include "platform/UniqueHandle.h"

namespace platform {

// Closing in a destructor must not overwrite the error a failing call left for its caller.
template <typename Close>
bool CloseKeepingLastError(Close close) noexcept {
    const DWORD error = GetLastError();
    const bool closed = close() != 0;
    SetLastError(error);
    return closed;
}

// Files and other kernel objects from CreateFile: INVALID_HANDLE_VALUE when none.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Close(Handle handle) noexcept {
        return CloseKeepingLastError([handle] { return CloseHandle(handle); });
    }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// Kernel objects whose "none" is NULL (processes and threads from CreateProcess).
struct NullKernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle handle) noexcept {
        return CloseKeepingLastError([handle] { return CloseHandle(handle); });
    }
};
using NullKernelHandle = UniqueHandle<NullKernelHandleTraits>;

// Directory searches from FindFirstFile, closed with FindClose.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Close(Handle handle) noexcept {
        return CloseKeepingLastError([handle] { return FindClose(handle); });
    }
};
using FindHandle = UniqueHandle<FindHandleTraits>;

// Libraries from LoadLibrary, released with FreeLibrary.
struct ModuleHandleTraits {
    using Handle = HMODULE;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle handle) noexcept {
        return CloseKeepingLastError([handle] { return FreeLibrary(handle); });
    }
};
using ModuleHandle = UniqueHandle<ModuleHandleTraits>;

// Memory the system allocated for us with LocalAlloc (descriptors, SID strings).
struct LocalMemoryTraits {
    using Handle = HLOCAL;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle memory) noexcept { return LocalFree(memory) == nullptr; }
};
using LocalMemory = UniqueHandle<LocalMemoryTraits>;

}  // namespace platform
