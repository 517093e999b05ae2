// The progress callback interface the archive reports each written block to, and its store.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Kinds of actions a callback can be registered for; single bits.
enum CallbackType {
    CallbackExtract = 0x0008,
    CallbackSaveCentralDir = 0x0080,
};
constexpr int kCallbackKindCount = 11;

class CZipCallback {
public:
    virtual ~CZipCallback() = default;
    // Called after each block of n bytes; false asks the archive to stop.
    virtual bool OnProgress(std::uint32_t n) = 0;

    std::string targetPath;
};

class CZipActionCallback : public CZipCallback {
public:
    virtual void BeginEntry(const std::string& name, const std::string& target) {
        entryName = name;
        targetPath = target;
        entryTotal = 0;
        entryDone = 0;
    }
    virtual void SetEntryTotal(std::uint32_t total) { entryTotal = total; }
    virtual void EndEntry() {}
    virtual bool Advance(std::uint32_t n) {
        entryDone += n;
        return OnProgress(n);
    }

    std::uint32_t entryTotal = 0;
    std::uint32_t entryDone = 0;
    std::string entryName;
};

// Takes the place of a callback nobody registered: every block goes on.
class CZipNoCallback final : public CZipActionCallback {
public:
    bool OnProgress(std::uint32_t) override { return true; }
};

// At most one callback per kind; the callbacks are not owned.
class CZipClbckStrg {
public:
    // Stores the callback for every kind bit set in kinds, or removes those kinds for none.
    void Set(CZipActionCallback* callback, int kinds) {
        for (int bit = 0; bit < kCallbackKindCount; ++bit)
            if (kinds & (1 << bit)) callbacks[bit] = callback;
    }
    CZipActionCallback* Get(int kind) const {
        for (int bit = 0; bit < kCallbackKindCount; ++bit)
            if (kind == (1 << bit)) return callbacks[bit];
        return nullptr;
    }

private:
    std::array<CZipActionCallback*, kCallbackKindCount> callbacks{};
};
