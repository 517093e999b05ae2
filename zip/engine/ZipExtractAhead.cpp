// The extract-ahead engine: worker threads sharing the lanes step by step, the hand-over of entries
// done ahead to the caller, and the deletion of what the caller never reached.
#include "zip/engine/ZipExtractAhead.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "platform/FileSystem.h"
#include "zip/archive/ZipCallback.h"
#include "zip/archive/ZipEntryPump.h"

CZipExtractAhead::CZipExtractAhead(Plan plan_, std::uint16_t firstRequest)
    : plan(std::move(plan_)), cursor(firstRequest) {
    entries.resize(plan.mayTake.size());
    for (std::uint32_t index = 0; index < entries.size(); ++index)
        if (MayTakeAhead(index)) takeOrder.push_back(static_cast<std::uint16_t>(index));
    std::stable_sort(takeOrder.begin(), takeOrder.end(), [this](std::uint16_t a, std::uint16_t b) {
        return plan.dataBytes[a] > plan.dataBytes[b];
    });
    std::lock_guard<std::mutex> lock(mutex);
    for (unsigned w = 0; w < kWorkerCount; ++w) {
        std::thread& worker = workers[w];
        try {
            worker = std::thread(&CZipExtractAhead::Work, this, w);
            ++liveWorkers;
        } catch (const std::system_error&) {
            // Fewer workers (none at worst): the caller extracts what they do not take.
        }
    }
}

CZipExtractAhead::~CZipExtractAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    workToDo.notify_all();
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
    // Entries the workers were carrying when they stopped.
    for (unsigned lane = 0; lane < kLaneCount; ++lane) {
        const int index = laneStates[lane].entry;
        if (index < 0) continue;
        lanes[lane].Abandon();
        Finish(static_cast<std::uint16_t>(index), false, lanes[lane].FileCreated());
    }
    DeleteUnclaimed();
}

void CZipExtractAhead::SkipTaken() {
    // An entry leaves the free state for good, so the scan never looks at it again.
    while (takeFrom < takeOrder.size() && entries[takeOrder[takeFrom]].state != State::free)
        ++takeFrom;
}

bool CZipExtractAhead::AnyFree() {
    SkipTaken();
    return takeFrom < takeOrder.size();
}

int CZipExtractAhead::TakeNext() {
    SkipTaken();
    for (std::size_t i = takeFrom; i < takeOrder.size(); ++i) {
        const std::uint16_t index = takeOrder[i];
        if (index >= cursor && entries[index].state == State::free) {
            entries[index].state = State::reserved;
            return index;
        }
    }
    return -1;
}

void CZipExtractAhead::Work(unsigned worker) {
    bool opened = true;
    for (unsigned lane = worker * kLanesPerWorker; lane < (worker + 1) * kLanesPerWorker; ++lane)
        opened = opened && lanes[lane].Open(plan.archivePath, plan.password);
    std::unique_lock<std::mutex> lock(mutex);
    if (!opened) {
        // This worker takes nothing; a caller waiting for an entry nobody else takes does it.
        --liveWorkers;
        progress.notify_all();
        return;
    }
    for (unsigned lane = worker * kLanesPerWorker; lane < (worker + 1) * kLanesPerWorker; ++lane)
        laneStates[lane].usable = true;
    WakeWorkers();
    while (!stopping) {
        // A read of fewer chains than run together at the rate of one waits while there is
        // draining to do: on packages of small entries it decrypted one or two at a time.
        if (BeginStep(lock) || ReadStep(lock, true) || DrainStep(lock) || ReadStep(lock, false))
            continue;
        WaitForWork(lock);
    }
}

void CZipExtractAhead::WaitForWork(std::unique_lock<std::mutex>& lock) {
    ++waitingWorkers;
    workToDo.wait(lock);
    --waitingWorkers;
}

void CZipExtractAhead::WakeWorkers() {
    if (waitingWorkers > 0) workToDo.notify_all();
}

bool CZipExtractAhead::BeginStep(std::unique_lock<std::mutex>& lock) {
    // Every idle lane at once, so that their first blocks are read and decrypted together.
    unsigned begun[kLaneCount];
    unsigned count = 0;
    for (unsigned lane = 0; lane < kLaneCount; ++lane) {
        LaneState& state = laneStates[lane];
        if (!state.usable || state.entry >= 0) continue;
        const int taken = TakeNext();
        if (taken < 0) break;
        entries[static_cast<std::size_t>(taken)].state = State::running;
        state.entry = taken;
        state.use = LaneUse::alone;
        begun[count++] = lane;
    }
    if (count == 0) return false;
    lock.unlock();
    bool failed[kLaneCount] = {};
    for (unsigned i = 0; i < count; ++i) {
        try {
            BeginLane(lanes[begun[i]], static_cast<std::uint16_t>(laneStates[begun[i]].entry));
        } catch (...) {
            failed[i] = true;
        }
    }
    lock.lock();
    for (unsigned i = 0; i < count; ++i) {
        const unsigned lane = begun[i];
        LaneState& state = laneStates[lane];
        if (failed[i]) {
            EndLane(lane, false, lock);
            continue;
        }
        state.drainFirst = lanes[lane].InputLeft() == 0;
        state.use = LaneUse::none;
    }
    WakeWorkers();
    return true;
}

