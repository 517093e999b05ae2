// The extract-ahead engine: worker threads with readers of their own, the hand-over of their
// entries' progress to the caller, and the deletion of what the caller never reached.
#include "zip/ZipExtractAhead.h"

#include <algorithm>
#include <system_error>

#include "platform/FileSystem.h"
#include "zip/ZipArchive.h"

class CZipExtractAhead::Progress : public CZipActionCallback {
  public:
    explicit Progress(CZipExtractAhead& engine_) : engine(engine_) {}
    bool OnProgress(std::uint32_t n) override { return engine.OnBlock(index, n); }
    std::uint16_t index = 0;

  private:
    CZipExtractAhead& engine;
};

CZipExtractAhead::CZipExtractAhead(Plan plan_, std::uint16_t firstRequest)
    : plan(std::move(plan_)), cursor(firstRequest) {
    entries.resize(plan.targets.size());
    if (firstRequest < entries.size()) {
        entries[firstRequest].state = State::caller;
        entries[firstRequest].handedOver = true;
    }
    try {
        for (unsigned i = 0; i < kWorkerCount; ++i) workers.emplace_back(&CZipExtractAhead::Work, this);
    } catch (const std::system_error&) {
        // Fewer workers (none at worst): the caller extracts what they do not take.
    }
}

CZipExtractAhead::~CZipExtractAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) worker.join();
    DeleteUnclaimed();
}

int CZipExtractAhead::TakeNext() {
    for (std::uint32_t index = cursor; index < entries.size(); ++index) {
        if (entries[index].state == State::free && MayTakeAhead(index)) {
            entries[index].state = State::reserved;
            return static_cast<int>(index);
        }
    }
    return -1;
}

void CZipExtractAhead::Work() {
    CZipArchive archive;
    archive.extractAheadAllowed = false;
    Progress progress(*this);
    try {
        archive.OpenArchive(plan.archivePath);
        if (!archive.SetArchivePassword(plan.password.c_str())) return;
    } catch (...) {
        return;  // this worker takes nothing; the caller extracts what it would have taken
    }
    archive.SetActionCallback(&progress, CallbackExtract);
    int current = -1;
    for (;;) {
        int following = -1;
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (!stopping && current < 0 && (current = TakeNext()) < 0) {
                ++idleWorkers;
                changed.wait(lock);
                --idleWorkers;
            }
            if (stopping) return;
            entries[static_cast<std::size_t>(current)].state = State::running;
            following = TakeNext();
        }
        const std::uint16_t index = static_cast<std::uint16_t>(current);
        // The reader decrypts the start of the entry this worker takes next alongside this one.
        archive.nextEntryHint = following;
        progress.index = index;
        bool extracted = false;
        archive.outputCreated = false;
        try {
            extracted = archive.ExtractEntry(index, plan.targetFolder, true, {}, plan.blockBytes);
        } catch (const CZipException& failure) {
            // Stopped after the last block: written and checked whole.
            extracted = failure.cause == CZipException::abortedSafely;
            archive.CloseEntry({}, true);
        } catch (...) {
            archive.CloseEntry({}, true);
        }
        Finish(index, extracted, archive.outputCreated);
        current = following;
    }
}

bool CZipExtractAhead::OnBlock(std::uint16_t index, std::uint32_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    Entry& entry = entries[index];
    entry.writtenBytes += n;
    if (callerWaitsFor == index &&
        entry.writtenBytes - callerReported >= kWakeBlocks * plan.blockBytes)
        changed.notify_all();
    return !stopping && !entry.abort;
}

void CZipExtractAhead::Finish(std::uint16_t index, bool extracted, bool fileCreated) {
    std::lock_guard<std::mutex> lock(mutex);
    entries[index].fileCreated = fileCreated;
    entries[index].state = State::done;
    entries[index].extracted = extracted;
    if (callerWaitsFor == index) changed.notify_all();
}

bool CZipExtractAhead::Request(std::uint16_t index) {
    std::lock_guard<std::mutex> lock(mutex);
    cursor = index;
    if (idleWorkers > 0) changed.notify_all();
    if (index >= entries.size()) return false;
    Entry& entry = entries[index];
    const bool taken = entry.state == State::reserved || entry.state == State::running ||
                       (entry.state == State::done && !entry.handedOver);
    // From here the entry's file is the caller's: it is never deleted as unclaimed work.
    entry.handedOver = true;
    if (!taken) entry.state = State::caller;
    return taken;
}

CZipExtractAhead::Outcome CZipExtractAhead::Replay(std::uint16_t index,
                                                   CZipActionCallback* callback,
                                                   std::uint32_t& reportedBytes, int& stopCause) {
    std::unique_lock<std::mutex> lock(mutex);
    Entry& entry = entries[index];
    reportedBytes = 0;
    callerReported = 0;
    callerWaitsFor = index;
    for (;;) {
        const bool finished = entry.state == State::done;
        // Whole blocks while the worker runs; its last, shorter block once it has ended.
        while (entry.writtenBytes - reportedBytes >= plan.blockBytes ||
               (finished && entry.writtenBytes > reportedBytes)) {
            const std::uint32_t n = std::min(plan.blockBytes, entry.writtenBytes - reportedBytes);
            lock.unlock();
            const bool goOn = callback == nullptr || callback->Advance(n);
            lock.lock();
            reportedBytes += n;
            callerReported = reportedBytes;
            if (goOn) continue;
            entry.abort = true;
            changed.wait(lock, [&entry] { return entry.state == State::done; });
            callerWaitsFor = -1;
            const bool whole = reportedBytes == plan.sizes[index];
            // Stopped at the last block of an entry that failed its checks: the caller meets
            // the failure itself, as it would have.
            if (whole && !entry.extracted) return Outcome::failed;
            stopCause = whole ? CZipException::abortedSafely : CZipException::abortedAction;
            return Outcome::stopped;
        }
        if (finished) {
            callerWaitsFor = -1;
            return entry.extracted ? Outcome::extracted : Outcome::failed;
        }
        changed.wait(lock);
    }
}

void CZipExtractAhead::DeleteUnclaimed() {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        if (entry.state != State::done || entry.handedOver || !entry.fileCreated) continue;
        // A read-only attribute set by the extraction would block the deletion.
        platform::WriteAttributes(plan.targets[index], platform::kAttributeNormal);
        platform::RemoveFile(plan.targets[index]);
    }
}
