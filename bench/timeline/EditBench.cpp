// Cost of an edit request in edit mode, from the request to the updated timeline and lists: adding a
// cut (event list and timeline), adding a marker (marker list and timeline) and undoing each, through
// the edit controller. On the demo show with the real engine (a copy in a temporary folder, MIDI to a
// virtual device) and on the generated 300-bar song over the fake engine with a real change-log
// editor. Prints medians; asserts nothing.

#include "EditFixture.h"
#include "EditModel.h"
#include "GeneratedSong.h"
#include "QmlModules.h"
#include "TimelineHost.h"
#include "edit_controller.h"
#include "timeline_controller.h"

#include <brix_tarnwick2/Tarnwick2Interface.h>
#include <winmm_virtual/VirtualMidi.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Returns the upper middle value when the count is even: sorted 1, 2, 3, 4 give values[2], which
// is 3. The vector is taken by value, so the caller's order stays. It needs at least one value,
// and each kind timed here gets 25.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Frees the objects queued with deleteLater first, then handles the other posted events, so items
// that an edit retires are destroyed outside the timed part.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Times each edit request over the edit panel of one song.
int Measure(const char* title, const std::shared_ptr<Interface>& engine, std::uint32_t cutStart, std::uint32_t cutEnd)
{
    // Each error signal from the edit controller adds one, so a single failed edit makes Measure
    // return 1 even though its timings are still printed.
    int failures = 0;
    {
        // The QML root puts the edit panel under the alias "editPanelControl", which is read below
        // to give the edit controller its view.
        bench_timeline::TimelineHost host(engine, "edit_bench",
                                          "Item { width: 1366; height: 760\n"
                                          "  property alias timelineControl: timelinePanel.timelineControl\n"
                                          "  property alias editPanelControl: editPanel\n"
                                          "  TimeLineEditPanel { id: timelinePanel; width: parent.width }\n"
                                          "  EditPanel { id: editPanel; y: 220; width: parent.width; height: 540 } }\n");
        // If the host could not be set up, returns 1 without timing anything.
        if (!host.Ok())
            return 1;
        brix::qt::TimelineController& timeline = *host.timeline;
        const std::shared_ptr<brix::qt::EditModel>& editModel = host.editModel;
        brix::qt::EditController controller(&host.qml, host.root->property("editPanelControl").value<QQuickItem*>(),
                                            host.showManager, editModel, timeline, true);
        QObject::connect(&controller, &brix::qt::QmlController::error,
                         [&failures](const std::string& message, const std::string&) {
                             std::fprintf(stderr, "edit failed: %s\n", message.c_str());
                             ++failures;
                         });
        const std::string song = engine->GetCurrentSongNumber();
        // The timeline and the edit controller both get the current song before timing starts, and
        // the set-up's deferred deletions run, so neither falls into the first timed request.
        timeline.LoadSong(song);
        controller.OnSongChanged(song);
        RunDeferredDeletes();

        std::map<std::string, std::vector<double>> times;
        // Only the synchronous call is timed. Work that the request posts to the event loop is not
        // counted, and the deletions after it run once the timer has been read.
        const auto time = [&](const char* what, const std::function<void()>& request) {
            QElapsedTimer timer;
            timer.start();
            request();
            times[what].push_back(timer.nsecsElapsed() / 1e6);
            RunDeferredDeletes();  // retired items go outside the timed part, as the event loop does it
        };
        // Every run adds an event and then undoes it, so the song returns to its starting state
        // and all 25 runs time the same edit. Each of the four kinds ends with 25 values.
        for (int run = 0; run < 25; ++run) {
            time("add a cut", [&] { controller.onBrixMakeEvent(CL::Cut(cutStart, cutEnd, "", 0)); });
            time("undo the cut", [&] { controller.UndoRequested(); });
            time("add a marker", [&] { controller.onBrixMakeEvent(CL::Marker(cutStart, "Bench", "")); });
            time("undo the marker", [&] { controller.UndoRequested(); });
        }
        std::printf("%s: %zu events, %zu markers, %zu timeline regions\n", title,
                    editModel->GetEventRows().size(), editModel->GetMarkerRows().size(), timeline.GetRegions().size());
        // The map's keys come out in alphabetical order: add a cut, add a marker, undo the cut,
        // undo the marker.
        for (const auto& [what, values] : times)
            std::printf("  %-16s median %.2f ms over %zu runs\n", what.c_str(), Median(values), values.size());
        timeline.ClearItems();
        RunDeferredDeletes();
    }
    return failures == 0 ? 0 : 1;
}

int DemoShow()
{
    // The process id in the folder name keeps runs that happen at the same time from sharing one
    // copy. The folder is removed at the end.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("brix_edit_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "data");
    std::filesystem::copy(BRIX_DEMO_SHOW_DIR, root / "demo", std::filesystem::copy_options::recursive);
    int result = 0;
    {
        // The device is declared before the engine, so the engine (shut down first) is destroyed
        // before the device when the block ends.
        winmm_virtual::VirtualMidiOutput device(u"edit bench output");
        auto engine = std::make_shared<brix::Tarnwick2Interface>((root / "demo").string(), (root / "data").string(),
                                                                 nullptr);
        // Bar starts are the ticks of the beats numbered 1. The cut spans the second bar, from
        // bars[1] to bars[2]. With fewer than three bar starts, the function returns 1 without
        // measuring.
        const auto barsBeats = engine->GetBarsBeats(engine->GetCurrentSongNumber());
        std::vector<std::uint32_t> bars;
        for (const TL::BarsBeats& beat : barsBeats)
            if (beat.beat == 1)
                bars.push_back(beat.tick);
        result = bars.size() < 3 ? 1 : Measure("demo show, first song", engine, bars[1], bars[2]);
        engine->Shutdown();
    }
    std::filesystem::remove_all(root);
    return result;
}

int GeneratedSong()
{
    using namespace bench_song;
    Song song = Generate();
    brix_midi::ShowData show;
    auto data = std::make_shared<brix_midi::SongData>();
    data->SetSongNumber("1");
    TL::Timeline timeline = song.timeline;
    for (const TL::BarsBeats& beat : song.barsBeats)
        timeline.Add(beat);
    // The last tick index is one before kBars times kBar, which is the last tick of the last bar.
    timeline.SetLastTickIndex(kBars * kBar - 1);
    data->SetTimeline(std::move(timeline));
    show.AddSong(data);
    CL::ChangeLog log;
    log.AddSongLog(song.log);
    CL::Editor editor(show, log);
    musical_test::EditorBackedSong served{&editor, &song.timeline, &song.barsBeats, kBars * kBar, "1", song.log,
                                          0, {{"1", 0}}, {{"1", "Generated"}}};
    auto engine = std::make_shared<::testing::NiceMock<musical_test::FakeInterface>>();
    musical_test::ServeEditorBackedSong(*engine, served);
    // Ticks start at 0, so the cut from 151 to 152 times kBar covers the 152nd bar, near the
    // middle of the song.
    return Measure("generated 300-bar song", engine, 151 * kBar, 152 * kBar);
}

}  // namespace

int main(int argc, char** argv)
{
    // Renders offscreen unless the caller set a platform, so the bench runs without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    brix::qt::RegisterQmlModules();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    // The generated song is measured even if the demo show failed. The program exits with 1 if
    // either one failed.
    const int demo = DemoShow();
    const int generated = GeneratedSong();
    return demo != 0 || generated != 0 ? 1 : 0;
}
