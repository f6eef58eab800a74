#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

// HeardPosition: what the listener hears, from the buffers the output sent. The clock path records the
// tick of every buffer it sends with the time it sent it; the listener hears that buffer the GUI delay
// later, until the next buffer is heard. A reader asks for the position heard at a moment: the tick of
// the last buffer heard by then, moved on toward the next buffer's tick in proportion to the time
// between the two sends (only between two buffers of one arming that follow each other on the song's
// road: never across a jump back, a long jump forward or a re-arming).
//
// Every buffer gets a number in sending order (1, 2, ...), so a reader can tell whether a position
// comes after one it showed.
//
// Owner: the MIDI output. Threads: Sent on the clock path only (one writer at a time); the readers and
// SetDelaySeconds on any thread. No lock: the writer never waits. A reader that finds a record being
// overwritten (more than kRecords buffers sent while it read) skips it.
class HeardPosition {
public:
    using Clock = std::chrono::steady_clock;

    struct Heard {
        unsigned int tick;     // the position heard
        std::uint64_t number;  // the number of the buffer it lies in
    };

    // The longest step between the ticks of two buffers that follow each other without a jump.
    static constexpr unsigned int kMaxStepTicks = 480;
    static constexpr std::size_t kRecords = 256;

    // A buffer sent at `at` starting at `tick`; `first` for the first buffer of an arming.
    void Sent(unsigned int tick, bool first, Clock::time_point at = Clock::now());

    void SetDelaySeconds(double seconds);
    double GetDelaySeconds() const;

    // The buffers sent so far (the number of the last one).
    std::uint64_t SentCount() const;
    // The position heard at `now` (sent at or before now minus the delay); none when nothing sent that
    // long ago is still recorded.
    std::optional<Heard> HeardAt(Clock::time_point now = Clock::now()) const;
    // The number of the last recorded buffer that starts at `tick`.
    std::optional<std::uint64_t> NumberOf(unsigned int tick) const;

private:
    struct Record {
        std::atomic<std::uint64_t> number{0};  // 0: empty; written last by the writer
        std::atomic<std::int64_t> sentNs{0};
        std::atomic<unsigned int> tick{0};
        std::atomic<bool> first{false};
    };
    struct Copy {
        std::int64_t sentNs;
        unsigned int tick;
        bool first;
    };
    // The record of buffer `number`, when it still holds it.
    std::optional<Copy> Read(std::uint64_t number) const;

    std::array<Record, kRecords> records_;
    std::atomic<std::uint64_t> count_{0};
    std::atomic<std::int64_t> delayNs_{0};
};
