// The main window's work at a song change, on the real window over the real engine (a copy of the demo
// show, MIDI to a virtual device, the product's mixer controller MixerControllerTW made through the
// player factory, the mixer shown in its tab of the edit panel), for two song changes:
//  - the attacca: song "1" (Overture) is played from two beats before its end into song "2" (Harbour
//    Lights), which the engine loads on its own while it plays on, as in a performance; and
//  - a long song: from song "2", the engine loads song "3", a 600-bar song of 120 ticks a quarter that
//    this program adds to the copy of the demo show (MIDI file with nine tracks, tempo, meter and key
//    changes every 25 bars, and the change log of bench_song::Generate, 400 events, in the show's
//    change-log file).
// The engine reports the load with its song-loaded event, which reaches the main window's controller
// as a queued call on the GUI thread. That delivery is timed where the application hands events to
// the controller (notify), so the start is the moment the main window starts handling the event:
//  (a) handling: the whole delivery of the song-loaded event to the main window's controller;
//  (b) mixer model: from the start of that delivery to the moment the mixer view's "mixerModel"
//      changes to the new song's model: its notify signal reaches our connection, which Qt calls
//      after the view's own bindings on the property, so the view has made the new rows by then;
//  (c) first frame: from the start of that delivery to the swap of the first frame the window
//      synchronized after the model was set (QQuickWindow::frameSwapped);
//  (d) song's work done: from the start of that delivery to the end of the delivery (of any event)
//      in which the window took the new song's end tick ("endTick"), the last thing besides the mixer
//      that the main window does for a song before its timeline and lists: the same delivery when the
//      main window does all its work at once, a later one when it waits for the mixer's frame;
//  (e) the GUI thread's time in those deliveries: (a), plus the later one's when there is one.
// Each change is made once unmeasured first, then REPEATS times (default 20); medians and largest
// values are printed, nothing is asserted. The window is drawn with the Qt Quick renderer the program
// would choose (its line is printed). Needs a display:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" taskset -c 2-7 build/bench/song_change_bench [REPEATS]

#include "DemoShowWindow.h"
#include "GeneratedSong.h"
#include "GuardedApplication.h"
#include "MixerControllerTW.h"
#include "QmlModules.h"
#include "QuickRenderer.h"

#include <brix_core/ChangeLog.h>
#include <brix_core/LogDataFile.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double Ms(std::int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// ---- The long song ------------------------------------------------------------------------------

const char* const kLongSong = "3";
constexpr std::uint32_t kLongSongBars = 600;
constexpr std::uint32_t kQuarter = 120;

// One track of a Standard MIDI File, its events given at absolute ticks in order.
class TrackBytes {
public:
    void Event(std::uint32_t tick, std::initializer_list<std::uint8_t> bytes)
    {
        Delta(tick);
        bytes_.append(bytes.begin(), bytes.end());
    }
    void Meta(std::uint32_t tick, std::uint8_t type, const std::string& data)
    {
        Delta(tick);
        bytes_ += static_cast<char>(0xFF);
        bytes_ += static_cast<char>(type);
        VariableLength(static_cast<std::uint32_t>(data.size()));
        bytes_ += data;
    }
    std::string Chunk(std::uint32_t endTick)
    {
        Meta(endTick, 0x2F, {});
        return "MTrk" + BigEndian(static_cast<std::uint32_t>(bytes_.size()), 4) + bytes_;
    }

    static std::string BigEndian(std::uint32_t value, int bytes)
    {
        std::string out;
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
        return out;
    }

private:
    void Delta(std::uint32_t tick)
    {
        VariableLength(tick - last_);
        last_ = tick;
    }
    void VariableLength(std::uint32_t value)
    {
        std::string groups(1, static_cast<char>(value & 0x7F));
        while ((value >>= 7) != 0)
            groups.insert(groups.begin(), static_cast<char>(0x80 | (value & 0x7F)));
        bytes_ += groups;
    }

    std::string bytes_;
    std::uint32_t last_ = 0;
};

