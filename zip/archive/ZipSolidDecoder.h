// The Zstandard decoder of compact packages: one frame per solid group, each entry's data a piece
// of it, decoded in entry order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

struct ZSTD_DCtx_s;

class CZipSolidDecoder {
public:
    // The largest window a frame may ask for (64 MiB): what sfxpack writes, and the bound on the
    // memory a damaged or hostile package can make the reader take.
    static constexpr int kMaxWindowLog = 26;

    struct Step {
        std::size_t consumedBytes = 0;
        std::size_t producedBytes = 0;
        bool failed = false;     // the data is not a frame we read
        bool frameDone = false;  // the frame ended and all of its output was handed out
    };

    CZipSolidDecoder();
    ~CZipSolidDecoder();
    CZipSolidDecoder(const CZipSolidDecoder&) = delete;
    CZipSolidDecoder& operator=(const CZipSolidDecoder&) = delete;

    // Forgets the frame in progress: the next input starts a frame. False when out of memory.
    bool Restart();
    // Decodes what it can of input into output (either may be empty: output held back from an
    // earlier step comes out first).
    Step Decode(const void* input, std::size_t inputBytes, void* output, std::size_t outputBytes);

    // The entry whose data the frame expects next: set when an entry was read whole and checked,
    // cleared when one is opened, so only an unbroken chain goes on without decoding again.
    std::optional<std::uint16_t> expectedEntry;
    // The first entry of a group that failed to decode again: its later entries fail at once
    // rather than each decoding the group up to the damage again.
    std::optional<std::uint16_t> failedGroupStart;
    bool frameDone = false;  // the last step ended the frame

private:
    struct Free {
        void operator()(ZSTD_DCtx_s* context) const;
    };
    std::unique_ptr<ZSTD_DCtx_s, Free> context;
};
