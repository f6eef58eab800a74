#pragma once

// The generated songs of the timeline benchmarks (bars of 4/4 with their change logs), and a fake
// engine that serves one.

#include "FakeInterface.h"

#include <brix_core/ChangeLog.h>
#include <brix_core/Timeline.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bench_song {

constexpr std::uint32_t kBeat = 480;
constexpr std::uint32_t kBar = 4 * kBeat;
constexpr std::uint32_t kBars = 300;

struct Song {
    TL::Timeline timeline;
    TL::TimelineSequence<TL::BarsBeats> barsBeats;
    CL::SongLog log{"1", "Generated"};
    std::uint32_t length = 0;  // ticks
};

// `bars` bars of 4/4, `quarter` ticks a quarter, with a key, tempo and meter change every 25 bars, and two
// events for every three bars: every 15 bars a skip, vamp, cut, repeat, click, tempo scale and
// transposition of one bar, a marker every 10 bars, a caesura every 15 and an OSC cue every 30 (on 300
// bars: 140 + 30 + 20 + 10). The fewer ticks a quarter, the closer the bar and beat lines of the
// timeline (25 ticks a pixel): a bar is 76.8 pixels at 480, 19.2 at 120.
inline Song Generate(std::uint32_t bars = kBars, std::uint32_t quarter = kBeat)
{
    const std::uint32_t barTicks = 4 * quarter;
    Song song;
    song.length = bars * barTicks;
    std::vector<TL::BarsBeats> beats;
    for (std::uint32_t bar = 0; bar < bars; ++bar) {
        for (std::uint32_t beat = 0; beat < 4; ++beat)
            beats.emplace_back(bar * barTicks + beat * quarter, bar + 1, beat + 1);
        if (bar % 25 == 0) {
            song.timeline.Add(TL::Key(bar * barTicks, 0, static_cast<std::int16_t>(bar / 25 % 7)));
            song.timeline.Add(TL::Tempo(bar * barTicks, 500000 - bar * 200));
            song.timeline.Add(TL::Meter(bar * barTicks, 4, 4, 24, 8));
        }
    }
    song.barsBeats = TL::TimelineSequence<TL::BarsBeats>(std::move(beats));
    int events = 0;
    for (std::uint32_t group = 0; group < bars / 15; ++group) {
        const std::uint32_t at = group * 15 * barTicks;
        const std::string n = std::to_string(group);
        song.log.AddFermata(CL::Fermata(at, at + barTicks, "M" + n, 0));
        song.log.AddVamp(CL::Vamp(at + 2 * barTicks, at + 3 * barTicks, "@" + n, 0));
        song.log.AddCut(CL::Cut(at + 4 * barTicks, at + 5 * barTicks, "B" + n, 0));
        song.log.AddRepeat(CL::Repeat(at + 6 * barTicks, at + 7 * barTicks, "A" + n, 2));
        song.log.AddClick(CL::Click(at, at + barTicks, "L" + n, 8));
        song.log.AddTempoScale(CL::TempoScale(at + barTicks, at + 2 * barTicks, "F" + n, 0.9));
        song.log.AddTranspose(CL::Transpose(at + 3 * barTicks, at + 4 * barTicks, "C" + n, 1));
        events += 7;
    }
    for (std::uint32_t i = 0; i < bars / 10; ++i, ++events)
        song.log.AddMarker(CL::Marker(i * 10 * barTicks + quarter, "Marker " + std::to_string(i), "E" + std::to_string(i)));
    for (std::uint32_t i = 0; i < bars / 15; ++i, ++events)
        song.log.AddCaesura(CL::Caesura(i * 15 * barTicks + 8 * barTicks, "N" + std::to_string(i), 0));
    for (std::uint32_t i = 0; i < bars / 30; ++i, ++events)
        song.log.AddOsc(CL::Osc(i * 30 * barTicks + 9 * barTicks, "S" + std::to_string(i), CL::OscProperties("/go", "N1")));
    std::printf("generated song: %u bars of %u ticks a quarter, %d change-log events\n", bars, quarter, events);
    return song;
}

// A fake engine that serves the song as song "1" (its audio ends with it); the song must outlive it.
inline std::shared_ptr<::testing::NiceMock<musical_test::FakeInterface>> ServingEngine(const Song& song)
{
    auto engine = std::make_shared<::testing::NiceMock<musical_test::FakeInterface>>();
    using ::testing::_;
    ON_CALL(*engine, GetSongLog()).WillByDefault(::testing::ReturnRef(song.log));
    ON_CALL(*engine, GetTimeline()).WillByDefault(::testing::ReturnRef(song.timeline));
    ON_CALL(*engine, GetBarsBeats(_)).WillByDefault([&song](const std::string&) { return song.barsBeats; });
    ON_CALL(*engine, GetSongLength(_)).WillByDefault(::testing::Return(song.length));
    ON_CALL(*engine, GetSongAudioEndTick(_)).WillByDefault(::testing::Return(song.length));
    ON_CALL(*engine, GetCurrentSongNumber()).WillByDefault(::testing::Return(std::string("1")));
    return engine;
}

}  // namespace bench_song
