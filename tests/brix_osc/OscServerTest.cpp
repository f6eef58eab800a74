/*
 * Runs the real OscServer on a local UDP port with the program's BrixOscCallbacks over a fake
 * engine, and checks what oscsend and raw datagrams do to the engine mocks and to the callbacks'
 * Qt signals. The fixture builds engine, callbacks and server and counts the Notification signal;
 * its Oscsend helper waits for that count to rise, so each message is handled before the next is
 * sent. Other tests send raw bytes to check ordering, error lines on stderr, a refused port, and
 * that a flood of mixed datagrams leaves the server answering without lasting memory growth.
 */
#include "BrixOscCallbacks.h"
#include "OscDatagram.h"
#include "OscMessage.h"
#include "OscServer.h"

#include "FakeEngine.h"
#include "QtWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QUdpSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace osc_server_test {
namespace {

using namespace ::testing;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using brix::BrixOscCallbacks;
using brix::osc::OscServer;
using osc_test::FakeEngine;
using osc_test::WaitUntil;

// A server on a free port handing its commands to the program's handler of the show "Demo" over a
// fake engine whose current song is "1". Every datagram that decodes raises the handler's
// Notification, so a test waits for that count.
class Server : public ::testing::Test {
protected:
    // NiceMock lets the callbacks make engine calls a test sets no expectation for; the engine is
    // shared between the test and the callbacks.
    Server() : engine_(std::make_shared<NiceMock<FakeEngine>>()), port_(osc_test::FreeUdpPort())
    {
        // The first test relies on this: commands for song 1 reach the engine and those for song 2
        // do not.
        ON_CALL(*engine_, GetCurrentSongNumber()).WillByDefault(Return("1"));
        auto callbacks = std::make_unique<BrixOscCallbacks>(engine_, "Demo");
        // The raw pointer is taken before the unique_ptr is moved into the server, as the
        // moved-from pointer is empty afterwards.
        callbacks_ = callbacks.get();
        server_ = std::make_unique<OscServer>(port_, std::move(callbacks));
        notifications_ = std::make_unique<QSignalSpy>(callbacks_, &BrixOscCallbacks::Notification);
    }

    // oscsend to the server; waits until the server has taken the message.
    void Oscsend(const QStringList& message)
    {
        // Counted before sending, so a notice raised earlier is not mistaken for this message's.
        const qsizetype before = notifications_->count();
        osc_test::RunOscsend(QStringList{"127.0.0.1", QString::number(port_)} + message);
        ASSERT_TRUE(WaitUntil([&] { return notifications_->count() > before; })) << message.join(' ').toStdString();
    }

    // Nothing waits here, so a test must wait on the notifications or a spy itself.
    void SendRaw(const QByteArray& datagram) { sender_.writeDatagram(datagram, QHostAddress::LocalHost, port_); }