// The long song's MIDI file: a conductor track with a key, tempo and meter (4/4) every 25 bars, as
// bench_song::Generate makes the timeline, and the tracks of the demo's finale (their track ids are in
// the show's groups), each with its notes in every bar.
std::string LongSongMidi()
{
    struct Part {
        const char* name;
        int port;
        int channel;
        int program;
        int notesPerBar;
        int lowestNote;
    };
    const Part parts[] = {{"Piano", 0, 0, 0, 8, 60},      {"Bass", 0, 1, 33, 4, 36},
                          {"Strings", 0, 2, 48, 2, 55},   {"Winds", 0, 3, 73, 4, 67},
                          {"Drums", 0, 9, 0, 8, 36},      {"Guitar", 1, 4, 25, 8, 52},
                          {"Vocal Lead", 1, 0, 52, 4, 62}, {"Vocal Harmony", 1, 1, 53, 2, 57},
                          {"Click", 1, 9, 0, 4, 76}};
    const std::uint32_t bar = 4 * kQuarter;
    const std::uint32_t end = kLongSongBars * bar;

    std::string file = "MThd" + TrackBytes::BigEndian(6, 4) + TrackBytes::BigEndian(1, 2) +
                       TrackBytes::BigEndian(1 + std::size(parts), 2) + TrackBytes::BigEndian(kQuarter, 2);
    TrackBytes conductor;
    conductor.Meta(0, 0x03, "Long Song");
    for (std::uint32_t at = 0; at < kLongSongBars; at += 25) {
        const std::uint32_t tick = at * bar;
        conductor.Meta(tick, 0x51, TrackBytes::BigEndian(500000 - at * 200, 3));
        conductor.Meta(tick, 0x58, std::string{4, 2, 24, 8});
        conductor.Meta(tick, 0x59, std::string{static_cast<char>(at / 25 % 7), 0});
    }
    file += conductor.Chunk(end);
    for (const Part& part : parts) {
        TrackBytes track;
        const auto status = [&part](int kind) { return static_cast<std::uint8_t>(kind | part.channel); };
        track.Meta(0, 0x03, part.name);
        if (part.port != 0)
            track.Meta(0, 0x21, std::string(1, static_cast<char>(part.port)));
        track.Event(0, {status(0xC0), static_cast<std::uint8_t>(part.program)});
        track.Event(0, {status(0xB0), 7, 100});
        const std::uint32_t step = bar / static_cast<std::uint32_t>(part.notesPerBar);
        for (std::uint32_t b = 0; b < kLongSongBars; ++b) {
            for (int n = 0; n < part.notesPerBar; ++n) {
                const std::uint32_t on = b * bar + static_cast<std::uint32_t>(n) * step;
                const auto note = static_cast<std::uint8_t>(part.lowestNote + static_cast<int>((b * 5 + n * 2) % 12));
                track.Event(on, {status(0x90), note, 90});
                track.Event(on + step * 3 / 4, {status(0x80), note, 0});
            }
        }
        file += track.Chunk(end);
    }
    return file;
}

// Adds song "3" (the long song) to the show folder: its MIDI file, its entry in show.json, and its
// change log (bench_song::Generate's, with event ids of its own) in the show's latest change-log file.
void AddLongSong(const std::filesystem::path& show)
{
    std::ofstream(show / "03_long_song.mid", std::ios::binary) << LongSongMidi();

    QFile json(QString::fromStdString((show / "show.json").string()));
    if (!json.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + json.fileName().toStdString());
    QJsonObject document = QJsonDocument::fromJson(json.readAll()).object();
    json.close();
    QJsonArray songs = document.value(QStringLiteral("songs")).toArray();
    songs.append(QJsonObject{{QStringLiteral("number"), QString::fromLatin1(kLongSong)},
                             {QStringLiteral("name"), QStringLiteral("Long Song")},
                             {QStringLiteral("midi"), QStringLiteral("03_long_song.mid")},
                             {QStringLiteral("attacca"), false},
                             {QStringLiteral("pickup"), 0},
                             {QStringLiteral("pages"), QJsonArray{QJsonObject{{QStringLiteral("bar"), 1},
                                                                              {QStringLiteral("page"), 1}}}}});
    document.insert(QStringLiteral("songs"), songs);
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + json.fileName().toStdString());
    json.write(QJsonDocument(document).toJson());
    json.close();

    const std::optional<std::filesystem::path> latest = CL::FindLatestLogDataFile(show);
    if (!latest)
        throw std::runtime_error("the show copy has no change-log file");
    CL::ChangeLog log = CL::ReadLogDataFile(*latest);
    const bench_song::Song generated = bench_song::Generate(kLongSongBars, kQuarter);
    CL::SongLog songLog(kLongSong, "Long Song");
    for (cmn::BrixEvent event : generated.log.GetAllEvents()) {
        event.SetEventId("long-" + event.EventId());
        songLog.AddEvent(event);
    }
    log.AddSongLog(std::move(songLog));
    const std::string stem = latest->stem().string();
    CL::WriteLogDataFile(show, stem.substr(0, stem.rfind('-')), log);
}

