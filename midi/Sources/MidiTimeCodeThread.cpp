/*
 * Sends MIDI time code: a full-frame message for each jump, and quarter-frame messages spread over
 * an interval. Some quarter frames go out at once; the rest are sent by a timer whose callback
 * sends one per firing. Three time codes share one recursive mutex: currentTimeCode counts the
 * quarter frames sent, messageTimeCode is the frame the current eight-message cycle describes, and
 * endTimeCode is where the interval stops. Start has to come before Stop, which clears the flags,
 * wakes the waiter, cancels the timer and joins the thread.
 */
#include "MidiTimeCodeThread.h"

#include <brix_core/BrixLog.h>
#include <fennic/ThreadNames.h>

#include <exception>

namespace {

// Where the thread body reports what ended it, as the exception log records it.
constexpr const char* kLogFile = "mtc_thread";
constexpr int kTimeCodeLogLine = 61;

}  // namespace

MidiTimeCodeThread::MidiTimeCodeThread() = default;

MidiTimeCodeThread::~MidiTimeCodeThread() = default;

void MidiTimeCodeThread::Start() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        isRunning = true;
    }
    thread = std::thread([this]() { RunThread_(); });
}

// Names the thread, then runs Run; an exception Run throws is logged here instead of escaping the
// thread function, which would end the process.
void MidiTimeCodeThread::RunThread_() {
    fennic::threadNames.SetNameOfCurrentThread("MidiTimeCodeThread::Run");
    try {
        Run();
    } catch (...) {
        BrixLogCurrentException(kLogFile, kTimeCodeLogLine);
    }
}

void MidiTimeCodeThread::Stop() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        isRunning = false;
        isSendingFutureMessages = false;
    }
    // The flags are cleared first, so a waiter woken here already reads them as false.
    WakeRun();
    CancelQuarterFrameTimer();
    if (thread.joinable()) {
        thread.join();
    }
}

void MidiTimeCodeThread::WakeRun() {
    { std::lock_guard<std::mutex> handOver(runMutex); }
    runCondition.notify_one();
}

void MidiTimeCodeThread::SendMidiTimeCodeWithSeconds(double seconds) {
    SendMidiTimeCode(MidiTimeCode(seconds, GetFrameRate()));
}

void MidiTimeCodeThread::SendMidiTimeCode(const MidiTimeCode& timeCode) {
    SendFullFrameMessage(timeCode.GetFullFrameMessage());
}

void MidiTimeCodeThread::SetFrameRate(FrameRate rate) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Every time code restarts at zero in the new rate, and any scheduled quarter frames stop.
    const MidiTimeCode zero(0.0, rate);
    isSendingFutureMessages = false;
    frameRate = rate;
    currentTimeCode = zero;
    messageTimeCode = zero;
    endTimeCode = zero;
    // A fresh cycle: the messages describe messageTimeCode only when message 0 goes out with it.
    quarterFrameMessageIndex = 0;
}

FrameRate MidiTimeCodeThread::GetFrameRate() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return frameRate;
}

QuarterFrameMessage MidiTimeCodeThread::GetNextQuarterFrameMessage() {
    // The message comes from messageTimeCode's cycle, while currentTimeCode moves one quarter
    // frame per message; after eight messages current is two frames on, and
    // IncrementQuarterFrameMessageIndex moves messageTimeCode to match.
    const QuarterFrameMessage message = messageTimeCode.GetQuarterFrameMessage(quarterFrameMessageIndex);
    IncrementQuarterFrameMessageIndex();
    currentTimeCode.IncrementQuarterFrame();
    return message;
}

void MidiTimeCodeThread::IncrementQuarterFrameMessageIndex() {
    if (quarterFrameMessageIndex != 7) {
        ++quarterFrameMessageIndex;
        return;
    }
    // An eight-message cycle spans two frames, so after message 7 the next cycle describes a frame
    // two later: a cycle that described frame 10 is followed by one that describes frame 12.
    quarterFrameMessageIndex = 0;
    ++messageTimeCode;
    ++messageTimeCode;
}

void MidiTimeCodeThread::SetMidiTimeCodeInterval(double startSeconds, double endSeconds, double durationSeconds) {
    // Clears the sending flag before anything else, so the timer callback returns without sending
    // a message of the old interval.
    CancelFutureQuarterFrameMessages();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::vector<QuarterFrameMessage> messages;

    // The quarter frames the previous interval had not sent yet.
    while (currentTimeCode < endTimeCode) {
        messages.push_back(GetNextQuarterFrameMessage());
    }
    if (!messages.empty()) {
        SendQuarterFrameMessages(messages);
    }

    const MidiTimeCode start(startSeconds, frameRate);
    if (start != currentTimeCode) {
        // A jump: a full frame at the start of start's frame, then the messages up to start's quarter.
        currentTimeCode = start;
        currentTimeCode.SetQuarterFrameIndex(0);
        messageTimeCode = currentTimeCode;
        quarterFrameMessageIndex = 0;
        SendFullFrameMessage(currentTimeCode.GetFullFrameMessage());
        messages.clear();
        while (currentTimeCode != start) {
            messages.push_back(GetNextQuarterFrameMessage());
        }
        if (!messages.empty()) {
            SendQuarterFrameMessages(messages);
        }
    }

    endTimeCode.SetFromSeconds(endSeconds);
    // For example, with 8 quarter frames between current and end and durationSeconds 0.2, one
    // message goes out now and the timer sends the rest 0.2 / 8 = 0.025 s apart. A count of 1
    // sends only the immediate message, and 0 sends nothing.
    const std::uint64_t quarterFrameCount = endTimeCode.GetDifferenceAsQuarterFrameCount(currentTimeCode);
    if (quarterFrameCount > 0) {
        SendQuarterFrameMessages({GetNextQuarterFrameMessage()});
    }
    if (quarterFrameCount > 1) {
        SendFutureQuarterFrameMessages(durationSeconds / static_cast<double>(quarterFrameCount));
    }
}

void MidiTimeCodeThread::SendFutureQuarterFrameMessages(double intervalSeconds) {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // The first timed message is due one interval from now.
        nextMessageSeconds = GetCurrentSeconds() + intervalSeconds;
        messageIntervalSeconds = intervalSeconds;
        isSendingFutureMessages = true;
    }
    WakeRun();
}

void MidiTimeCodeThread::QuarterFrameMessageTimerCallback() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!isSendingFutureMessages) {
        return;
    }
    SendQuarterFrameMessages({GetNextQuarterFrameMessage()});
    // After the message that reaches the end, the timer stops.
    if (currentTimeCode == endTimeCode) {
        CancelFutureQuarterFrameMessages();
    }
}

void MidiTimeCodeThread::CancelFutureQuarterFrameMessages() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        isSendingFutureMessages = false;
    }
    CancelQuarterFrameTimer();
}