bool CZipExtractAhead::ReadStep(std::unique_lock<std::mutex>& lock, bool onlyFull) {
    unsigned candidates[kLaneCount];
    unsigned candidateCount = 0;
    for (unsigned lane = 0; lane < kLaneCount; ++lane) {
        const LaneState& state = laneStates[lane];
        if (state.entry >= 0 && state.use != LaneUse::alone && !state.reading &&
            !state.readFailed && lanes[lane].MayReadAhead())
            candidates[candidateCount++] = lane;
    }
    if (candidateCount == 0 || (onlyFull && candidateCount < CZipEntryLane::kMaxTogether))
        return false;
    // The lanes with the longest chains left first: they set the floor.
    std::stable_sort(candidates, candidates + candidateCount, [this](unsigned a, unsigned b) {
        return lanes[a].InputLeft() > lanes[b].InputLeft();
    });
    const unsigned count = std::min(candidateCount, CZipEntryLane::kMaxTogether);
    const unsigned* const chosen = candidates;  // the first count
    for (unsigned i = 0; i < count; ++i) {
        laneStates[chosen[i]].reading = true;
        lanes[chosen[i]].ReserveBlock();
    }
    lock.unlock();
    CZipEntryLane* read[CZipEntryLane::kMaxTogether];
    bool failed[CZipEntryLane::kMaxTogether] = {};
    unsigned readCount = 0;
    for (unsigned i = 0; i < count; ++i) {
        try {
            lanes[chosen[i]].ReadInput();
            read[readCount++] = &lanes[chosen[i]];
        } catch (...) {
            failed[i] = true;
        }
    }
    CZipEntryLane::DecryptTogether(read, readCount);
    lock.lock();
    for (unsigned i = 0; i < count; ++i) {
        LaneState& state = laneStates[chosen[i]];
        state.reading = false;
        if (failed[i])
            state.readFailed = true;
        else
            lanes[chosen[i]].Publish();
    }
    WakeWorkers();
    return true;
}

bool CZipExtractAhead::DrainStep(std::unique_lock<std::mutex>& lock) {
    int best = -1;
    for (unsigned lane = 0; lane < kLaneCount; ++lane) {
        const LaneState& state = laneStates[lane];
        if (state.entry < 0 || state.use != LaneUse::none) continue;
        if (state.readFailed || state.drainFirst) {
            best = static_cast<int>(lane);
            break;
        }
        if (lanes[lane].Ready() > 0 &&
            (best < 0 || lanes[lane].Ready() > lanes[static_cast<unsigned>(best)].Ready()))
            best = static_cast<int>(lane);
    }
    if (best < 0) return false;
    const auto lane = static_cast<unsigned>(best);
    LaneState& state = laneStates[lane];
    // A block that could not be read: the caller meets the failure again, in order.
    if (state.readFailed) {
        EndLane(lane, false, lock);
        return true;
    }
    state.drainFirst = false;
    state.use = LaneUse::draining;
    CZipEntryLane& carrier = lanes[lane];
    carrier.TakeReady();
    lock.unlock();
    bool failed = false;
    CZipEntryPump::Drained drained = CZipEntryPump::Drained::wantsInput;
    try {
        drained = carrier.Drain();
    } catch (...) {
        // Met again by the caller, in order, when it extracts this entry itself.
        failed = true;
    }
    lock.lock();
    carrier.ReleaseDrained();
    if (failed || drained == CZipEntryPump::Drained::stopped) {
        EndLane(lane, false, lock);
    } else if (drained == CZipEntryPump::Drained::ended) {
        EndLane(lane, true, lock);
    } else if (!state.reading && carrier.Ready() == 0 && carrier.InputLeft() == 0) {
        // Input wanted past the entry's data: the data lied.
        EndLane(lane, false, lock);
    } else {
        state.use = LaneUse::none;
        WakeWorkers();
    }
    return true;
}

