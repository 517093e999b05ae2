// The extract-ahead engine: worker threads with several lanes each, the hand-over of their entries'
// progress to the caller, and the deletion of what the caller never reached.
#include "zip/ZipExtractAhead.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "platform/FileSystem.h"
#include "zip/ZipCallback.h"
#include "zip/ZipEntryPump.h"

CZipExtractAhead::CZipExtractAhead(Plan plan_, std::uint16_t firstRequest)
    : plan(std::move(plan_)), cursor(firstRequest) {
    entries.resize(plan.mayTake.size());
    for (std::uint32_t index = 0; index < entries.size(); ++index)
        if (MayTakeAhead(index)) takeOrder.push_back(static_cast<std::uint16_t>(index));
    std::stable_sort(takeOrder.begin(), takeOrder.end(), [this](std::uint16_t a, std::uint16_t b) {
        return plan.dataBytes[a] > plan.dataBytes[b];
    });
    for (unsigned lane = 0; lane < kLaneCount; ++lane)
        laneOwner[lane] = static_cast<int>(lane / kLanesPerWorker);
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
    if (!opened) {
        // This worker takes nothing; a caller waiting for an entry nobody else takes does it.
        std::lock_guard<std::mutex> lock(mutex);
        for (int& owner : laneOwner)
            if (owner == static_cast<int>(worker)) owner = -1;
        --liveWorkers;
        progress.notify_all();
        return;
    }
    OwnedLanes mine;
    while (FillLanes(worker, mine)) {
        FeedLanes(mine);
        for (unsigned i = 0; i < mine.count; ++i)
            if (mine.lane[i]->IsBusy()) AdvanceLane(*mine.lane[i]);
    }
    {
        // A lane may have been handed over while this worker was waiting.
        std::lock_guard<std::mutex> lock(mutex);
        mine = LanesOf(worker);
    }
    for (unsigned i = 0; i < mine.count; ++i)
        if (mine.lane[i]->IsBusy()) FailLane(*mine.lane[i]);
}

CZipExtractAhead::OwnedLanes CZipExtractAhead::LanesOf(unsigned worker) {
    OwnedLanes mine;
    for (unsigned lane = 0; lane < kLaneCount; ++lane)
        if (laneOwner[lane] == static_cast<int>(worker)) mine.lane[mine.count++] = &lanes[lane];
    return mine;
}

bool* CZipExtractAhead::WaitingWorker() {
    bool* const waiting = std::find(std::begin(waitsForWork), std::end(waitsForWork), true);
    return waiting == std::end(waitsForWork) ? nullptr : waiting;
}

bool CZipExtractAhead::HandOverLane(const OwnedLanes& mine) {
    bool* const waiting = WaitingWorker();
    if (waiting == nullptr) return false;
    CZipEntryLane* longest = nullptr;
    unsigned busy = 0;
    for (unsigned i = 0; i < mine.count; ++i) {
        CZipEntryLane* lane = mine.lane[i];
        if (!lane->IsBusy()) continue;
        ++busy;
        if (longest == nullptr || lane->InputLeft() > longest->InputLeft()) longest = lane;
    }
    if (busy < 2) return false;
    laneOwner[longest - lanes] = static_cast<int>(waiting - waitsForWork);
    *waiting = false;  // one lane per wait
    workToDo.notify_all();
    return true;
}

bool CZipExtractAhead::FillLanes(unsigned worker, OwnedLanes& mine) {
    int taken[kLaneCount];
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (stopping) return false;
            mine = LanesOf(worker);
            if (HandOverLane(mine)) mine = LanesOf(worker);
            unsigned busy = 0;
            for (unsigned i = 0; i < mine.count; ++i) busy += mine.lane[i]->IsBusy() ? 1 : 0;
            for (unsigned i = 0; i < mine.count; ++i) {
                taken[i] = mine.lane[i]->IsBusy() || busy >= kLanesPerWorker ? -1 : TakeNext();
                if (taken[i] < 0) continue;
                entries[static_cast<std::size_t>(taken[i])].state = State::running;
                ++busy;
            }
            if (busy > 0) break;
            waitsForWork[worker] = true;
            workToDo.wait(lock);
            waitsForWork[worker] = false;
        }
    }
    for (unsigned i = 0; i < mine.count; ++i) {
        if (taken[i] < 0) continue;
        const std::uint16_t index = static_cast<std::uint16_t>(taken[i]);
        try {
            BeginLane(*mine.lane[i], index);
        } catch (...) {
            FailLane(*mine.lane[i]);
        }
    }
    return true;
}

void CZipExtractAhead::BeginLane(CZipEntryLane& lane, std::uint16_t index) {
    if (plan.task == Task::check)
        lane.BeginCheck(index, plan.blockBytes, *this);
    else
        lane.BeginExtract(index, plan.targets[index], plan.blockBytes, *this);
}

void CZipExtractAhead::FeedLanes(const OwnedLanes& mine) {
    CZipEntryLane* fed[kLaneCount];
    unsigned fedCount = 0;
    for (unsigned i = 0; i < mine.count; ++i) {
        CZipEntryLane& lane = *mine.lane[i];
        if (!lane.IsBusy() || !lane.WantsInput()) continue;
        try {
            lane.ReadInput();
            fed[fedCount++] = &lane;
        } catch (...) {
            FailLane(lane);
        }
    }
    for (unsigned next = 0; next < fedCount; next += CZipEntryLane::kMaxTogether)
        CZipEntryLane::DecryptTogether(fed + next,
                                       std::min(fedCount - next, CZipEntryLane::kMaxTogether));
}

void CZipExtractAhead::AdvanceLane(CZipEntryLane& lane) {
    const std::uint16_t index = lane.Index();
    try {
        switch (lane.Drain()) {
            case CZipEntryPump::Drained::wantsInput:
                return;
            case CZipEntryPump::Drained::ended: {
                const bool extracted = lane.End();
                Finish(index, extracted, lane.FileCreated());
                return;
            }
            case CZipEntryPump::Drained::stopped:
                break;
        }
    } catch (...) {
        // Met again by the caller, in order, when it extracts this entry itself.
    }
    FailLane(lane);
}

void CZipExtractAhead::FailLane(CZipEntryLane& lane) {
    const std::uint16_t index = lane.Index();
    lane.Abandon();
    Finish(index, false, lane.FileCreated());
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
    if (WaitingWorker() != nullptr && AnyFree()) workToDo.notify_all();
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