// ---- Timing -------------------------------------------------------------------------------------

struct Sample {
    double handling;  // (a)
    double mixerModel;  // (b)
    double frame;  // (c)
    double workDone;  // (d)
    double guiTime;  // (e)
};

// Times the main window's handling of one song-loaded event: the application reports each delivery
// of a queued call to the controller (Begin, End); the one during which the mixer view's model became
// the awaited song's is the song-loaded event's. It also reports every delivery (BeginAny, EndAny):
// the one during which the window took the song's end tick did the song's work. Then waits for the first frame synchronized after the
// model was set. GUI thread, but the frame signals may come from a render thread.
class SongChangeTimer : public QObject {
    Q_OBJECT

public:
    SongChangeTimer(QObject* controller, QObject* mixerView, QQuickWindow& window)
        : controller_(controller), mixerView_(mixerView), window_(window)
    {
        const QMetaObject* meta = mixerView->metaObject();
        const QMetaMethod changed = meta->property(meta->indexOfProperty("mixerModel")).notifySignal();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("MixerModelChanged()"));
        const QMetaObject* windowMeta = window.metaObject();
        const QMetaMethod endTick = windowMeta->property(windowMeta->indexOfProperty("endTick")).notifySignal();
        const QMetaMethod workSlot = metaObject()->method(metaObject()->indexOfSlot("EndTickChanged()"));
        connected_ = changed.isValid() && connect(mixerView, changed, this, slot, Qt::DirectConnection) &&
                     endTick.isValid() && connect(&window, endTick, this, workSlot, Qt::DirectConnection);
        connect(
            &window, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                if (awaitFrame_)
                    synced_ = true;
            },
            Qt::DirectConnection);
        connect(
            &window, &QQuickWindow::frameSwapped, this,
            [this] {
                const std::int64_t now = Now();
                lastFrame_ = now;
                if (synced_.exchange(false)) {
                    frameAt_ = now;
                    awaitFrame_ = false;
                }
            },
            Qt::DirectConnection);
    }

    bool Connected() const { return connected_; }
    QObject* Controller() const { return controller_; }
    QQuickWindow& Window() const { return window_; }

    // Awaits the handling of the load of `song`.
    void Arm(const QString& song)
    {
        song_ = song;
        handled_ = false;
        awaitFrame_ = false;
        synced_ = false;
        frameAt_ = -1;
        workDone_ = false;
    }
    bool Done() const { return handled_ && frameAt_ >= 0 && workDone_; }
    Sample Taken() const
    {
        const double handling = Ms(end_ - start_);
        const double workDelivery = Ms(workEnd_ - workStart_);
        return {handling, Ms(modelSet_ - start_), frameAt_ >= 0 ? Ms(frameAt_ - start_) : -1.0,
                Ms(workEnd_ - start_), workInSongLoadedDelivery_ ? handling : handling + workDelivery};
    }

    // Every delivery of an event at the top of the GUI thread's loop.
    void BeginAny()
    {
        anyStart_ = Now();
        workSeen_ = false;
        songLoadedDelivery_ = false;
    }
    void EndAny()
    {
        // The song-loaded delivery itself (End comes first) or one after it.
        if (!workSeen_ || !handled_ || workDone_)
            return;
        workSeen_ = false;
        workInSongLoadedDelivery_ = songLoadedDelivery_;
        workStart_ = anyStart_;
        workEnd_ = Now();
        workDone_ = true;
    }
    std::int64_t LastFrame() const { return lastFrame_; }

    void Begin()
    {
        delivering_ = true;
        modelSetNow_ = -1;
        startNow_ = Now();
    }
    void End()
    {
        const std::int64_t end = Now();
        delivering_ = false;
        if (handled_ || modelSetNow_ < 0)
            return;
        start_ = startNow_;
        modelSet_ = modelSetNow_;
        end_ = end;
        handled_ = true;
        songLoadedDelivery_ = true;
    }
    // What a measurement that did not end lacked.
    std::string Missing() const
    {
        return std::string(handled_ ? "" : " no mixer model") + (frameAt_ >= 0 ? "" : " no frame") +
               (workDone_ ? "" : " no song's work");
    }

