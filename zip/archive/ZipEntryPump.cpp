// The entry loop: read, write, report, stop, end.
#include "zip/archive/ZipEntryPump.h"

#include "zip/archive/ZipEntrySink.h"
#include "zip/archive/ZipException.h"

bool CZipEntryPump::Begin(CZipEntrySource& source_, std::uint16_t index, CZipEntrySink& sink_,
                          std::uint32_t blockBytes_, CZipBlockObserver& observer_) {
    source = &source_;
    sink = &sink_;
    observer = &observer_;
    blockBytes = blockBytes_;
    writtenBytes = 0;
    stopAsked = false;
    if (!source->OpenEntry(index)) return false;
    sink->Open();
    block.Allocate(blockBytes);
    return true;
}

// On entry: an entry is open and its sink too. On return: see Drained. Every pass either writes
// bytes, or ends the call (a short or empty read, a pause for input), so the entry's size bounds
// the loop.
CZipEntryPump::Drained CZipEntryPump::Drain() {
    char* const data = block.GetBuffer();
    const bool endsAtShortBlock = sink->EndsAtShortBlock();
    for (;;) {
        const std::uint32_t wanted =
            endsAtShortBlock ? blockBytes - static_cast<std::uint32_t>(writtenBytes % blockBytes)
                             : blockBytes;
        const std::uint32_t count = source->ReadEntryData(data, wanted);
        if (count > 0) {
            sink->Write(data, count);
            writtenBytes += count;
            if (!observer->Written(count)) {
                stopAsked = true;
                if (source->EntryBytesLeft() > 0) return Drained::stopped;
            }
        }
        if (source->EntryInputWanted()) return Drained::wantsInput;
        if (endsAtShortBlock ? count != wanted : count == 0) return Drained::ended;
    }
}

int CZipEntryPump::End() {
    // The file still open takes its time and attributes through its handle: opening it again by
    // its path costs as much as writing a small file does (under Wine most of all).
    const int result = source->CloseEntry(sink, false);
    sink->Close();
    return result;
}

void CZipEntryPump::Abandon() {
    sink->Abandon();
    source->CloseEntry(nullptr, true);
}

int CZipEntryPump::StopCause(bool closedWhole) {
    return closedWhole ? CZipException::abortedSafely : CZipException::abortedAction;
}
