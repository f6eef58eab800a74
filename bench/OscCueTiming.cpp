// osc_cue_timing: how late the show's OSC cues leave against the MIDI events of their ticks. A cue on
// every beat is sent by brix::BrixPlayerOscCallback to a UDP socket on 127.0.0.1; its lateness is the
// time it was read minus the time the virtual MIDI output received the piano's note-on of its tick
// (both on the monotonic clock). Negative values are cues that left early.
//
// Runs:
// - the demo show's song "2" (96 quarters a minute), bars 2 to 13, played straight (without its chorus
//   repeat and its transposition, so that the piano's notes are the song's own);
// - a generated song in place of the demo's song "10": 24 bars of 4/4, the tempo changing every four
//   bars (100, 140, 72, 180, 90, 120), a piano note on every beat, played at a tempo scale of 1.5;
// - each of them again with the clock's timer thread held up once for 150 ms (a stalled machine) a
//   few seconds into the song.
// - a road with turns: the end of the demo's song "2A", made attacca, runs into the generated song,
//   which stops at a caesura at bar 4 (played on at once) and vamps bars 7 and 8 twice; a cue on every
//   beat from the generated song's bar 1 to bar 12, reported with the cues sent of the cues due (a
//   vamp's cue is due once per pass), duplicates, order inversions and the lateness's median, 99th
//   percentile and maximum.
// Also the lateness of the cue sender alone: cues with a 100 ms delay and no engine.
//
// With --demo-cues it measures nothing: it plays the demo show's song "2" with its change log and its
// destinations as they stand, from a bar before its first OSC cue to a bar after its last, so that the
// cues reach the show's own desk (the "lights" destination, 127.0.0.1:53000) and an outside OSC
// receiver listening there shows them, e.g. `oscdump 53000`. It prints each cue it plays.
//
//   osc_cue_timing [--demo-cues]

#include "BrixPlayerOscCallback.h"
#include "OscDatagram.h"

#include <brix_tarnwick2/Tarnwick2Interface.h>

#include <brix_core/Editor.h>
#include <brix_core/ShowFolder.h>

#include <winmm_virtual/VirtualMidi.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void Report(const char* what, const std::vector<double>& lateness, std::size_t expected)
{
    if (lateness.empty()) {
        std::printf("%s: no cue arrived\n", what);
        return;
    }
    std::vector<double> magnitude;
    for (const double value : lateness) {
        magnitude.push_back(std::abs(value));
    }
    std::printf("%s: %zu of %zu cues, |lateness| median %.2f ms, 99th percentile %.2f ms; earliest %+.2f ms, "
                "latest %+.2f ms\n",
                what, lateness.size(), expected, Percentile(magnitude, 0.5), Percentile(magnitude, 0.99),
                *std::min_element(lateness.begin(), lateness.end()), *std::max_element(lateness.begin(), lateness.end()));
}

// ---- A generated Standard MIDI File ------------------------------------------------------------------

class SmfTrack {
public:
    void Event(std::uint32_t tick, std::initializer_list<std::uint8_t> bytes)
    {
        Delta(tick);
        data_.insert(data_.end(), bytes);
    }
    void Meta(std::uint32_t tick, std::uint8_t type, const std::vector<std::uint8_t>& bytes)
    {
        Delta(tick);
        data_.insert(data_.end(), {0xFF, type, static_cast<std::uint8_t>(bytes.size())});
        data_.insert(data_.end(), bytes.begin(), bytes.end());
    }
    void Name(const std::string& name) { Meta(0, 0x03, std::vector<std::uint8_t>(name.begin(), name.end())); }
    std::vector<std::uint8_t> Chunk(std::uint32_t endTick)
    {
        Meta(endTick, 0x2F, {});
        std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
        AppendBigEndian(chunk, static_cast<std::uint32_t>(data_.size()), 4);
        chunk.insert(chunk.end(), data_.begin(), data_.end());
        return chunk;
    }
    static void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i) {
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

private:
    void Delta(std::uint32_t tick)
    {
        std::uint32_t delta = tick - last_;
        last_ = tick;
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(delta & 0x7F)};
        while ((delta >>= 7) != 0) {
            bytes.insert(bytes.begin(), static_cast<std::uint8_t>(0x80 | (delta & 0x7F)));
        }
        data_.insert(data_.end(), bytes.begin(), bytes.end());
    }

    std::vector<std::uint8_t> data_;
    std::uint32_t last_ = 0;
};