public slots:
    void EndTickChanged()
    {
        // Counts from the song-loaded delivery on (EndAny).
        workSeen_ = true;
    }

    void MixerModelChanged()
    {
        const std::int64_t now = Now();
        if (!delivering_ || handled_ || modelSetNow_ >= 0)
            return;
        const auto* model = mixerView_->property("mixerModel").value<QObject*>();
        if (model == nullptr || model->property("song").toString() != song_)
            return;
        modelSetNow_ = now;
        synced_ = false;
        awaitFrame_ = true;
    }

private:
    QObject* controller_;
    QObject* mixerView_;
    QQuickWindow& window_;
    bool connected_ = false;
    QString song_;
    bool delivering_ = false;
    bool handled_ = false;
    std::int64_t startNow_ = 0;
    std::int64_t modelSetNow_ = -1;
    std::int64_t start_ = 0;
    std::int64_t modelSet_ = 0;
    std::int64_t end_ = 0;
    std::int64_t anyStart_ = 0;
    bool workSeen_ = false;
    bool workDone_ = false;
    bool songLoadedDelivery_ = false;
    bool workInSongLoadedDelivery_ = false;
    std::int64_t workStart_ = 0;
    std::int64_t workEnd_ = 0;
    std::atomic<bool> awaitFrame_{false};
    std::atomic<bool> synced_{false};
    std::atomic<std::int64_t> frameAt_{-1};
    std::atomic<std::int64_t> lastFrame_{0};
};

// The program's application, which here also times each delivery of a queued call to the main
// window's controller (nested deliveries belong to the outer one).
class TimedApplication : public brix::qt::GuardedApplication {
public:
    TimedApplication(int& argc, char** argv) : GuardedApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (timer == nullptr || depth_ > 0)
            return GuardedApplication::notify(receiver, event);
        const bool controllerCall = receiver == timer->Controller() && event->type() == QEvent::MetaCall;
        ++depth_;
        timer->BeginAny();
        if (controllerCall)
            timer->Begin();
        const bool handled = GuardedApplication::notify(receiver, event);
        if (controllerCall)
            timer->End();
        timer->EndAny();
        --depth_;
        return handled;
    }

    SongChangeTimer* timer = nullptr;

private:
    int depth_ = 0;
};

// Runs the event loop (waiting for events, as the program's loop does) until `done` holds or the
// timeout passes; returns whether it holds.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start(2);
    if (!done())
        loop.exec();
    return done();
}

