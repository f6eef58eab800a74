#include "BrixPlayerOscCallback.h"
#include "OscDatagram.h"

#include "CueReceiver.h"
#include "FakeEngine.h"

#include <brix_core/EventObserver.h>

#include <QElapsedTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <thread>

namespace brix_player_osc_callback_test {
namespace {

using namespace ::testing;
using brix::BrixPlayerOscCallback;
using brix::osc::BuildOscDatagram;
using osc_test::CueReceiver;
using osc_test::FakeEngine;

CL::Osc Cue(const std::string& message, const std::string& networkId = "n1")
{
    return CL::Osc(0, "S1", CL::OscProperties(message, networkId));
}

class Callback : public ::testing::Test {
protected:
    Callback() { NewCallback(); }

    // A callback whose notifications are counted (they come from pool threads).
    void NewCallback()
    {
        callback_ = std::make_unique<BrixPlayerOscCallback>(receiver_.Port());
        sent_ = 0;
        QObject::connect(callback_.get(), &BrixPlayerOscCallback::OutgoingNotification, [this] { ++sent_; });
    }

    // An engine that plays until playing_ is cleared, with the network "n1" on the receiver and "bad"
    // on an IP text that does not parse. A test stops it through playing_, not with a new ON_CALL:
    // the pool threads may be calling the mock, and gMock's defaults must not change under a call.
    std::shared_ptr<NiceMock<FakeEngine>> PlayingEngine()
    {
        auto engine = std::make_shared<NiceMock<FakeEngine>>();
        playing_ = true;
        ON_CALL(*engine, GetIsPlaying()).WillByDefault([this] { return playing_.load(); });
        ON_CALL(*engine, GetNetwork("n1"))
            .WillByDefault(Return(CL::NetworkPath("Desk", "n1", "127.0.0.1", receiver_.Port(), false)));
        ON_CALL(*engine, GetNetwork("bad")).WillByDefault(Return(CL::NetworkPath("Desk", "bad", "not.an.ip", 9000, false)));
        ON_CALL(*engine, GetNetwork("noport"))
            .WillByDefault(Return(CL::NetworkPath("Desk", "noport", "127.0.0.1", 0, false)));
        return engine;
    }

    // Destroys the callback (which waits for its tasks), then proves with a sentinel that every
    // datagram sent has arrived. Returns the notifications counted.
    int Finish()
    {
        callback_.reset();
        EXPECT_TRUE(receiver_.Sentinel());
        return sent_;
    }

