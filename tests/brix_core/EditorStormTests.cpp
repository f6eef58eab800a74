// Random edit sequences over a show of three songs, checked after every step: every id names one
// event of the show, and never events of two songs; the log a save would write reads back equal; a
// refused edit changes nothing; undo and redo follow a model of each song's history, and undoing
// all of a song's steps gives back its oldest remembered log, redoing them all its latest.
//
// CTest runs the fixed seeds of the tests below. A long run, from the command line:
//   brix_core_editor_storm --seed 1 --steps 1000000 [--length 2000]
// runs sequences of --length steps with the seeds from --seed up until --steps steps have run, and
// prints each failing sequence (its seed and steps) and a summary. A failing seed is kept as a
// fixed case below.

#include "ChangeLogFixtures.h"

#include <brix_core/Editor.h>

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace editor_storm_tests {
namespace {

using namespace change_log_fixtures;

struct SongShape {
    const char* number;
    std::uint32_t bars;
};
constexpr SongShape kSongs[] = {{"1", 8}, {"2", 2}, {"3", 4}};

brix_midi::ShowData MakeStormShow() {
    brix_midi::ShowData show;
    for (const SongShape& song : kSongs) {
        show.AddSong(MakeSong(song.number, song.bars));
    }
    return show;
}

// Song 1 starts with one event of every kind; the others start empty.
CL::ChangeLog StartLog() {
    CL::ChangeLog log;
    CL::SongLog one("1", "Song 1");
    for (const cmn::BrixEvent& event : EveryKind()) {
        one.AddEvent(event);
    }
    log.AddSongLog(one);
    return log;
}

std::string Describe(const cmn::BrixEvent& event) {
    std::ostringstream out;
    event.WriteString(out);
    return out.str();
}

// A rule the editor broke; what() says which.
class Broken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Expect(bool kept, const std::string& rule) {
    if (!kept) {
        throw Broken(rule);
    }
}

class Storm {
public:
    explicit Storm(std::uint64_t seed) : random_(seed), editor_(MakeStormShow(), StartLog()) {
        for (const SongShape& song : kSongs) {
            histories_[song.number];
        }
        editor_.SelectSongLogForEditing("1");
        CheckShow();
    }

    // Runs the steps, then undoes and redoes every song's history. Empty when every rule held;
    // otherwise the broken rule and the steps that led to it.
    std::optional<std::string> Run(std::size_t steps) {
        try {
            for (std::size_t i = 0; i < steps; ++i) {
                RandomStep();
                CheckShow();
            }
            RoundTripAllHistories();
        } catch (const std::exception& error) {
            return Report(error.what());
        }
        return std::nullopt;
    }

private:
    // An edit of the selected song: what it is, and the edit itself, which returns what it made.
    struct Edit {
        std::string what;
        std::function<std::string()> run;
        bool mustBeRefused = false;
    };
    struct History {
        std::deque<CL::SongLog> undo;  // the log before each step, oldest first
        std::deque<CL::SongLog> redo;  // the log after each undone step, the next to redo last
    };

    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    bool Chance(unsigned percent) { return Below(100) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[Below(from.size())];
    }

    const std::string& Song() const { return editor_.GetSelectedSongNumber(); }
    std::uint32_t LastTick() const {
        for (const SongShape& song : kSongs) {
            if (Song() == song.number) {
                return song.bars * kBar;
            }
        }
        throw Broken("song " + Song() + " is selected, which the show does not have");
    }
    const CL::SongLog& SelectedLog() const { return editor_.GetChangeLog().GetSongLog(Song()); }

    void Note(const std::string& step) { steps_.push_back("song " + Song() + ": " + step); }

    // Mostly on a beat, sometimes anywhere in the song, now and then just past its end.
    std::uint32_t RandomTick() {
        const std::uint32_t last = LastTick();
        const std::size_t kind = Below(20);
        if (kind == 0) {
            return last + static_cast<std::uint32_t>(Below(3 * kBeat));
        }
        if (kind < 6) {
            return static_cast<std::uint32_t>(Below(last + 1));
        }
        return static_cast<std::uint32_t>(Below(last / kBeat + 1)) * kBeat;
    }
    std::uint32_t RandomEnd(std::uint32_t start) {
        if (Chance(5)) {
            return start -
                   static_cast<std::uint32_t>(Below(std::min<std::uint32_t>(start, 960) + 1));
        }
        return Chance(60) ? start + static_cast<std::uint32_t>(1 + Below(4)) * kBeat
                          : start + static_cast<std::uint32_t>(1 + Below(4000));
    }
    int RandomInt() { return static_cast<int>(Below(45)) - 3; }
    double RandomFactor() {
        if (Chance(3)) {
            return std::nan("");
        }
        return Chance(50) ? 0.5 + 0.25 * static_cast<double>(Below(7))
                          : 0.3 + 2.0 * static_cast<double>(Below(1001)) / 1000.0;
    }
    std::string RandomText() {
        return Pick<std::string>({"", "Intro", "Verse 2", "Coda \xE2\x80\x93 \xC3\xBC", "A"});
    }
    CL::OscProperties RandomCue() {
        return {Pick<std::string>({"/brix/volume -6", "/go", "", "/brix/fadeto -10 5"}),
                Pick<std::string>({"NETWORK0", "NETWORK1", ""})};
    }

    cmn::BrixEvent RandomEvent(const std::string& id) {
        const std::uint32_t start = RandomTick();
        switch (Below(10)) {
        case 0: return CL::Vamp(start, RandomEnd(start), id, RandomInt());
        case 1: return CL::Repeat(start, RandomEnd(start), id, RandomInt());
        case 2: return CL::Cut(start, RandomEnd(start), id, RandomInt());
        case 3: return CL::Transpose(start, RandomEnd(start), id, RandomInt());
        case 4: return CL::Marker(start, RandomText(), id);
        case 5: return CL::TempoScale(start, RandomEnd(start), id, RandomFactor());
        case 6: return CL::Click(start, RandomEnd(start), id, RandomInt());
        case 7: return CL::Fermata(start, RandomEnd(start), id, RandomInt());
        case 8: return CL::Caesura(start, id, RandomInt());
        default: return CL::Osc(start, id, RandomCue());
        }
    }

    std::vector<std::string> IdsOfShow() const {
        std::vector<std::string> ids;
        for (const CL::SongLog& log : editor_.GetChangeLog().GetSongLogs()) {
            for (const cmn::BrixEvent& event : log.GetAllEvents()) {
                ids.push_back(event.EventId());
            }
        }
        return ids;
    }

    // An id some event of the show has had (the start log's make sure there is one).
    std::string RandomSeenId() {
        return std::next(seen_.begin(), static_cast<long>(Below(seen_.size())))->first;
    }

    // An event of the selected song, given as the id alone or as the whole stored event; now and
    // then an id that no event or an event of another song has.
    cmn::BrixEvent RandomTarget() {
        const std::vector<cmn::BrixEvent> events = SelectedLog().GetAllEvents();
        if (events.empty() || Chance(4)) {
            cmn::BrixEvent other;
            other.SetEventId(Chance(50) ? "X1" : RandomSeenId());
            return other;
        }
        const cmn::BrixEvent& stored = Pick(events);
        if (Chance(50)) {
            return stored;
        }
        cmn::BrixEvent idOnly;
        idOnly.SetEventId(stored.EventId());
        return idOnly;
    }

    Edit RandomAdd() {
        std::string id;
        const std::size_t choice = Below(20);
        if (choice < 4) {
            const std::vector<std::string> ids = IdsOfShow();
            id = ids.empty() ? "" : Pick(ids);
        } else if (choice < 7) {
            id = RandomSeenId();
        } else if (choice < 10) {
            id = std::string(1, Pick<char>({'L', 'B', 'E', 'S'})) + std::to_string(1 + Below(40));
        }
        const cmn::BrixEvent event = RandomEvent(id);
        const auto owner = seen_.find(id);
        const bool taken =
            !id.empty() && ((owner != seen_.end() && owner->second != Song()) || SongLogsHold(id));
        return {"add " + Describe(event) + (id.empty() ? " (suggested id)" : ""),
                [this, event] {
                    const cmn::BrixEvent added = editor_.AddEvent(event);
                    if (event.EventId().empty()) {
                        Expect(seen_.count(added.EventId()) == 0,
                               "the suggested id " + added.EventId() + " was given before");
                    }
                    return Describe(added);
                },
                taken};
    }

    bool SongLogsHold(const std::string& id) const {
        for (const CL::SongLog& log : editor_.GetChangeLog().GetSongLogs()) {
            if (log.FindEvent(id) != nullptr) {
                return true;
            }
        }
        return false;
    }

    Edit RandomChange() {
        const cmn::BrixEvent target = RandomTarget();
        const std::string of = " of " + target.EventId();
        switch (Below(7)) {
        case 0:
            return {"delete" + of,
                    [this, target] { return Describe(editor_.DeleteEvent(target)); }};
        case 1:
        case 2: {
            const std::uint32_t start = RandomTick();
            const std::uint32_t end = RandomEnd(start);
            const bool left = Chance(40);
            const bool right = Chance(40);
            return {"move" + of + " to " + std::to_string(start) + "-" + std::to_string(end) +
                        (left ? " adjusting left" : "") + (right ? " adjusting right" : ""),
                    [=, this] {
                        return Describe(
                            editor_.EditEventStartEndValues(target, start, end, left, right));
                    }};
        }
        case 3: {
            const std::string text = RandomText();
            return {"text" + of + " \"" + text + "\"",
                    [=, this] { return Describe(editor_.EditEventStringValue(target, text)); }};
        }
        case 4: {
            const int value = RandomInt();
            return {"number" + of + " " + std::to_string(value),
                    [=, this] { return Describe(editor_.EditEventIntValue(target, value)); }};
        }
        case 5: {
            const double factor = RandomFactor();
            std::ostringstream what;
            what << "tempo scale" << of << " " << factor;
            return {what.str(),
                    [=, this] { return Describe(editor_.EditEventFloatValue(target, factor)); }};
        }
        default: {
            const CL::OscProperties cue = RandomCue();
            return {
                "OSC cue" + of + " \"" + cue.Message() + "\" to \"" + cue.NetworkId() + "\"",
                [=, this] { return Describe(editor_.EditEventOscPropertyValues(target, cue)); }};
        }
        }
    }

    Edit RandomEdit() { return Chance(40) ? RandomAdd() : RandomChange(); }

    // Two edits as one change, which the tool keeps or gives up.
    Edit RandomChangeOfTwo() {
        Edit first = RandomEdit();
        Edit second = RandomEdit();
        const bool keep = Chance(80);
        return {"one change of [" + first.what + "] and [" + second.what + "]" +
                    (keep ? "" : ", given up"),
                [this, first, second, keep] {
                    std::string made;
                    editor_.EditAsOneStep([&] {
                        made = first.run() + "; ";
                        made += second.run();
                        return keep;
                    });
                    return keep ? made : std::string("nothing kept");
                }};
    }

    // Runs an edit. A refused one must leave the log, the history and the edited codes as they
    // were; an accepted one makes a step of the selected song's history exactly when it changed the
    // song's log, and changes no other song.
    void Apply(const Edit& edit) {
        const CL::ChangeLog before = editor_.GetChangeLog();
        const bool couldUndo = editor_.CanUndo();
        const bool couldRedo = editor_.CanRedo();
        std::string made;
        try {
            made = edit.run();
        } catch (const CL::EditorError& error) {
            Note(edit.what + " -> refused: " + error.what());
            Expect(editor_.GetChangeLog() == before, "the refused edit changed the log");
            Expect(editor_.CanUndo() == couldUndo && editor_.CanRedo() == couldRedo,
                   "the refused edit changed what can be undone or redone");
            Expect(editor_.GetEditedCodes().empty(), "the refused edit reports edited codes");
            return;
        }
        Note(edit.what + " -> " + made);
        Expect(!edit.mustBeRefused,
               "the edit was not refused, although its id belongs to another event");
        CL::ChangeLog expected = before;
        expected.GetSongLog(Song()) = SelectedLog();
        Expect(editor_.GetChangeLog() == expected, "the edit changed another song");
        History& history = histories_[Song()];
        const CL::SongLog& previous = before.GetSongLog(Song());
        if (SelectedLog() != previous) {
            history.undo.push_back(previous);
            history.redo.clear();
            if (history.undo.size() > CL::Editor::kMaxUndoSteps) {
                history.undo.pop_front();
            }
        }
        CheckHistory();
    }

    void CheckHistory() const {
        const History& history = histories_.at(Song());
        Expect(editor_.CanUndo() == !history.undo.empty(),
               "CanUndo says " + std::to_string(editor_.CanUndo()) + " with " +
                   std::to_string(history.undo.size()) + " steps to undo");
        Expect(editor_.CanRedo() == !history.redo.empty(),
               "CanRedo says " + std::to_string(editor_.CanRedo()) + " with " +
                   std::to_string(history.redo.size()) + " steps to redo");
    }

    // Undo or redo in the selected song: gives back the log on the other side of the model's step,
    // or is refused when there is none.
    void UndoOrRedo(bool undoing, bool note) {
        const char* name = undoing ? "undo" : "redo";
        History& history = histories_[Song()];
        std::deque<CL::SongLog>& from = undoing ? history.undo : history.redo;
        std::deque<CL::SongLog>& to = undoing ? history.redo : history.undo;
        const CL::ChangeLog before = editor_.GetChangeLog();
        try {
            undoing ? editor_.Undo() : editor_.Redo();
        } catch (const CL::EditorError& error) {
            if (note) {
                Note(std::string(name) + " -> refused: " + error.what());
            }
            Expect(from.empty(), std::string(name) + " was refused with a step to take");
            Expect(editor_.GetChangeLog() == before,
                   std::string("the refused ") + name + " changed the log");
            CheckHistory();
            return;
        }
        if (note) {
            Note(name);
        }
        Expect(!from.empty(), std::string(name) + " ran with no step to take");
        to.push_back(before.GetSongLog(Song()));
        CL::ChangeLog expected = before;
        expected.GetSongLog(Song()) = from.back();
        from.pop_back();
        Expect(editor_.GetChangeLog() == expected,
               std::string(name) +
                   " did not give back the song's log as it was, or changed another song");
        CheckHistory();
    }

    // For every song: undo every step (the song's oldest remembered log comes back), redo every
    // step (the latest comes back), and undo the steps that could be redone before, so the sequence
    // goes on where it was.
    void RoundTripAllHistories() {
        const std::string selected = Song();
        for (const SongShape& song : kSongs) {
            editor_.SelectSongLogForEditing(song.number);
            const History& history = histories_[song.number];
            const std::size_t toRedo = history.redo.size();
            const CL::ChangeLog start = editor_.GetChangeLog();
            const std::optional<CL::SongLog> oldest =
                history.undo.empty() ? std::nullopt
                                     : std::optional<CL::SongLog>(history.undo.front());
            Note("undo every step, redo every step, undo " + std::to_string(toRedo));
            while (editor_.CanUndo()) {
                UndoOrRedo(true, false);
            }
            Expect(!oldest || SelectedLog() == *oldest,
                   "undoing every step did not give back the oldest log");
            while (editor_.CanRedo()) {
                UndoOrRedo(false, false);
            }
            for (std::size_t i = 0; i < toRedo; ++i) {
                UndoOrRedo(true, false);
            }
            Expect(editor_.GetChangeLog() == start,
                   "undoing and redoing every step did not end where it began");
        }
        editor_.SelectSongLogForEditing(selected);
    }

    void SelectRandomSong() {
        const std::string song = Chance(5) ? "9" : kSongs[Below(std::size(kSongs))].number;
        const std::string selected = Song();
        try {
            editor_.SelectSongLogForEditing(song);
        } catch (const CL::EditorError& error) {
            Note("select song " + song + " -> refused: " + error.what());
            Expect(Song() == selected, "a refused selection changed the selected song");
            return;
        }
        Note("select song " + song);
        Expect(Song() == song, "the selection did not select song " + song);
        CheckHistory();
    }

    void RandomStep() {
        const std::size_t choice = Below(100);
        if (choice < 30) {
            Apply(RandomAdd());
        } else if (choice < 65) {
            Apply(RandomChange());
        } else if (choice < 70) {
            Apply(RandomChangeOfTwo());
        } else if (choice < 80) {
            UndoOrRedo(true, true);
        } else if (choice < 88) {
            UndoOrRedo(false, true);
        } else if (choice < 99) {
            SelectRandomSong();
        } else {
            RoundTripAllHistories();
        }
    }

    // Every id names one event, the ids of one song were never seen in another, and the log that a
    // save writes reads back equal. A log equal to the one checked last (after a refused edit, say)
    // was checked then.
    void CheckShow() {
        if (editor_.GetChangeLog() == checked_) {
            return;
        }
        std::set<std::string> ids;
        for (const CL::SongLog& log : editor_.GetChangeLog().GetSongLogs()) {
            for (const cmn::BrixEvent& event : log.GetAllEvents()) {
                Expect(ids.insert(event.EventId()).second,
                       "two events have the id " + event.EventId());
                const auto [owner, fresh] = seen_.emplace(event.EventId(), log.GetSongNumber());
                Expect(fresh || owner->second == log.GetSongNumber(),
                       "the id " + event.EventId() + " of song " + owner->second +
                           " names an event of song " + log.GetSongNumber());
            }
        }
        CL::ChangeLog read;
        try {
            read = ReadBack(editor_.GetChangeLog());
        } catch (const std::exception& error) {
            throw Broken(std::string("the saved log does not read back: ") + error.what());
        }
        Expect(read == editor_.GetChangeLog(), "the saved log reads back different");
        checked_ = editor_.GetChangeLog();
    }

    std::string Report(const std::string& broken) const {
        constexpr std::size_t kShown = 300;
        std::ostringstream out;
        out << broken << "\nafter " << steps_.size() << " steps";
        const std::size_t first = steps_.size() > kShown ? steps_.size() - kShown : 0;
        if (first > 0) {
            out << " (the first " << first << " left out)";
        }
        out << ":\n";
        for (std::size_t i = first; i < steps_.size(); ++i) {
            out << "  " << i + 1 << ". " << steps_[i] << "\n";
        }
        return out.str();
    }

    std::mt19937_64 random_;
    CL::Editor editor_;
    std::map<std::string, History> histories_;
    std::map<std::string, std::string> seen_;  // every id seen in the show, with its song
    std::vector<std::string> steps_;
    CL::ChangeLog checked_;  // the log CheckShow checked last
};

std::optional<std::string> RunSeed(std::uint64_t seed, std::size_t steps) {
    std::optional<std::string> broken = Storm(seed).Run(steps);
    if (broken) {
        return "seed " + std::to_string(seed) + ", " + std::to_string(steps) + " steps: " + *broken;
    }
    return std::nullopt;
}

void ExpectSeedsKeepEveryRule(const std::vector<std::uint64_t>& seeds, std::size_t steps) {
    for (const std::uint64_t seed : seeds) {
        if (const std::optional<std::string> broken = RunSeed(seed, steps)) {
            ADD_FAILURE() << *broken;
        }
    }
}

// The fixed seeds, in three tests that CTest can run side by side.
TEST(EditorStorm, ShortSequencesKeepEveryRule) {
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        seeds.push_back(seed);
    }
    ExpectSeedsKeepEveryRule(seeds, 300);
}

// Long enough for song 1's history to forget its oldest steps.
TEST(EditorStorm, ALongSequenceKeepsEveryRule) { ExpectSeedsKeepEveryRule({1001}, 3000); }

// Each seed that once failed, and how.
TEST(EditorStorm, SeedsThatFailedKeepEveryRule) {
    // A change of two edits that undid each other made a step of the history.
    ExpectSeedsKeepEveryRule({100026, 100244}, 2000);
}

// A whole decimal number above 0; empty for anything else.
std::optional<std::uint64_t> PositiveNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

int LongRun(int argc, char** argv) {
    std::map<std::string, std::uint64_t> options{{"--seed", 1}, {"--steps", 0}, {"--length", 2000}};
    for (int i = 1; i < argc; i += 2) {
        const auto option = options.find(argv[i]);
        if (option == options.end() || i + 1 >= argc) {
            std::cerr << "usage: " << argv[0]
                      << " [gtest flags] | --steps N [--seed N] [--length N]\n";
            return 2;
        }
        const std::optional<std::uint64_t> value = PositiveNumber(argv[i + 1]);
        if (!value) {
            std::cerr << option->first << " needs a whole number above 0, not \"" << argv[i + 1]
                      << "\"\n";
            return 2;
        }
        option->second = *value;
    }
    if (options["--steps"] == 0) {
        std::cerr << "--steps is missing\n";
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    std::uint64_t done = 0;
    std::uint64_t seed = options["--seed"];
    std::uint64_t failures = 0;
    while (done < options["--steps"]) {
        const std::size_t steps = std::min(options["--length"], options["--steps"] - done);
        if (const std::optional<std::string> broken = RunSeed(seed, steps)) {
            std::cout << *broken << std::endl;
            ++failures;
        }
        done += steps;
        ++seed;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << done << " steps in " << seed - options["--seed"] << " sequences (seeds "
              << options["--seed"] << " to " << seed - 1 << "): " << failures << " failed, "
              << seconds << " s\n";
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace editor_storm_tests

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return argc > 1 ? editor_storm_tests::LongRun(argc, argv) : RUN_ALL_TESTS();
}
