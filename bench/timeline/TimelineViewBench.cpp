// The song timeline in a window on a generated 600-bar song as dense as a long song's MIDI file makes
// it (120 ticks a quarter): the time from a step of the wheel to the frame that shows it, for a zoom
// step (Ctrl with the wheel) and a scroll step (the wheel), and for three scroll steps at once. Each
// step goes the way the main window's does: a wheel event to the window, the timeline's wheel handler,
// the view's move, the bar row's lines around the view, the frame. It is timed from the wheel event to
// the end of the first frame whose scene was synchronized after it, with its parts (the rest is the
// render loop's wait for its next frame); a step should be shown within a frame (16 ms). Needs a
// display: xvfb-run -a -s "-screen 0 1600x1000x24" timeline_view_bench. Without arguments it runs
// itself twice, under the software scene graph (QT_QUICK_BACKEND=software) and under OpenGL; with
// "software" or "opengl" it measures under that one. Prints medians, largest times and the steps
// within a frame; asserts nothing.

#include "GeneratedSong.h"
#include "QmlModules.h"
#include "TimelineHost.h"
#include "timeline_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace bench_song;

// A long song as a show's MIDI file brings it: 600 bars at 120 ticks a quarter, so that the timeline
// draws a bar in 19.2 pixels at scale 1 and holds some 260 bar and beat lines in view.
constexpr std::uint32_t kSongBars = 600;
constexpr std::uint32_t kQuarter = 120;
constexpr int kSteps = 20;
// A frame at 60 Hz: a step should be shown within it.
constexpr double kFrameMs = 16.0;

// Runs this program again for one renderer, its output passed through.
int RunFor(const char* program, const char* renderer)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
    child.setProcessEnvironment(environment);
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(renderer)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        return 1;
    return child.exitCode();
}

// One step's times in ms: from the wheel event to the end of the frame that shows it, and its parts:
// handling the event, synchronizing the scene, rendering and presenting the frame.
struct Step {
    double total;
    double handling;
    double sync;
    double render;
};

// Times an action to the end of the first frame whose scene was synchronized after it.
class FrameTimer {
public:
    explicit FrameTimer(QQuickWindow& window) : window_(window)
    {
        clock_.start();
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [this] {
                if (armed_)
                    syncStart_ = clock_.nsecsElapsed();
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &window,
            [this] {
                if (armed_) {
                    syncEnd_ = clock_.nsecsElapsed();
                    synced_ = true;
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this] {
                lastFrame_ = clock_.nsecsElapsed();
                if (synced_.exchange(false)) {
                    shown_ = lastFrame_.load();
                    armed_ = false;
                }
            },
            Qt::DirectConnection);
    }

    // Lets the window draw until no frame came for 150 ms.
    void Settle()
    {
        const qint64 start = clock_.nsecsElapsed();
        while (clock_.nsecsElapsed() - std::max<qint64>(lastFrame_, start) < 150'000'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    Step Time(const std::function<void()>& act)
    {
        Settle();
        shown_ = -1;
        synced_ = false;
        armed_ = true;
        const qint64 start = clock_.nsecsElapsed();
        act();
        const qint64 handled = clock_.nsecsElapsed();
        window_.update();
        while (shown_ < 0 && clock_.nsecsElapsed() - start < 10'000'000'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return {(shown_ - start) / 1e6, (handled - start) / 1e6, (syncEnd_ - syncStart_) / 1e6,
                (shown_ - syncEnd_) / 1e6};
    }

private:
    QQuickWindow& window_;
    QElapsedTimer clock_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> synced_{false};
    std::atomic<qint64> syncStart_{0};
    std::atomic<qint64> syncEnd_{0};
    std::atomic<qint64> shown_{-1};
    std::atomic<qint64> lastFrame_{0};
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Print(const char* what, const std::vector<Step>& steps)
{
    const auto median = [&steps](double Step::*part) {
        std::vector<double> values;
        for (const Step& step : steps)
            values.push_back(step.*part);
        return Median(values);
    };
    double largest = 0;
    std::size_t inFrame = 0;
    for (const Step& step : steps) {
        largest = std::max(largest, step.total);
        inFrame += step.total <= kFrameMs ? 1 : 0;
    }
    std::printf("  %-22s median %6.1f ms (handling %5.1f, sync %5.1f, render %5.1f), largest %6.1f ms, "
                "%zu of %zu steps within a frame (%.0f ms)\n",
                what, median(&Step::total), median(&Step::handling), median(&Step::sync), median(&Step::render),
                largest, inFrame, steps.size(), kFrameMs);
}

void Wheel(QQuickWindow& window, QPointF at, int notches, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
}

int Measure()
{
    Song song = Generate(kSongBars, kQuarter);
    bench_timeline::TimelineHost host(ServingEngine(song), "timeline_view_bench",
                                      "Window { width: 1366; height: 240; visible: true; color: \"#1e1e1e\"\n"
                                      "  property alias timelineControl: panel.timelineControl\n"
                                      "  TimeLineEditPanel { id: panel; width: parent.width } }\n");
    auto* window = qobject_cast<QQuickWindow*>(host.root.get());
    if (!host.Ok() || window == nullptr)
        return 1;
    QQuickItem* timeline = host.TimelineItem();
    brix::qt::TimelineController& controller = *host.timeline;
    controller.LoadSong("1");
    const bool software = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    std::printf("renderer: %s\n", software ? "software scene graph" : "OpenGL");

    FrameTimer frames(*window);
    const QPointF over(700, 120);
    // Zoom steps out from 1.0 and back in (through the scale where beat lines fade), each to its frame.
    std::vector<Step> zooms;
    for (int step = 0; step < kSteps; ++step)
        zooms.push_back(frames.Time([&] { Wheel(*window, over, step < kSteps / 2 ? -1 : 1, Qt::ControlModifier); }));
    // Scroll steps to the right from the song's start and from its middle, one and three notches at a time.
    std::vector<Step> scrolls;
    std::vector<Step> threeScrolls;
    for (const int at : {0, static_cast<int>(song.length / 2 / brix::qt::TimelineController::kTicksPerPixel)}) {
        QMetaObject::invokeMethod(timeline, "setViewStart", Q_ARG(int, at));
        for (int step = 0; step < kSteps / 2; ++step)
            scrolls.push_back(frames.Time([&] { Wheel(*window, over, 1, Qt::NoModifier); }));
        for (int step = 0; step < kSteps / 4; ++step) {
            threeScrolls.push_back(frames.Time([&] {
                for (int notch = 0; notch < 3; ++notch)
                    Wheel(*window, over, 1, Qt::NoModifier);
            }));
        }
    }
    Print("zoom step:", zooms);
    Print("scroll step:", scrolls);
    Print("three scroll steps:", threeScrolls);
    controller.ClearItems();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        QCoreApplication app(argc, argv);
        const int software = RunFor(argv[0], "software");
        const int opengl = RunFor(argv[0], "opengl");
        return software != 0 ? software : opengl;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (std::strcmp(argv[1], "software") == 0)
        qputenv("QT_QUICK_BACKEND", "software");
    else
        qputenv("QSG_RHI_BACKEND", "opengl");
    brix::qt::RegisterQmlModules();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    return Measure();
}