// Lets the window finish: deferred deletions, then until no frame came for 150 ms (at most 5 s).
void Settle(const SongChangeTimer& timer)
{
    musical_test::RunDeferredDeletes();
    const std::int64_t start = Now();
    RunUntil([&] { return Now() - std::max(timer.LastFrame(), start) > 150'000'000; }, std::chrono::seconds(5));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Print(const char* change, const std::vector<Sample>& samples, int failures)
{
    std::printf("%s: %zu song changes measured", change, samples.size());
    if (failures > 0)
        std::printf(", %d not (no mixer model, frame or song's work within 10 s)", failures);
    std::printf("\n");
    if (samples.empty())
        return;
    const auto line = [&samples](const char* what, double Sample::*part) {
        std::vector<double> values;
        for (const Sample& sample : samples)
            values.push_back(sample.*part);
        std::printf("  %-52s median %7.1f ms, max %7.1f ms\n", what, Median(values),
                    *std::max_element(values.begin(), values.end()));
    };
    line("(a) handling of the song-loaded event:", &Sample::handling);
    line("(b) from its start to the new mixer model on the view:", &Sample::mixerModel);
    line("(c) from its start to the first frame after that:", &Sample::frame);
    line("(d) from its start to the song's work done:", &Sample::workDone);
    line("(e) the GUI thread's time in the song's work:", &Sample::guiTime);
}

// One song change: `trigger` makes the engine load `song`; the handling of its song-loaded event is
// timed (see SongChangeTimer).
std::optional<Sample> Measure(SongChangeTimer& timer, const char* song, const std::function<void()>& trigger)
{
    timer.Arm(QString::fromLatin1(song));
    trigger();
    if (!RunUntil([&timer] { return timer.Done(); }, std::chrono::seconds(10))) {
        const auto* work = timer.Controller()->findChild<QTimer*>(QStringLiteral("songWorkTimer"));
        std::fprintf(stderr, "song %s not measured:%s (song work timer %s, window's song title %s, end tick %d)\n",
                     song, timer.Missing().c_str(), work == nullptr ? "none" : work->isActive() ? "active" : "idle",
                     qPrintable(timer.Window().property("songTitle").toString()),
                     timer.Window().property("endTick").toInt());
        return std::nullopt;
    }
    return timer.Taken();
}

// The tick of the beat `beats` beats before the song's end.
unsigned int BeatsBeforeEnd(Interface& engine, const std::string& song, std::size_t beats)
{
    const unsigned int end = engine.GetSongAudioEndTick(song);
    std::vector<unsigned int> ticks;
    for (const TL::BarsBeats& beat : engine.GetBarsBeats(song))
        if (beat.tick < end)
            ticks.push_back(beat.tick);
    return ticks.size() >= beats ? ticks[ticks.size() - beats] : 0;
}

int Run(int repeats)
{
    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The fixture copies the demo show to "lanterns" in the user-data base folder before `prepare`.
    musical_test::DemoShowWindow show(
        &qml, false,
        [](const QString&) {
            AddLongSong(std::filesystem::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "lanterns");
        },
        [](QObject* view, QQmlEngine* engine, std::shared_ptr<Interface> player,
           std::shared_ptr<brix::AppSettings> settings) {
            return std::make_unique<brix::qt::MixerControllerTW>(view, engine, std::move(player), std::move(settings));
        });
    Interface& engine = show.Engine();
    auto* window = qobject_cast<QQuickWindow*>(show.Window());
    QObject* mixerView = show.Window()->property("mixerControl").value<QObject*>();
    QObject* mixerTab = show.Window()->findChild<QObject*>(QStringLiteral("markerTabs"));
    if (window == nullptr || mixerView == nullptr || mixerTab == nullptr || !engine.SongExists(kLongSong)) {
        std::fprintf(stderr, "song_change_bench: the main window, its mixer or the long song is missing\n");
        return 1;
    }
    if (!musical_test::WaitForExposed(window)) {
        std::fprintf(stderr, "song_change_bench: the main window was not shown\n");
        return 1;
    }
    mixerTab->setProperty("currentIndex", 1);
    SongChangeTimer timer(show.controller.get(), mixerView, *window);
    if (!timer.Connected()) {
        std::fprintf(stderr, "song_change_bench: the mixer view has no mixerModel notify signal\n");
        return 1;
    }
    static_cast<TimedApplication*>(QCoreApplication::instance())->timer = &timer;
    Settle(timer);

    // The attacca, played through from two beats before song "1"'s end.
    std::vector<Sample> attacca;
    int attaccaFailures = 0;
    for (int i = 0; i <= repeats; ++i) {
        show.controller->Stop_();
        engine.LoadSong("1");
        Settle(timer);
        engine.Seek(BeatsBeforeEnd(engine, "1", 2));
        Settle(timer);
        const std::optional<Sample> sample = Measure(timer, "2", [&] { show.controller->Play_(); });
        show.controller->Stop_();
        if (i == 0)
            continue;  // the first change makes the window's first mixer rows of the run
        if (sample)
            attacca.push_back(*sample);
        else
            ++attaccaFailures;
    }
    show.controller->Stop_();
    Settle(timer);

    // The long song, loaded from song "2".
    std::vector<Sample> longSong;
    int longSongFailures = 0;
    for (int i = 0; i <= repeats; ++i) {
        engine.LoadSong("2");
        Settle(timer);
        const std::optional<Sample> sample = Measure(timer, kLongSong, [&] { engine.LoadSong(kLongSong); });
        Settle(timer);
        if (i == 0)
            continue;
        if (sample)
            longSong.push_back(*sample);
        else
            ++longSongFailures;
    }
    static_cast<TimedApplication*>(QCoreApplication::instance())->timer = nullptr;

    Print("Attacca, song \"1\" played into song \"2\"", attacca, attaccaFailures);
    Print("Long song, song \"2\" to song \"3\" (600 bars)", longSong, longSongFailures);
    return attacca.empty() || longSong.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "song_change_bench needs a display: xvfb-run -a -s \"-screen 0 1600x1000x24\" %s\n",
                     argv[0]);
        return 2;
    }
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // As the program starts.
    brix::qt::RegisterQmlModules();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TimedApplication application(argc, argv);
    brix::qt::PickQuickRenderer();
    return Run(repeats);
}

#include "SongChangeBench.moc"