    std::shared_ptr<NiceMock<FakeEngine>> engine_;
    unsigned short port_;
    BrixOscCallbacks* callbacks_ = nullptr;
    std::unique_ptr<OscServer> server_;
    // Declared after server_, so it is destroyed before server_ and the callbacks it watches.
    std::unique_ptr<QSignalSpy> notifications_;
    QUdpSocket sender_;
};

TEST_F(Server, OscsendDrivesPlayStopPauseAndSongStepsIntoTheEngine)
{
    {
        // With these expectations set, an extra Stop or other expected call is an error even on a
        // NiceMock, which is how the last two messages are shown to reach no engine call.
        InSequence order;
        EXPECT_CALL(*engine_, Stop());
        EXPECT_CALL(*engine_, Play());
        EXPECT_CALL(*engine_, Pause(false));
        EXPECT_CALL(*engine_, NextSong());
        EXPECT_CALL(*engine_, Stop());
        EXPECT_CALL(*engine_, SetVolume(DoubleNear(std::pow(10.0, -6.0 / 20.0), 1e-6)));
    }
    QSignalSpy queued(callbacks_, &BrixOscCallbacks::RequestPlayQueudOscEvents);
    // The show part is lower case while the handler's show is "Demo", and play is expected to
    // reach the engine as Stop then Play.
    Oscsend({"/brix/show/demo/play"});
    Oscsend({"/brix/pause"});
    Oscsend({"/brix/song/1/nextsong"});
    Oscsend({"/brix/stop"});
    Oscsend({"/brix/volume", "f", "-6"});
    // For another show and another song: the notice only.
    Oscsend({"/brix/show/other/stop"});
    Oscsend({"/brix/song/2/stop"});
    // RequestPlayQueudOscEvents is expected once over all seven messages.
    EXPECT_EQ(queued.count(), 1);
}

TEST_F(Server, OscsendDrivesFadesStepsAndJumpsThroughTheSignals)
{
    QSignalSpy fade(callbacks_, &BrixOscCallbacks::FadeRequested);
    QSignalSpy fadeTo(callbacks_, &BrixOscCallbacks::FadeToRequested);
    QSignalSpy nextBar(callbacks_, &BrixOscCallbacks::NextBarRequested);
    QSignalSpy jump(callbacks_, &BrixOscCallbacks::PlayheadJumpRequested);
    // An int fade time of 30 is expected as 10000 on FadeRequested, and the fadeto time of 2 as
    // 2000, with the level at whole decibels as in the dispatch tests.
    Oscsend({"/brix/fadeout", "i", "30"});
    Oscsend({"/brix/fadeto", "ff", "-6.7", "2"});
    Oscsend({"/brix/nextbar"});
    Oscsend({"/brix/playheadback", "i", "960"});
    Oscsend({"/brix/playheadfwd", "f", "2.0"});
    ASSERT_EQ(fade.count(), 1);
    EXPECT_EQ(fade[0][0].toFloat(), 10000.0f);
    ASSERT_EQ(fadeTo.count(), 1);
    EXPECT_EQ(fadeTo[0][0].toFloat(), 2000.0f);
    EXPECT_NEAR(fadeTo[0][1].toFloat(), std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_EQ(nextBar.count(), 1);
    ASSERT_EQ(jump.count(), 2);
    // playheadback arrives as a negative jump, and the float forward step is scaled by 960: 2.0
    // gives 1920.
    EXPECT_EQ(jump[0][0].toInt(), -960);
    EXPECT_EQ(jump[1][0].toInt(), 1920);
}

TEST_F(Server, DatagramsArrivingTogetherAreHandledInOrder)
{
    {
        InSequence order;
        EXPECT_CALL(*engine_, NextSong());
        EXPECT_CALL(*engine_, PrevSong());
        EXPECT_CALL(*engine_, NextSong());
    }
    // Sent back to back with no wait, so all three may be queued in the socket together;
    // InSequence checks they reach the engine in send order.
    SendRaw(brix::osc::BuildOscDatagram("/brix/nextsong"));
    SendRaw(brix::osc::BuildOscDatagram("/brix/prevsong"));
    SendRaw(brix::osc::BuildOscDatagram("/brix/nextsong"));
    ASSERT_TRUE(WaitUntil([&] { return notifications_->count() == 3; }));
}

TEST_F(Server, UndecodableDatagramsCostOneErrorLineEach)
{
    CaptureStderr();
    // An empty datagram and a bundle header each print one line and raise no notification; the
    // valid message sent after them makes the wait cover the two before it, given in-order
    // handling.
    SendRaw(QByteArray());
    SendRaw(QByteArray("#bundle\0", 8));
    SendRaw(brix::osc::BuildOscDatagram("/brix/nextsong"));
    ASSERT_TRUE(WaitUntil([&] { return notifications_->count() == 1; }));
    EXPECT_EQ(GetCapturedStderr(),
              "OSC string is larger than buffer during read of null terminator.\n"
              "OSC Bundle detected. OSC Bundles unsupported at this time.\n");
}

TEST_F(Server, APortThatIsTakenIsRefusedWithTheSocketsReason)
{
    QUdpSocket holder;
    // Port 0 makes the system choose a free port, which the holder keeps bound for the whole test.
    ASSERT_TRUE(holder.bind(QHostAddress::Any, 0));
    const unsigned short taken = holder.localPort();
    try {
        OscServer second(taken, std::make_unique<brix::osc::OscProcInterface>());
        FAIL() << "bound a port in use";
    } catch (const std::runtime_error& error) {
        const std::string prefix = "Unable to bind to OSC server port " + std::to_string(taken) + ": ";
        const std::string text = error.what();
        EXPECT_TRUE(text.starts_with(prefix)) << text;
        // The message must go on past the prefix with the socket's own reason.
        EXPECT_GT(text.size(), prefix.size()) << "the socket's reason is missing";
    }
}

// Reads the resident set size in kilobytes from /proc/self/status, e.g. "VmRSS:   12345 kB" gives
// 12345; 0 when the file or the line is missing.
long ResidentKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // mid(6) drops "VmRSS:", and after trimming the first space-separated token is the
            // number.
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return 0;
}

// 100,000 datagrams, valid and malformed mixed, from another thread as fast as it can send; the
// server takes what the socket keeps and answers afterwards.
TEST_F(Server, AFloodOfValidAndMalformedDatagramsLeavesTheServerAnswering)
{
    using namespace brix::osc;
    // Handled, other-show, failing and non-brix messages, so the flood passes decoding and reaches
    // each kind of outcome.
    const std::string valid[] = {
        BuildOscDatagram("/brix/nextbar").toStdString(),
        BuildOscDatagram("/brix/fadeout 2").toStdString(),
        BuildOscDatagram("/brix/show/other/play").toStdString(),
        BuildOscDatagram("/brix/event/E1/stop").toStdString(),
        BuildOscDatagram("/somewhere/else 1 2 3").toStdString(),
    };
    // Each matches a malformed case of the wire-format tests: no NUL, a bundle, a missing float, a
    // blob, and a non-zero pad byte.
    const std::string malformed[] = {
        std::string("/brix/nextbar"),
        std::string("#bundle\0\0\0\0\0\0\0\0\0\0\0\0\0", 20),
        EncodeOscString("/brix/volume") + EncodeOscString(",f"),
        EncodeOscString("/a") + EncodeOscString(",b") + EncodeOscInt32(4) + "abcd",
        std::string("/a\0x", 4),
    };
    CaptureStderr();
    const long residentBefore = ResidentKilobytes();
    QElapsedTimer elapsed;
    elapsed.start();
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        QUdpSocket socket;
        // A fixed seed makes the mix the same on every run; even iterations send a valid datagram,
        // odd ones a malformed one.
        std::mt19937 random(29);
        for (int i = 0; i < 100000; ++i) {
            const std::string& datagram = (i % 2 == 0) ? valid[random() % 5] : malformed[random() % 5];
            socket.writeDatagram(datagram.data(), static_cast<qint64>(datagram.size()), QHostAddress::LocalHost, port_);
        }
        sent = true;
    });
    // Waits up to 120000 ms for the sender; join comes before the assertion so a failed wait
    // cannot leave the thread joinable, which would terminate the program when it is destroyed.
    const bool finished = WaitUntil([&] { return sent.load(); }, 120000);
    sender.join();
    ASSERT_TRUE(finished);
    // Whatever the socket kept is taken before the question.
    QCoreApplication::processEvents();
    // A fresh command after the flood must still be answered, seen through its own signal.
    QSignalSpy answered(callbacks_, &BrixOscCallbacks::PrevMarkerRequested);
    SendRaw(BuildOscDatagram("/brix/prevmarker"));
    EXPECT_TRUE(WaitUntil([&] { return answered.count() == 1; }));
    const std::string errors = GetCapturedStderr();
    EXPECT_LT(elapsed.elapsed(), 120000);
    // The closing prevmarker raises one notification itself, so more than one means at least one
    // flood datagram was handled.
    EXPECT_GT(notifications_->count(), 1) << "no valid datagram of the flood was handled";
    EXPECT_NE(errors.find("OSC Bundle detected."), std::string::npos);
#if !defined(__SANITIZE_ADDRESS__)
    // Flat: nothing of a datagram is kept once it is handled (AddressSanitizer's quarantine keeps
    // freed memory, so this is measured without it).
    EXPECT_LT(ResidentKilobytes() - residentBefore, 32 * 1024);
#else
    (void)residentBefore;
#endif
}

}  // namespace
}  // namespace osc_server_test
