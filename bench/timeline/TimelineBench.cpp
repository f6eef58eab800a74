// Cost of the song timeline on a generated song of 300 bars with 200 change-log events: a full
// Rebuild of its items (and the bar row's), and one playhead update. Prints medians; asserts nothing.

#include "GeneratedSong.h"
#include "QmlModules.h"
#include "TimelineHost.h"
#include "bars_beats_view_controller.h"
#include "timeline_controller.h"

#include <brix_core/ChangeLog.h>
#include <brix_core/Timeline.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickStyle>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace bench_song;

// Sorts a copy and takes the upper middle value: index 12 of the 25 rebuild times, index 1000 of
// the 2000 playhead times.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void RunDeferredDeletes()
{
    // Deletes the objects whose deletion was posted, then runs the events left pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen by default, so the benchmark needs no display. A platform already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    brix::qt::RegisterQmlModules();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);

    // Declared before the host, so the song outlives the engine that refers to it.
    Song song = Generate();
    bench_timeline::TimelineHost host(ServingEngine(song), "timeline_bench",
                                      "Item { width: 1366; height: 240; property alias timelineControl: panel.timelineControl\n"
                                      "  TimeLineEditPanel { id: panel; width: parent.width } }\n");
    // The host has already printed the document's errors.
    if (!host.Ok())
        return 1;
    brix::qt::TimelineController& controller = *host.timeline;
    controller.LoadSong("1");
    // Items retired by the load are deleted before the first timed Rebuild.
    RunDeferredDeletes();

    std::vector<double> rebuilds;
    for (int run = 0; run < 25; ++run) {
        QElapsedTimer timer;
        timer.start();
        controller.Rebuild();
        // Nanoseconds to milliseconds: 3,250,000 ns is 3.25 ms.
        rebuilds.push_back(timer.nsecsElapsed() / 1e6);
        RunDeferredDeletes();  // the retired items go outside the timed part, as the event loop does it
    }
    std::vector<double> playheads;
    for (int run = 0; run < 2000; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Cycles through 400 positions from 0 to 3990 ticks in steps of 10, five times over. Each
        // time is kept in microseconds.
        controller.SetPlayheadPosition(static_cast<std::uint32_t>(run % 400) * 10);
        playheads.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::printf("full Rebuild: median %.2f ms over %zu runs (%zu lines in the bar row)\n", Median(rebuilds),
                rebuilds.size(), controller.GetBarsBeatsView().GetGrid()->GetLineCount());
    std::printf("playhead update: median %.2f us over %zu runs\n", Median(playheads), playheads.size());
    // The items are cleared and deleted while the controller, the QML engine and the application
    // still exist.
    controller.ClearItems();
    RunDeferredDeletes();
    return 0;
}