void CZipExtractAhead::EndLane(unsigned lane, bool ended, std::unique_lock<std::mutex>& lock) {
    LaneState& state = laneStates[lane];
    state.use = LaneUse::alone;
    // A block of it may still be read when its data ended early.
    while (state.reading) WaitForWork(lock);
    const auto index = static_cast<std::uint16_t>(state.entry);
    lock.unlock();
    CZipEntryLane& carrier = lanes[lane];
    bool extracted = false;
    bool closed = false;
    if (ended) {
        try {
            extracted = carrier.End();
            closed = true;
        } catch (...) {
            // Met again by the caller, in order.
        }
    }
    if (!closed) carrier.Abandon();
    Finish(index, extracted, carrier.FileCreated());
    lock.lock();
    state.entry = -1;
    state.readFailed = false;
    state.drainFirst = false;
    state.use = LaneUse::none;
    WakeWorkers();
}

void CZipExtractAhead::BeginLane(CZipEntryLane& lane, std::uint16_t index) {
    if (plan.task == Task::check)
        lane.BeginCheck(index, plan.blockBytes, *this);
    else
        lane.BeginExtract(index, plan.targets[index], plan.blockBytes, *this);
}

bool CZipExtractAhead::Written(std::uint16_t index, std::uint32_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    Entry& entry = entries[index];
    entry.writtenBytes += n;
    if (callerWaitsFor == index &&
        entry.writtenBytes - callerReported >= kWakeBlocks * plan.blockBytes)
        progress.notify_all();
    return !stopping && !entry.abort;
}

void CZipExtractAhead::Finish(std::uint16_t index, bool extracted, bool fileCreated) {
    std::lock_guard<std::mutex> lock(mutex);
    entries[index].fileCreated = fileCreated;
    entries[index].state = State::done;
    entries[index].extracted = extracted;
    if (callerWaitsFor == index) progress.notify_all();
}

bool CZipExtractAhead::Request(std::uint16_t index) {
    std::lock_guard<std::mutex> lock(mutex);
    cursor = index;
    // A waiting worker may take entries from the new cursor on.
    if (AnyFree()) WakeWorkers();
    if (index >= entries.size()) return false;
    Entry& entry = entries[index];
    // A free entry the workers may take is theirs while any is left: the caller waits for it.
    const bool taken = entry.state == State::reserved || entry.state == State::running ||
                       (entry.state == State::done && !entry.handedOver) ||
                       (entry.state == State::free && MayTakeAhead(index) && liveWorkers > 0);
    // From here the entry's file is the caller's: it is never deleted as unclaimed work.
    entry.handedOver = true;
    if (!taken) entry.state = State::caller;
    return taken;
}

CZipExtractAhead::Outcome CZipExtractAhead::Replay(std::uint16_t index,
                                                   CZipActionCallback& callback,
                                                   std::uint32_t& reportedBytes, int& stopCause) {
    std::unique_lock<std::mutex> lock(mutex);
    Entry& entry = entries[index];
    reportedBytes = 0;
    callerReported = 0;
    callerWaitsFor = index;
    for (;;) {
        // Every worker ended before taking it: the caller extracts it.
        if (entry.state == State::free && liveWorkers == 0) {
            entry.state = State::caller;
            callerWaitsFor = -1;
            return Outcome::failed;
        }
        // Whole blocks while the worker runs; the last, shorter block of an entry extracted
        // whole. A failed entry's bytes after its last whole block came from a read that failed
        // before it returned them, in order. The worker goes on while the callback runs, so its
        // state is read afresh for every block.
        const auto blockReady = [&] {
            return entry.writtenBytes - reportedBytes >= plan.blockBytes ||
                   (entry.state == State::done && entry.extracted &&
                    entry.writtenBytes > reportedBytes);
        };
        while (blockReady()) {
            const std::uint32_t n = std::min(plan.blockBytes, entry.writtenBytes - reportedBytes);
            lock.unlock();
            const bool goOn = callback.Advance(n);
            lock.lock();
            reportedBytes += n;
            callerReported = reportedBytes;
            if (goOn) continue;
            entry.abort = true;
            progress.wait(lock, [&entry] { return entry.state == State::done; });
            callerWaitsFor = -1;
            const bool whole = reportedBytes == plan.sizes[index];
            // Stopped at the last block of an entry that failed its checks: the caller meets
            // the failure itself, as it would have.
            if (whole && !entry.extracted) return Outcome::failed;
            stopCause = CZipEntryPump::StopCause(whole);
            return Outcome::stopped;
        }
        if (entry.state == State::done) {
            callerWaitsFor = -1;
            return entry.extracted ? Outcome::extracted : Outcome::failed;
        }
        progress.wait(lock);
    }
}

void CZipExtractAhead::DeleteUnclaimed() {
    if (plan.task == Task::check) return;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        if (entry.state != State::done || entry.handedOver || !entry.fileCreated) continue;
        // A read-only attribute set by the extraction would block the deletion.
        platform::WriteAttributes(plan.targets[index], platform::kAttributeNormal);
        platform::RemoveFile(plan.targets[index]);
    }
}