    CueReceiver receiver_;
    // Before the callback, so they outlive the callback's tasks.
    std::atomic<int> sent_{0};
    std::atomic<bool> playing_{true};
    std::unique_ptr<BrixPlayerOscCallback> callback_;
};

TEST_F(Callback, WithoutAnEngineACueGoesAtOnceToTheDefaultPortTrimmed)
{
    callback_->ExecuteEvent(Cue("  /cue/5/go 1 \"a b\"  "), 0);
    ASSERT_TRUE(receiver_.WaitForCount(1));
    EXPECT_EQ(receiver_.All()[0].datagram, BuildOscDatagram("/cue/5/go 1 \"a b\""));
    EXPECT_TRUE(osc_test::WaitUntil([&] { return sent_ == 1; }));
}

TEST_F(Callback, ACueGoesToItsNetworkWhileTheEnginePlays)
{
    callback_->SetInterface(PlayingEngine());
    callback_->ExecuteEvent(Cue("/cue/5/go"), 0);
    ASSERT_TRUE(receiver_.WaitForCount(1));
    EXPECT_EQ(receiver_.All()[0].datagram, BuildOscDatagram("/cue/5/go"));
    EXPECT_EQ(receiver_.All()[0].datagram, osc_test::RunOscsend({"-", "/cue/5/go"}));
}

TEST_F(Callback, CuesThatCannotGoAreNeitherSentNorReported)
{
    auto engine = PlayingEngine();
    callback_->SetInterface(engine);
    callback_->ExecuteEvent(Cue(""), 0);
    callback_->ExecuteEvent(Cue(" \t "), 0);
    callback_->ExecuteEvent(Cue("/cue/1", "bad"), 0);
    callback_->ExecuteEvent(Cue("/cue/2", "noport"), 0);
    callback_->ExecuteEvent(Cue("/cue/3", "unknown"), 0);
    EXPECT_EQ(Finish(), 0);
    EXPECT_TRUE(receiver_.Cues().empty());
}

TEST_F(Callback, StopCancelsAWaitingCueAtOnce)
{
    auto engine = PlayingEngine();
    callback_->SetInterface(engine);
    callback_->ExecuteEvent(Cue("/late"), 20000);
    playing_ = false;
    notify::SendEngineEvent(notify::EngineEvent::PlaybackStopped);
    QElapsedTimer closing;
    closing.start();
    EXPECT_EQ(Finish(), 0);
    EXPECT_LT(closing.elapsed(), 10000) << "the cancelled cue held the pool";
    EXPECT_TRUE(receiver_.Cues().empty());
}

TEST_F(Callback, ACueHandedOverAsPlaybackStopsStillGoes)
{
    // The engine hands a cue over once the MIDI of its tick was sent, also from the buffer at which a
    // caesura or the song's end stops playback: by then the engine reports paused or stopped.
    struct Case {
        const char* name;
        notify::EngineEvent report;
    };
    const Case cases[] = {{"at a caesura", notify::EngineEvent::PlaybackPaused},
                          {"at the song's end", notify::EngineEvent::PlaybackStopped}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewCallback();
        const std::size_t before = receiver_.Cues().size();
        auto engine = PlayingEngine();
        callback_->SetInterface(engine);
        playing_ = false;
        callback_->ExecuteEvent(Cue("/cue/7/go"), 0);
        notify::SendEngineEvent(c.report);
        callback_->ExecuteEvent(Cue("/cue/8/go"), 0);
        EXPECT_EQ(Finish(), 2);
        const auto cues = receiver_.Cues();
        ASSERT_EQ(cues.size(), before + 2);
        EXPECT_EQ(cues[before].datagram, BuildOscDatagram("/cue/7/go"));
        EXPECT_EQ(cues[before + 1].datagram, BuildOscDatagram("/cue/8/go"));
    }
}

TEST_F(Callback, ClosingAndReleasingTheEngineCancelWaitingCues)
{
    callback_->ExecuteEvent(Cue("/late"), 60000);
    QElapsedTimer closing;
    closing.start();
    EXPECT_EQ(Finish(), 0);
    EXPECT_LT(closing.elapsed(), 30000);

    NewCallback();
    auto engine = PlayingEngine();
    callback_->SetInterface(engine);
    callback_->ExecuteEvent(Cue("/late"), 60000);
    callback_->ReleaseInterface();
    // The engine is let go here, not on a pool thread.
    EXPECT_EQ(engine.use_count(), 1);
    closing.restart();
    EXPECT_EQ(Finish(), 0);
    EXPECT_LT(closing.elapsed(), 30000);
    EXPECT_TRUE(receiver_.Cues().empty());
}

TEST_F(Callback, CuesReachTheDeskInTheOrderTheyWereHandedOver)
{
    // As the engine hands over the cues of one buffer, or of buffers sent back to back.
    constexpr int kCues = 64;
    callback_->SetInterface(PlayingEngine());
    for (int i = 0; i < kCues; ++i) {
        callback_->ExecuteEvent(Cue("/cue/" + std::to_string(i) + "/go"), 0);
    }
    EXPECT_EQ(Finish(), kCues);
    const auto cues = receiver_.Cues();
    ASSERT_EQ(cues.size(), static_cast<std::size_t>(kCues));
    for (int i = 0; i < kCues; ++i) {
        EXPECT_EQ(cues[i].datagram, BuildOscDatagram(QString::fromStdString("/cue/" + std::to_string(i) + "/go"))) << i;
    }
}

TEST_F(Callback, ADelayedCueLeavesAfterItsDelayWithoutHoldingBackCuesDueBefore)
{
    const qint64 submittedAt = receiver_.NowMs();
    callback_->ExecuteEvent(Cue("/later"), 300);
    callback_->ExecuteEvent(Cue("/now"), 0);
    ASSERT_TRUE(receiver_.WaitForCount(2));
    EXPECT_EQ(receiver_.All()[0].datagram, BuildOscDatagram("/now"));
    EXPECT_EQ(receiver_.All()[1].datagram, BuildOscDatagram("/later"));
    EXPECT_GE(receiver_.All()[1].atMs - submittedAt, 300);
}

TEST_F(Callback, TheSenderHasItsThreadAndItsSocketReadyBeforeTheFirstCue)
{
    // Read from the process's own records: its open sockets, and its threads by name.
    const auto sockets = [] {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            n += std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:") ? 1 : 0;
        }
        return n;
    };
    const auto senderThreads = [] {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(entry.path() / "comm"), name);
            n += name == "osc_cue_sender" ? 1 : 0;
        }
        return n;
    };
    callback_.reset();
    // The destroyed sender's thread has finished; the system may list it for a moment longer.
    ASSERT_TRUE(osc_test::WaitUntil([&] { return senderThreads() == 0; }));
    const std::size_t before = sockets();
    NewCallback();
    EXPECT_TRUE(osc_test::WaitUntil([&] { return sockets() == before + 1; })) << "the socket is open before any cue";
    EXPECT_TRUE(osc_test::WaitUntil([&] { return senderThreads() == 1; })) << "one sender thread waits for the cues";
}

TEST_F(Callback, QueuedCuesReachTheGuiThroughTheSignal)
{
    QObject gui;
    std::vector<std::pair<std::string, uint32_t>> queued;
    QObject::connect(callback_.get(), &BrixPlayerOscCallback::enqueueOscCommand, &gui,
                     [&](const CL::Osc& osc, uint32_t delay) { queued.emplace_back(osc.osc_properties().Message(), delay); });
    std::thread engineThread([&] { callback_->EnqueueEvent(Cue("/cue/9/go"), 125); });
    engineThread.join();
    ASSERT_TRUE(osc_test::WaitUntil([&] { return !queued.empty(); }));
    EXPECT_EQ(queued.front(), std::make_pair(std::string("/cue/9/go"), uint32_t{125}));
    EXPECT_TRUE(receiver_.Cues().empty());
}

TEST_F(Callback, TheEngineCanBeReplacedWhileEngineThreadsSendCues)
{
    std::atomic<bool> done{false};
    std::thread engineThread([&] {
        // Cues that resolve their network and queue, but send nothing: every cue handed over goes, and
        // thousands would overrun the receiver.
        for (int i = 0; i < 5000 && !done; ++i) {
            callback_->ExecuteEvent(Cue(" "), 0);
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto engine = PlayingEngine();
        callback_->SetInterface(engine);
        callback_->ReleaseInterface();
        EXPECT_EQ(engine.use_count(), 1);
    }
    done = true;
    engineThread.join();
    Finish();
}

}  // namespace
}  // namespace brix_player_osc_callback_test