constexpr std::uint32_t kDivision = 480;
constexpr std::uint32_t kBar = 4 * kDivision;
constexpr unsigned int kGeneratedBars = 24;

// 24 bars of 4/4 named "Finale": the tempo changes every four bars; the piano (channel 0) strikes a
// note on every beat for half a beat, its key rising by one each beat (40 to 79, then again), so that
// each beat's note is told apart from its neighbours'.
void WriteGeneratedSong(const std::filesystem::path& file)
{
    SmfTrack conductor;
    conductor.Name("Finale");
    conductor.Meta(0, 0x58, {4, 2, 24, 8});
    const double tempos[] = {100, 140, 72, 180, 90, 120};
    for (unsigned int i = 0; i < std::size(tempos); ++i) {
        const auto micros = static_cast<std::uint32_t>(std::lround(60000000.0 / tempos[i]));
        conductor.Meta(i * 4 * kBar, 0x51,
                       {static_cast<std::uint8_t>(micros >> 16), static_cast<std::uint8_t>(micros >> 8),
                        static_cast<std::uint8_t>(micros)});
    }
    SmfTrack piano;
    piano.Name("Piano");
    piano.Event(0, {0xC0, 0});
    for (std::uint32_t beat = 0; beat < kGeneratedBars * 4; ++beat) {
        const auto key = static_cast<std::uint8_t>(40 + beat % 40);
        piano.Event(beat * kDivision, {0x90, key, 100});
        piano.Event(beat * kDivision + kDivision / 2, {0x90, key, 0});
    }
    std::vector<std::uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2};
    SmfTrack::AppendBigEndian(bytes, kDivision, 2);
    for (SmfTrack* track : {&conductor, &piano}) {
        const auto chunk = track->Chunk(kGeneratedBars * kBar);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// ---- One run -----------------------------------------------------------------------------------------

struct Run {
    const char* name;
    bool generated;
    std::string song;
    unsigned int firstTick;  // the first cue; play starts half a beat before it
    unsigned int lastTick;   // the last cue
    double tempoScale;
    std::optional<std::chrono::milliseconds> stall;
};

// The piano's note-ons (track 0) of the song from `from` on, in the order they sound: (tick, key).
std::vector<std::pair<unsigned int, int>> PianoNotes(const std::filesystem::path& show, const std::string& song,
                                                     unsigned int from)
{
    const brix_midi::LoadedShow loaded = brix_midi::LoadShowFolder(show.string());
    std::vector<std::pair<unsigned int, int>> notes;
    const auto& tracks = loaded.show.GetSong(song).GetVoiceData();
    const auto piano = tracks.find(0);
    if (piano == tracks.end()) {
        return notes;
    }
    for (const brix_midi::VoiceEvent& event : piano->second->GetEvents()) {
        const auto& message = event.message;
        if ((message.status & 0xF0) == 0x90 && message.data2 > 0 && event.tick >= from) {
            notes.emplace_back(event.tick, message.data1);
        }
    }
    std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return notes;
}

// The time each tick's first piano note reached the device: the song's note-ons matched in order, by
// key, against the note-ons captured on channel 0 (notes struck anew at the start are passed over).
std::map<unsigned int, Clock::time_point> NoteTimes(const std::vector<std::pair<unsigned int, int>>& expected,
                                                    const std::vector<winmm_virtual::CapturedEvent>& captured)
{
    // A note struck anew at the start goes out with the same note of the first buffer: one of them.
    std::vector<winmm_virtual::CapturedEvent> notes;
    for (const auto& event : captured) {
        if (event.status == 0x90 && event.data2 > 0) {
            if (!notes.empty() && notes.back().data1 == event.data1 &&
                event.sentAt - notes.back().sentAt < std::chrono::milliseconds(1)) {
                continue;
            }
            notes.push_back(event);
        }
    }
    std::map<unsigned int, Clock::time_point> times;
    std::size_t next = 0;
    for (const auto& [tick, key] : expected) {
        while (next < notes.size() && notes[next].data1 != key) {
            ++next;
        }
        if (next == notes.size()) {
            break;
        }
        times.emplace(tick, notes[next].sentAt);
        ++next;
    }
    return times;
}

// A copy of the demo show on the real engine, its song "10" replaced by the generated song when
// asked; the show's destination "lights" is a UDP socket of this process, which receives the cues.
struct BenchShow {
    explicit BenchShow(bool generatedSong)
    {
        const std::filesystem::path root(folder.path().toStdString());
        show = root / "show";
        std::filesystem::copy(BRIX_DEMO_SHOW_DIR, show, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(root / "data");
        if (generatedSong) {
            WriteGeneratedSong(show / "10_finale.mid");
        }
        receiver.bind(QHostAddress::LocalHost, 0);
        sender = std::make_shared<brix::BrixPlayerOscCallback>(receiver.localPort());
        engine = std::make_shared<brix::Tarnwick2Interface>(show.string(), (root / "data").string(), sender);
        sender->SetInterface(engine);
        engine->GetChangeLogEditor()->UpdateNetworks(
            {CL::NetworkPath("Lighting desk", "lights", "127.0.0.1", receiver.localPort(), false)});
    }
    // Ends the engine; the show's files and what the device received stay.
    void Close()
    {
        sender->ReleaseInterface();
        engine->Shutdown();
    }

    QTemporaryDir folder;
    std::filesystem::path show;
    QUdpSocket receiver;
    winmm_virtual::VirtualMidiOutput device{u"osc cue timing"};
    std::shared_ptr<brix::BrixPlayerOscCallback> sender;
    std::shared_ptr<brix::Tarnwick2Interface> engine;
};

// Reads every datagram waiting on the socket; a cue of the table is reported with its tick and the
// time it was read.
void TakeCues(QUdpSocket& receiver, const std::map<QByteArray, unsigned int>& tickOf,
              const std::function<void(unsigned int, Clock::time_point)>& arrived)
{
    while (receiver.hasPendingDatagrams()) {
        QByteArray datagram(receiver.pendingDatagramSize(), Qt::Uninitialized);
        receiver.readDatagram(datagram.data(), datagram.size());
        const auto at = Clock::now();
        if (const auto found = tickOf.find(datagram); found != tickOf.end()) {
            arrived(found->second, at);
        }
    }
}

void Measure(const Run& run)
{
    BenchShow bench(run.generated);
    const std::filesystem::path& show = bench.show;
    QUdpSocket& receiver = bench.receiver;
    const auto& engine = bench.engine;
    CL::Editor& editor = *engine->GetChangeLogEditor();
    editor.SelectSongLogForEditing(run.song);
    if (!run.generated) {
        // Straight and untransposed: no chorus repeat (A1), no transposition (C1).
        for (const char* id : {"A1", "C1"}) {
            editor.DeleteEvent(editor.GetEventsByEventId().at(id));
        }
    }
    std::map<QByteArray, unsigned int> tickOf;
    for (unsigned int tick = run.firstTick; tick <= run.lastTick; tick += kDivision) {
        const std::string message = "/timing/" + std::to_string(tick);
        editor.AddEvent(CL::Osc(tick, "T" + std::to_string(tick), CL::OscProperties(message, "lights")));
        tickOf[brix::osc::BuildOscDatagram(QString::fromStdString(message))] = tick;
    }
    const unsigned int start = run.firstTick - kDivision / 2;
    engine->LoadNewChangeLog();
    engine->DoOscProcessing(true);
    engine->LoadSong(run.song);
    engine->Seek(start);
    engine->SetTempoScale(run.tempoScale);

    QElapsedTimer clock;
    clock.start();
    engine->Play();
    std::map<unsigned int, Clock::time_point> cueTimes;
    bool stalled = false;
    while (cueTimes.size() < tickOf.size() && clock.elapsed() < 120000) {
        if (run.stall && !stalled && clock.elapsed() > 5000) {
            winmm_virtual::StallNextTimerFiring(*run.stall);
            stalled = true;
        }
        if (!receiver.waitForReadyRead(20)) {
            continue;
        }
        TakeCues(receiver, tickOf, [&](unsigned int tick, Clock::time_point at) { cueTimes.emplace(tick, at); });
    }
    engine->Stop();
    const auto noteTimes = NoteTimes(PianoNotes(show, run.song, start), bench.device.GetEvents());
    bench.Close();

    std::vector<double> lateness;
    std::size_t unmatched = 0;
    for (const auto& [tick, at] : cueTimes) {
        const auto note = noteTimes.find(tick);
        if (note == noteTimes.end()) {
            ++unmatched;
            continue;
        }
        lateness.push_back(std::chrono::duration<double, std::milli>(at - note->second).count());
    }
    Report(run.name, lateness, tickOf.size());
    if (unmatched > 0) {
        std::printf("  (%zu cues had no piano note on their tick)\n", unmatched);
    }
}

// The road run of the head of this file.
void MeasureRoad()
{
    BenchShow bench(true);
    const std::filesystem::path& show = bench.show;
    QUdpSocket& receiver = bench.receiver;
    const auto& engine = bench.engine;

    constexpr unsigned int kCaesuraBar = 4, kVampFrom = 7, kVampTo = 9, kLastBar = 12;
    const auto barTick = [](unsigned int bar) { return (bar - 1) * kBar; };
    CL::Editor& editor = *engine->GetChangeLogEditor();
    editor.SelectSongLogForEditing("10");
    editor.AddEvent(CL::Caesura(barTick(kCaesuraBar), "P1", 0));
    editor.AddEvent(CL::Vamp(barTick(kVampFrom), barTick(kVampTo), "V1", 2));
    // The ticks in the order the road plays them: each one's cue is due once per pass.
    std::vector<unsigned int> road;
    std::map<QByteArray, unsigned int> tickOf;
    for (unsigned int tick = 0; tick < barTick(kLastBar + 1); tick += kDivision) {
        const std::string message = "/road/" + std::to_string(tick);
        editor.AddEvent(CL::Osc(tick, "R" + std::to_string(tick), CL::OscProperties(message, "lights")));
        tickOf[brix::osc::BuildOscDatagram(QString::fromStdString(message))] = tick;
    }
    for (unsigned int tick = 0; tick < barTick(kVampTo); tick += kDivision) {
        road.push_back(tick);
    }
    for (unsigned int tick = barTick(kVampFrom); tick < barTick(kLastBar + 1); tick += kDivision) {
        road.push_back(tick);
    }
    engine->LoadNewChangeLog();
    engine->SetAttacca("2A", 1);
    engine->DoOscProcessing(true);
    engine->LoadSong("2A");
    engine->Seek(engine->GetCurrentStartTickIndex() + engine->GetSongLength("2A") - kBar);

    QElapsedTimer clock;
    clock.start();
    engine->Play();
    std::vector<std::pair<unsigned int, Clock::time_point>> arrivals;
    bool continued = false;
    while (arrivals.size() < road.size() + 4 && clock.elapsed() < 60000) {
        if (!continued && engine->GetIsPaused()) {
            engine->Continue();  // the caesura
            continued = true;
        }
        if (!receiver.waitForReadyRead(20)) {
            if (arrivals.size() >= road.size() && clock.elapsed() > 45000) {
                break;
            }
            continue;
        }
        TakeCues(receiver, tickOf,
                 [&](unsigned int tick, Clock::time_point at) { arrivals.emplace_back(tick, at); });
        if (arrivals.size() >= road.size() && engine->GetTickIndex() >= barTick(kLastBar + 1)) {
            break;
        }
    }
    engine->Stop();
    bench.Close();

    // Each tick's note-on times, pass by pass: the song's notes along the road, matched by key in order.
    std::map<unsigned int, int> keyOf;
    for (const auto& [tick, key] : PianoNotes(show, "10", 0)) {
        keyOf.emplace(tick, key);
    }
    std::vector<std::pair<unsigned int, int>> expected;
    for (const unsigned int tick : road) {
        expected.emplace_back(tick, keyOf.at(tick));
    }
    std::map<unsigned int, std::vector<Clock::time_point>> noteTimes;
    {
        std::vector<winmm_virtual::CapturedEvent> notes;
        for (const auto& event : bench.device.GetEvents()) {
            if (event.status == 0x90 && event.data2 > 0) {
                notes.push_back(event);
            }
        }
        std::size_t next = 0;
        for (const auto& [tick, key] : expected) {
            while (next < notes.size() && notes[next].data1 != key) {
                ++next;
            }
            if (next == notes.size()) {
                break;
            }
            noteTimes[tick].push_back(notes[next].sentAt);
            ++next;
        }
    }
    // Each arrival is the next pass of its tick; its place on the road tells inversions.
    std::map<unsigned int, std::size_t> passes;
    std::map<unsigned int, std::vector<std::size_t>> placesOf;
    for (std::size_t place = 0; place < road.size(); ++place) {
        placesOf[road[place]].push_back(place);
    }
    std::size_t sent = 0, duplicates = 0, inversions = 0, unmatched = 0;
    std::optional<std::size_t> lastPlace;
    std::vector<double> lateness;
    for (const auto& [tick, at] : arrivals) {
        const std::size_t pass = passes[tick]++;
        if (pass >= placesOf[tick].size()) {
            ++duplicates;
            continue;
        }
        ++sent;
        const std::size_t place = placesOf[tick][pass];
        if (lastPlace && place < *lastPlace) {
            ++inversions;
        }
        lastPlace = place;
        const auto& times = noteTimes[tick];
        if (pass < times.size()) {
            lateness.push_back(std::chrono::duration<double, std::milli>(at - times[pass]).count());
        } else {
            ++unmatched;
        }
    }
    std::printf("road: attacca, caesura, vamp: %zu of %zu cues sent, %zu duplicates, %zu inversions", sent, road.size(),
                duplicates, inversions);
    if (lateness.empty()) {
        std::printf("\n");
        return;
    }
    std::printf("; lateness median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n", Percentile(lateness, 0.5),
                Percentile(lateness, 0.99), *std::max_element(lateness.begin(), lateness.end()));
    if (unmatched > 0) {
        std::printf("  (%zu cues had no piano note matched on their tick)\n", unmatched);
    }
}

void SenderAlone()
{
    QUdpSocket receiver;
    receiver.bind(QHostAddress::LocalHost, 0);
    brix::BrixPlayerOscCallback callback(receiver.localPort());
    constexpr int kCues = 200;
    constexpr unsigned int kDelayMs = 100;
    std::vector<double> lateness;
    for (int i = 0; i < kCues; ++i) {
        const auto handedAt = Clock::now();
        callback.ExecuteEvent(CL::Osc(0, "S1", CL::OscProperties("/timing", "")), kDelayMs);
        if (receiver.waitForReadyRead(5000)) {
            QByteArray datagram(receiver.pendingDatagramSize(), Qt::Uninitialized);
            receiver.readDatagram(datagram.data(), datagram.size());
            lateness.push_back(std::chrono::duration<double, std::milli>(Clock::now() - handedAt).count() - kDelayMs);
        }
    }
    Report("cue sender alone, 100 ms delay", lateness, kCues);
}

// Plays the demo show's song "2" as it stands across its OSC cues (see the head of this file).
int PlayDemoCues()
{
    QTemporaryDir folder;
    const std::filesystem::path root(folder.path().toStdString());
    const std::filesystem::path show = root / "show";
    std::filesystem::copy(BRIX_DEMO_SHOW_DIR, show, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "data");

    auto sender = std::make_shared<brix::BrixPlayerOscCallback>(0);
    auto engine = std::make_shared<brix::Tarnwick2Interface>(show.string(), (root / "data").string(), sender);
    sender->SetInterface(engine);
    CL::Editor& editor = *engine->GetChangeLogEditor();
    std::map<std::string, CL::NetworkPath> destinations;
    for (const CL::NetworkPath& network : editor.GetNetworks()) {
        destinations.emplace(network.NetworkId(), network);
    }
    const std::string song = "2";
    editor.SelectSongLogForEditing(song);
    std::vector<cmn::BrixEvent> cues;
    for (const auto& [id, event] : editor.GetEventsByEventId()) {
        if (event.code() == codes::osc) {
            cues.push_back(event);
        }
    }
    if (cues.empty()) {
        std::printf("song %s of the demo show has no OSC cue\n", song.c_str());
        return 1;
    }
    std::sort(cues.begin(), cues.end(), [](const auto& a, const auto& b) { return a.abs_time() < b.abs_time(); });
    for (const cmn::BrixEvent& cue : cues) {
        const auto desk = destinations.find(cue.osc_properties().NetworkId());
        std::printf("cue %s at tick %u: \"%s\" to %s\n", cue.EventId().c_str(), cue.abs_time(),
                    cue.osc_properties().Message().c_str(),
                    desk == destinations.end()
                        ? "no destination"
                        : (desk->second.IpAddress() + ":" + std::to_string(desk->second.Port())).c_str());
    }
    const unsigned int from = cues.front().abs_time() > kBar ? cues.front().abs_time() - kBar : 0;
    const unsigned int to = cues.back().abs_time() + kBar;
    engine->DoOscProcessing(true);
    engine->LoadSong(song);
    engine->Seek(from);
    engine->Play();
    QElapsedTimer clock;
    clock.start();
    while (engine->GetTickIndex() < to && clock.elapsed() < 120000) {
        QThread::msleep(20);
    }
    engine->Stop();
    sender->ReleaseInterface();
    engine->Shutdown();
    std::printf("played ticks %u to %u in %.1f s\n", from, to, static_cast<double>(clock.elapsed()) / 1000.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--demo-cues") {
        return PlayDemoCues();
    }
    using namespace std::chrono_literals;
    // Song "2": bar n (2..13) starts at 480 + (n-2)*1920; the generated song: bar n at (n-1)*1920.
    const Run runs[] = {
        {"demo song 2, 96 bpm", false, "2", 480, 480 + 12 * 1920 - 480, 1.0, std::nullopt},
        {"demo song 2, 96 bpm, 150 ms stall", false, "2", 480, 480 + 12 * 1920 - 480, 1.0, 150ms},
        {"generated song, tempo changes, scale 1.5", true, "10", kBar, (kGeneratedBars - 1) * kBar, 1.5, std::nullopt},
        {"generated song, tempo changes, scale 1.5, 150 ms stall", true, "10", kBar, (kGeneratedBars - 1) * kBar, 1.5,
         150ms},
    };
    for (const Run& run : runs) {
        Measure(run);
    }
    MeasureRoad();
    SenderAlone();
    return 0;
}
