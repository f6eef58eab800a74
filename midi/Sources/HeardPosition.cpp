/*
 * Records each sent buffer in a ring of kRecords slots without a lock, and reads them back to tell
 * which tick is being heard. Sent rewrites a slot by zeroing its number, writing the fields and
 * setting the number last. Read accepts a slot only when its number matches before and after the
 * copy. HeardAt and NumberOf walk from the newest record back.
 */
#include "HeardPosition.h"

#include <cmath>

namespace {

std::int64_t Nanoseconds(HeardPosition::Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

}  // namespace

void HeardPosition::Sent(unsigned int tick, bool first, Clock::time_point at)
{
    // Example: after 300 sends the next number is 301, which goes to slot 301 % 256 = 45 over
    // buffer 45.
    const std::uint64_t number = count_.load(std::memory_order_relaxed) + 1;
    Record& record = records_[number % kRecords];
    // Marked empty while it changes, so a reader never takes a mix of two buffers.
    record.number.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    record.sentNs.store(Nanoseconds(at), std::memory_order_relaxed);
    record.tick.store(tick, std::memory_order_relaxed);
    record.first.store(first, std::memory_order_relaxed);
    record.number.store(number, std::memory_order_release);
    // The count is published after the record, so a reader that sees count n finds record n either
    // complete or being rewritten.
    count_.store(number, std::memory_order_release);
}

void HeardPosition::SetDelaySeconds(double seconds)
{
    delayNs_.store(std::llround(seconds * 1e9), std::memory_order_relaxed);
}

double HeardPosition::GetDelaySeconds() const
{
    return static_cast<double>(delayNs_.load(std::memory_order_relaxed)) / 1e9;
}

std::uint64_t HeardPosition::SentCount() const { return count_.load(std::memory_order_acquire); }

std::optional<HeardPosition::Copy> HeardPosition::Read(std::uint64_t number) const
{
    const Record& record = records_[number % kRecords];
    if (record.number.load(std::memory_order_acquire) != number) {
        return std::nullopt;
    }
    const Copy copy{record.sentNs.load(std::memory_order_relaxed), record.tick.load(std::memory_order_relaxed),
                    record.first.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    // This second look comes after the acquire fence: a changed number means the writer began
    // overwriting during the copy, so the copy is refused.
    if (record.number.load(std::memory_order_relaxed) != number) {
        return std::nullopt;
    }
    return copy;
}

std::optional<HeardPosition::Heard> HeardPosition::HeardAt(Clock::time_point now) const
{
    const std::int64_t heardNs = Nanoseconds(now) - delayNs_.load(std::memory_order_relaxed);
    const std::uint64_t count = SentCount();
    std::optional<Copy> next;
    for (std::uint64_t number = count; number > 0 && count - number < kRecords; --number) {
        const std::optional<Copy> record = Read(number);
        if (!record) {
            // A refused record ends the search with no position rather than mixing records.
            return std::nullopt;
        }
        if (record->sentNs > heardNs) {
            next = record;
            continue;
        }
        Heard heard{record->tick, number};
        // Example: tick 960 is sent at 0 ms and the next buffer, tick 980, at 20 ms. At a heard
        // moment of 5 ms, part is 0.25 and the heard tick is 965.
        if (next && !next->first && next->tick > record->tick && next->tick - record->tick <= kMaxStepTicks &&
            next->sentNs > record->sentNs) {
            const double part = static_cast<double>(heardNs - record->sentNs) /
                                static_cast<double>(next->sentNs - record->sentNs);
            heard.tick += static_cast<unsigned int>(part * (next->tick - record->tick));
        }
        return heard;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> HeardPosition::NumberOf(unsigned int tick) const
{
    const std::uint64_t count = SentCount();
    for (std::uint64_t number = count; number > 0 && count - number < kRecords; --number) {
        const std::optional<Copy> record = Read(number);
        if (!record) {
            return std::nullopt;
        }
        if (record->tick == tick) {
            return number;
        }
    }
    return std::nullopt;
}
