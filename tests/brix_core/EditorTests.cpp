/*
 * Tests CL::Editor, which edits the change log of a show's songs built by the change-log fixtures.
 * Edits are written as scripts of Step closures. Each script is replayed on a fresh editor, either
 * in full or up to any one step, so that the same script can check final event sets, exact undo
 * and redo, and return values. Further cases check that refused edits throw EditorError and change
 * nothing, including the history. The history cases cover per-song undo stacks, the depth cap,
 * grouped edits through EditAsOneStep and ids unique across the show. Queries for suggested ids,
 * networks, bar and beat ticks and the version are tested last.
 */
#include "ChangeLogFixtures.h"

#include <brix_core/Editor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace editor_tests {
namespace {

using namespace change_log_fixtures;

// ---- edit scripts ------------------------------------------------------------------------------

struct Step {
    // Holds one editor call with its arguments captured by value, so the same Step can run any
    // number of times on different editors.
    std::function<void(CL::Editor&)> run;
    // Set only by Undo() and Redo(). The undo-after-every-edit test skips these steps because they
    // are not edits that could be taken back.
    bool undoOrRedo = false;
};

// An event that carries only an id: edits must find the stored event by it.
cmn::BrixEvent Ref(const std::string& id) {
    // Every other field keeps its default, so an edit given this event can only succeed if the
    // editor looks up the stored event by id rather than reading position or value from the
    // argument.
    cmn::BrixEvent event;
    event.SetEventId(id);
    return event;
}

// The event is copied into the closure, so later changes to the caller's object do not reach the
// step.
Step Add(const cmn::BrixEvent& event) {
    return {[event](CL::Editor& e) { e.AddEvent(event); }};
}
// Deletes by id alone, so the refusal for an unknown or already deleted id comes from the lookup.
Step Delete(const std::string& id) {
    return {[id](CL::Editor& e) { e.DeleteEvent(Ref(id)); }};
}
// The left and right flags choose which edge moves. Traced in the scripts, a Cut at 1920-3840
// moved to (960, 1000) with only left set becomes 960-3840. Moving it to (0, 5000) with only right
// set then gives 960-5000. With both flags set, or with neither, both edges move.
Step Move(const cmn::BrixEvent& event, std::uint32_t start, std::uint32_t end, bool left = false,
          bool right = false) {
    return {[=](CL::Editor& e) { e.EditEventStartEndValues(event, start, end, left, right); }};
}
// The id overload wraps the id in Ref, while the first overload passes a whole event. The
// stale-event script uses the first overload with kCue after kCue has already been moved.
Step Move(const std::string& id, std::uint32_t start, std::uint32_t end, bool left = false,
          bool right = false) {
    return Move(Ref(id), start, end, left, right);
}
// Int, Float, Text, Cue and Sfx each reach one value editor. The refusal cases show which kinds
// accept which value.
Step Int(const std::string& id, int value) {
    return {[=](CL::Editor& e) { e.EditEventIntValue(Ref(id), value); }};
}
Step Float(const std::string& id, double value) {
    return {[=](CL::Editor& e) { e.EditEventFloatValue(Ref(id), value); }};
}
Step Text(const std::string& id, const std::string& text) {
    return {[=](CL::Editor& e) { e.EditEventStringValue(Ref(id), text); }};
}
Step Cue(const cmn::BrixEvent& event, const CL::OscProperties& properties) {
    return {[=](CL::Editor& e) { e.EditEventOscPropertyValues(event, properties); }};
}
Step Sfx(const std::string& id) {
    // Always asks for the same effect name. The refusal cases expect it to be refused on the OSC
    // cue S1.
    return {[=](CL::Editor& e) { e.EditEventSFXPropertyValues(Ref(id), CL::SfxProperties("boom")); }};
}
Step Select(const std::string& song) {
    return {[=](CL::Editor& e) { e.SelectSongLogForEditing(song); }};
}
// The trailing true fills undoOrRedo through aggregate initialisation; Redo below does the same.
Step Undo() { return {[](CL::Editor& e) { e.Undo(); }, true}; }
Step Redo() { return {[](CL::Editor& e) { e.Redo(); }, true}; }

// Keeps the order of the input, so replaying adds EveryKind's events in the order they are listed.
std::vector<Step> AddAll(const std::vector<cmn::BrixEvent>& events) {
    std::vector<Step> steps;
    for (const cmn::BrixEvent& event : events) {
        steps.push_back(Add(event));
    }
    return steps;
}

// Copies the event into a cmn::BrixEvent (for a concrete kind, by conversion), applies the change
// to the copy and returns it. This lets a case build an added or expected event with an extra
// field, such as a version target, inline.
template <class Kind>
cmn::BrixEvent With(Kind event, const std::function<void(cmn::BrixEvent&)>& change) {
    cmn::BrixEvent changed = event;
    change(changed);
    return changed;
}

class EditorTest : public ::testing::Test {
protected:
    // Starts from the show of MakeShow() and an empty change log, and selects song "1" at once,
    // because edits are refused until a song is selected.
    EditorTest() : editor(MakeShow(), CL::ChangeLog()) { editor.SelectSongLogForEditing("1"); }

    // Reads song 1 from the log as the editor holds it now, whichever song is currently selected.
    std::vector<cmn::BrixEvent> Events() const {
        return editor.GetChangeLog().GetSongLog("1").GetAllEvents();
    }
    void Run(const std::vector<Step>& steps) { Run(steps, editor); }
    // The static overload runs steps on any editor, so the EditAsOneStep lambdas can drive a local
    // editor instead of the fixture's member.
    static void Run(const std::vector<Step>& steps, CL::Editor& target) {
        for (const Step& step : steps) {
            step.run(target);
        }
    }

    CL::Editor editor;
};

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
    // Compared with the song's events through ById, both sides transformed the same way.
    std::vector<cmn::BrixEvent> expected;
};

// Used by two scripts. In the stale-event script it is passed again after its stored copy was
// moved from 480 to 960.
const CL::Osc kCue(480, "S1", CL::OscProperties("/brix/volume -6", "NETWORK0"));

// Every script starts on an empty song 1. For example, in the mixed undo script: L1 and F1 are
// added and L1 is moved to 3840-5760. Undo takes back the move, a second Undo takes back F1's add
// and Redo restores F1. Int("L1", 4) then drops the redo. The result is L1 at 0-1920 with 4, plus
// F1.
std::vector<ScriptCase> Scripts() {
    return {
        {"add one event of every kind", AddAll(EveryKind()), EveryKind()},
        {"move regions and single-position events (a single event ignores the end)",
         {Add(CL::Click(0, 1920, "L1", 2)), Add(CL::Marker(960, "Intro", "E1")),
          Add(CL::Caesura(2000, "N1", 0)), Add(CL::Osc(0, "S1", {})), Move("L1", 3840, 5760),
          Move("E1", 100, 9999), Move("N1", 4000, 4275), Move("S1", 15360, 0)},
         {CL::Click(3840, 5760, "L1", 2), CL::Marker(100, "Intro", "E1"), CL::Caesura(4000, "N1", 0),
          CL::Osc(15360, "S1", {})}},
        {"an adjusted edge moves alone; the other edge keeps its stored tick",
         {Add(CL::Cut(1920, 3840, "B1", 0)), Move("B1", 960, 1000, true, false),
          Move("B1", 0, 5000, false, true), Add(CL::Repeat(7680, 9600, "A1", 2)),
          Move("A1", 5760, 9000, true, true)},
         {CL::Cut(960, 5000, "B1", 0), CL::Repeat(5760, 9000, "A1", 2)}},
        {"change the value of every kind that has one",
         {Add(CL::Vamp(0, 960, "@1", 2)), Int("@1", 0), Add(CL::Repeat(960, 1920, "A1", 2)),
          Int("A1", 4), Add(CL::Transpose(0, 1920, "C1", 1)), Int("C1", -5),
          Add(CL::Click(0, 1920, "L1", 8)), Int("L1", 4), Add(CL::TempoScale(0, 1920, "F1", 1.0)),
          Float("F1", 0.5), Add(CL::Marker(0, "A", "E1")), Text("E1", "Bridge"), Add(kCue),
          Cue(Ref("S1"), CL::OscProperties("/brix/fadeto -10 5", "NETWORK1")),
          Add(CL::Caesura(480, "N1", 0)), Int("N1", 1), Add(CL::Cut(1920, 2880, "B1", 0)),
          Int("B1", 7), Add(CL::Fermata(1920, 2880, "M1", 0)), Int("M1", 3)},
         {CL::Vamp(0, 960, "@1", 0), CL::Repeat(960, 1920, "A1", 4), CL::Transpose(0, 1920, "C1", -5),
          CL::Click(0, 1920, "L1", 4), CL::TempoScale(0, 1920, "F1", 0.5),
          CL::Marker(0, "Bridge", "E1"), CL::Osc(480, "S1", {"/brix/fadeto -10 5", "NETWORK1"}),
          CL::Caesura(480, "N1", 1), CL::Cut(1920, 2880, "B1", 7), CL::Fermata(1920, 2880, "M1", 3)}},
        {"delete, then add again under the same id",
         {Add(CL::Cut(0, 1920, "B1", 0)), Delete("B1"), Add(CL::Cut(0, 960, "B1", 0))},
         {CL::Cut(0, 960, "B1", 0)}},
        {"undo and redo in mixed orders; a new edit forgets what could be redone",
         {Add(CL::Click(0, 1920, "L1", 2)), Add(CL::TempoScale(1920, 3840, "F1", 0.9)),
          Move("L1", 3840, 5760), Undo(), Undo(), Redo(), Int("L1", 4)},
         {CL::Click(0, 1920, "L1", 4), CL::TempoScale(1920, 3840, "F1", 0.9)}},
        {"undoing a delete brings the event back",
         {Add(CL::Repeat(0, 7680, "A1", 2)), Add(CL::Vamp(1920, 3840, "@1", 0)), Delete("A1"),
          Undo()},
         {CL::Repeat(0, 7680, "A1", 2), CL::Vamp(1920, 3840, "@1", 0)}},
        {"an edit made with the event as it was before an earlier edit acts on it as it is now",
         {Add(kCue), Move(kCue, 960, 960), Cue(kCue, CL::OscProperties("/brix/fadeout 3", "N2"))},
         {CL::Osc(960, "S1", {"/brix/fadeout 3", "N2"})}},
        {"value regions may touch, loops may nest (equal edges too), cuts and skips may overlap",
         {Add(CL::Click(0, 1920, "L1", 2)), Add(CL::Click(1920, 3840, "L2", 4)),
          Add(CL::Repeat(0, 7680, "A1", 2)), Add(CL::Vamp(1920, 3840, "@1", 0)),
          Add(CL::Repeat(0, 1920, "A2", 3)), Add(CL::Cut(960, 2880, "B1", 0)),
          Add(CL::Fermata(0, 7680, "M1", 0)), Add(CL::Cut(0, 1000, "B2", 0))},
         {CL::Click(0, 1920, "L1", 2), CL::Click(1920, 3840, "L2", 4), CL::Repeat(0, 7680, "A1", 2),
          CL::Vamp(1920, 3840, "@1", 0), CL::Repeat(0, 1920, "A2", 3), CL::Cut(960, 2880, "B1", 0),
          CL::Fermata(0, 7680, "M1", 0), CL::Cut(0, 1000, "B2", 0)}},
        {"events keep their version target through edits",
         {Add(With(CL::Caesura(960, "N1", 0), [](cmn::BrixEvent& e) { e.SetVersionTarget(1); })),
          Move("N1", 1440, 1440)},
         {With(CL::Caesura(1440, "N1", 0), [](cmn::BrixEvent& e) { e.SetVersionTarget(1); })}},
    };
}

TEST_F(EditorTest, EditScriptsEndInTheExpectedEventSets) {
    for (const ScriptCase& script : Scripts()) {
        // A new editor for each script, so no history or id carries over between cases.
        CL::Editor fresh(MakeShow(), CL::ChangeLog());
        fresh.SelectSongLogForEditing("1");
        for (const Step& step : script.steps) {
            step.run(fresh);
        }
        EXPECT_EQ(ById(fresh.GetChangeLog().GetSongLog("1").GetAllEvents()), ById(script.expected))
            << script.name;
        // Song 2 must stay empty, which shows edits reach only the selected song.
        EXPECT_TRUE(fresh.GetChangeLog().GetSongLog("2").GetAllEvents().empty()) << script.name;
    }
}

// After every edit of every script, undo gives back the song's log exactly as it was before the
// edit (order included) and redo the log exactly as the edit left it.
TEST_F(EditorTest, UndoAfterEveryEditOfEveryScriptRestoresTheExactPreviousLog) {
    for (const ScriptCase& script : Scripts()) {
        // For each edit step, the steps before it are replayed on a fresh editor. The whole
        // SongLog is snapshotted before and after that edit, so the undo and redo comparisons
        // include event order.
        for (std::size_t last = 0; last < script.steps.size(); ++last) {
            // Undo and Redo steps are only replayed as part of later prefixes, never tested
            // themselves.
            if (script.steps[last].undoOrRedo) {
                continue;
            }
            CL::Editor fresh(MakeShow(), CL::ChangeLog());
            fresh.SelectSongLogForEditing("1");
            for (std::size_t i = 0; i < last; ++i) {
                script.steps[i].run(fresh);
            }
            const CL::SongLog before = fresh.GetChangeLog().GetSongLog("1");
            script.steps[last].run(fresh);
            const CL::SongLog after = fresh.GetChangeLog().GetSongLog("1");
            // An edit that leaves the log unchanged makes no history step, so an Undo here would
            // take back an earlier edit instead.
            if (after == before) {
                continue;  // an edit that changed nothing
            }
            fresh.Undo();
            EXPECT_EQ(fresh.GetChangeLog().GetSongLog("1"), before) << script.name << ", step " << last;
            fresh.Redo();
            EXPECT_EQ(fresh.GetChangeLog().GetSongLog("1"), after) << script.name << ", step " << last;
        }
    }
}

TEST_F(EditorTest, EachEditReturnsTheEventAsStoredAfterIt) {
    // AddEvent returns the event as stored, and each edit returns the event as it stands after the
    // edit. DeleteEvent returns the event that was removed.
    const cmn::BrixEvent added = editor.AddEvent(CL::Vamp(0, 960, "@1", 2));
    EXPECT_EQ(added, CL::Vamp(0, 960, "@1", 2));
    EXPECT_EQ(editor.EditEventStartEndValues(Ref("@1"), 960, 1920, false, false),
              CL::Vamp(960, 1920, "@1", 2));
    EXPECT_EQ(editor.EditEventIntValue(Ref("@1"), 5), CL::Vamp(960, 1920, "@1", 5));
    EXPECT_EQ(editor.DeleteEvent(Ref("@1")), CL::Vamp(960, 1920, "@1", 5));
    EXPECT_TRUE(Events().empty());
}

TEST_F(EditorTest, AnEventWithoutAnIdGetsTheSuggestedOne) {
    editor.AddEvent(CL::Click(0, 1920, "L1", 2));
    // An empty id is replaced by the suggested one. With L1 already present, the next Click gets
    // L2.
    const cmn::BrixEvent added = editor.AddEvent(CL::Click(1920, 3840, "", 4));
    EXPECT_EQ(added.EventId(), "L2");
    EXPECT_EQ(ById(Events()), ById({CL::Click(0, 1920, "L1", 2), CL::Click(1920, 3840, "L2", 4)}));
}

// ---- refusals ----------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::vector<Step> setup;  // after every kind was added to song 1
    // Must throw CL::EditorError after the setup steps have run.
    Step action;
    const char* message;      // part of what()
};

// Song 1 is given every kind, then the setup steps run. The whole change log and the CanUndo and
// CanRedo flags are snapshotted. The action must throw with the message as part of what(), and
// afterwards the log, the edited codes and both flags must be unchanged. A setup step that throws
// escapes the loop and fails the test.
TEST_F(EditorTest, RefusedEditsThrowAReadableEditorErrorAndChangeNothing) {
    // A Marker is a single-position kind. Giving it an end of its own makes the add refused.
    cmn::BrixEvent twoPositions = CL::Marker(960, "Two", "E9");
    twoPositions.SetEnd(1920);
    // The song-end cases bound song 1: a Cut ending at 15361 and a Caesura at 15361 are refused,
    // while the scripts accept an OSC cue moved to 15360.
    const std::vector<RefusalCase> cases = {
        {"end before start", {}, Move("L1", 1920, 960), "The end of a Click must come after its start."},
        {"a region of no length", {}, Add(CL::Cut(13440, 13440, "B9", 0)),
         "The end of a Cut must come after its start."},
        {"a region past the song's end", {}, Move("B1", 14400, 15361),
         "The Cut reaches past the end of song 1."},
        {"a single event past the song's end", {}, Move("N1", 15361, 15361),
         "The Caesura lies past the end of song 1."},
        {"a single event with an end of its own", {}, Add(twoPositions), "has one position"},
        {"an id the song does not have", {}, Int("X9", 1), "Song 1 has no event with id \"X9\""},
        {"an event deleted before", {Delete("B1")}, Move("B1", 0, 960), "has no event with id \"B1\""},
        {"an id the song has already", {}, Add(CL::Cut(13440, 14400, "L1", 0)),
         "An event with id \"L1\" already exists."},
        {"an id another song has", {Select("2"), Add(CL::Cut(0, 960, "B7", 0)), Select("1")},
         Add(CL::Cut(13440, 14400, "B7", 0)), "An event with id \"B7\" already exists."},
        {"the id of a deleted event of another song", {Delete("L1"), Select("2")},
         Add(CL::Click(0, 960, "L1", 2)), "The id \"L1\" was given to an event of song 1"},
        {"overlapping clicks", {}, Add(CL::Click(960, 2880, "L2", 4)),
         "A Click must not overlap another Click (id \"L1\")."},
        {"overlapping tempo scales", {}, Add(CL::TempoScale(3000, 4000, "F2", 1.0)),
         "A Tempo Scale must not overlap another Tempo Scale (id \"F1\")."},
        {"overlapping transpositions", {}, Add(CL::Transpose(5000, 6000, "C2", 1)),
         "A Transposition must not overlap another Transposition (id \"C1\")."},
        {"a vamp crossing a repeat", {}, Add(CL::Vamp(8640, 10560, "@2", 1)),
         "A Vamp must not partly overlap the Repeat (id \"A1\")"},
        {"a repeat moved across a vamp", {}, Move("A1", 8640, 10560), "partly overlap the Vamp"},
        {"two caesuras at one tick", {}, Add(CL::Caesura(2000, "N2", 0)),
         "There is already a Caesura at this position (id \"N1\")."},
        {"a tempo scale above 200%", {}, Float("F1", 2.5), "between 50% and 200%"},
        {"a tempo scale that is no number", {}, Float("F1", std::nan("")), "between 50% and 200%"},
        {"a negative vamp count", {}, Int("@1", -1), "A vamp count cannot be negative"},
        {"a repeat played no time", {}, Int("A1", 0), "at least once"},
        {"a click of no length", {}, Int("L1", 0), "A click must sound"},
        {"text on a cut", {}, Text("B1", "x"), "A Cut has no text to change."},
        {"a tempo scale on a click", {}, Float("L1", 1.0), "A Click has no tempo scale to change."},
        {"a number on a marker", {}, Int("E1", 3), "A Marker has no number to change."},
        {"an OSC command on a caesura", {}, Cue(Ref("N1"), {"/go", "N"}),
         "A Caesura has no OSC command to change."},
        {"a sound effect on any kind", {}, Sfx("S1"), "An OSC Cue has no sound effect to change."},
        {"an event of no change-log kind", {}, Add(cmn::BrixEvent()),
         "Events of code 0 cannot be kept in the change log."},
        {"nothing to undo", {Undo(), Undo(), Undo(), Undo(), Undo(), Undo(), Undo(), Undo(), Undo(),
                             Undo()},
         Undo(), "There is nothing to undo in song 1."},
        {"nothing to redo", {}, Redo(), "There is nothing to redo in song 1."},
    };
    // A fresh editor for each case, so an earlier refusal cannot leave state behind.
    for (const RefusalCase& c : cases) {
        CL::Editor fresh(MakeShow(), CL::ChangeLog());
        fresh.SelectSongLogForEditing("1");
        for (const cmn::BrixEvent& event : EveryKind()) {
            fresh.AddEvent(event);
        }
        for (const Step& step : c.setup) {
            step.run(fresh);
        }
        // Copies the whole change log, so a change to any song, not only song 1, would fail the
        // comparison.
        const CL::ChangeLog before = fresh.GetChangeLog();
        const bool couldUndo = fresh.CanUndo();
        const bool couldRedo = fresh.CanRedo();
        try {
            c.action.run(fresh);
            // Reached only when the action did not throw.
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const CL::EditorError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(fresh.GetChangeLog(), before) << c.name;
        // A refused edit must not leave any code behind as edited.
        EXPECT_TRUE(fresh.GetEditedCodes().empty()) << c.name;
        EXPECT_EQ(fresh.CanUndo(), couldUndo) << c.name;
        EXPECT_EQ(fresh.CanRedo(), couldRedo) << c.name;
    }
}

TEST(Editor, EditsNeedASelectedSongOfTheShow) {
    CL::Editor editor(MakeShow(), CL::ChangeLog());
    // With no song selected, the add is refused, no history step is made and no events exist.
    EXPECT_THROW(editor.AddEvent(CL::Cut(0, 960, "B1", 0)), CL::EditorError);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_TRUE(editor.GetEventsByEventId().empty());
    try {
        editor.SelectSongLogForEditing("7");
        ADD_FAILURE() << "song 7 selected";
    } catch (const CL::EditorError& error) {
        // Selecting a song the show lacks is refused, and the selection stays empty afterwards.
        EXPECT_STREQ(error.what(), "The show has no song \"7\".");
    }
    EXPECT_EQ(editor.GetSelectedSongNumber(), "");
}

TEST(Editor, SongsOfTheShowThatTheLogLacksGetAnEmptyLog) {
    CL::ChangeLog log;
    CL::SongLog one("1", "Old name");
    one.AddCut(CL::Cut(0, 960, "B1", 0));
    log.AddSongLog(one);
    // The loaded log has song 1 only. Selecting song 2 of the show gives it an empty log that can
    // be edited.
    CL::Editor editor(MakeShow(), log);
    editor.SelectSongLogForEditing("2");
    EXPECT_EQ(editor.AddEvent(CL::Cut(0, 960, "B2", 0)).EventId(), "B2");
    EXPECT_EQ(editor.GetChangeLog().GetSongLogs().size(), 2u);
    // Song 1's entry stays equal to the loaded one, its name "Old name" included.
    EXPECT_EQ(editor.GetChangeLog().GetSongLog("1"), one);
}

// ---- history -----------------------------------------------------------------------------------

TEST_F(EditorTest, UndoAndRedoReturnTheAppliedItemsAndTheirCodes) {
    editor.AddEvent(CL::Click(0, 1920, "L1", 2));
    // The click's code, 76, is listed as edited after the add.
    EXPECT_EQ(editor.GetEditedCodes(), (std::vector<int>{76}));
    editor.EditEventStartEndValues(Ref("L1"), 1920, 3840, false, false);

    // Each HistoryItem holds the song number, the event before the applied change and the event
    // after it. Undoing the move therefore lists the moved click first and the original click
    // second.
    const std::list<CL::HistoryItem> undone = editor.Undo();
    const std::list<CL::HistoryItem> expectedUndo{
        {"1", CL::Click(1920, 3840, "L1", 2), CL::Click(0, 1920, "L1", 2)}};
    EXPECT_EQ(undone, expectedUndo);
    EXPECT_EQ(CL::GetAffectedCodes(undone), (std::vector<int>{76}));
    // Undo leaves the edited codes as they were.
    EXPECT_EQ(editor.GetEditedCodes(), (std::vector<int>{76}));

    // Redo lists the same pair as the undo, in the opposite order.
    const std::list<CL::HistoryItem> redone = editor.Redo();
    const std::list<CL::HistoryItem> expectedRedo{
        {"1", CL::Click(0, 1920, "L1", 2), CL::Click(1920, 3840, "L1", 2)}};
    EXPECT_EQ(redone, expectedRedo);

    editor.Undo();
    editor.Undo();  // the add: the item turns into a removal
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_TRUE(editor.CanRedo());
}

TEST(Editor, AffectedCodesAreAscendingAndDistinct) {
    // A missing first event stands for an add and a missing second event for a removal. Codes are
    // taken from both sides of every item, across songs.
    const std::list<CL::HistoryItem> items{
        {"1", std::nullopt, CL::Marker(0, "A", "E1")},
        {"1", CL::Cut(0, 960, "B1", 0), std::nullopt},
        {"1", CL::Marker(0, "A", "E2"), CL::Marker(960, "A", "E2")},
        {"2", CL::Vamp(0, 960, "@1", 0), CL::Vamp(0, 1920, "@1", 0)},
    };
    // The two Markers share a code, so four items give three distinct codes, in ascending order.
    EXPECT_EQ(CL::GetAffectedCodes(items), (std::vector<int>{64, 66, 69}));
    EXPECT_TRUE(CL::GetAffectedCodes({}).empty());
}

TEST_F(EditorTest, EachSongHasItsOwnHistory) {
    // The song-1 add must not become undoable from song 2.
    editor.AddEvent(CL::Cut(0, 960, "B1", 0));
    editor.SelectSongLogForEditing("2");
    EXPECT_FALSE(editor.CanUndo());
    editor.AddEvent(CL::Cut(0, 960, "B2", 0));
    // Undo in song 2 takes back only song 2's add; song 1 keeps its Cut.
    editor.Undo();
    EXPECT_TRUE(editor.GetChangeLog().GetSongLog("2").GetCuts().empty());
    EXPECT_EQ(editor.GetChangeLog().GetSongLog("1").GetCuts().size(), 1u);
    editor.SelectSongLogForEditing("1");
    EXPECT_TRUE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
}

// An id once given to an event of one song never names an event of another, whatever either song's
// undo and redo bring back, so the saved log always reads back.
TEST(Editor, UndoAndRedoNeverGiveTwoEventsOfTheShowOneId) {
    // A loaded log in which song 1 already holds L1 and L2, with no history behind them.
    CL::ChangeLog loaded;
    CL::SongLog one("1", "Song 1");
    one.AddClick(CL::Click(0, 960, "L1", 2));
    one.AddClick(CL::Click(960, 1920, "L2", 2));
    loaded.AddSongLog(one);
    struct Case {
        const char* name;
        CL::ChangeLog start;
        std::vector<Step> steps;
    };
    // Each case leaves a song-1 id free for the moment, through a delete or an undone add, and has
    // song 2 add a click with an empty id. Song 1's undo or redo then brings its own event back.
    // Since deleted and undone ids stay taken, the two songs must never share an id.
    const std::vector<Case> cases{
        {"a deleted click brought back after another song's new click took the free id",
         {},
         {Select("1"), Add(CL::Click(0, 960, "L1", 2)), Add(CL::Click(960, 1920, "L2", 2)),
          Delete("L1"), Select("2"), Add(CL::Click(0, 960, "", 2)), Select("1"), Undo()}},
        {"the same with the clicks of the loaded log", loaded,
         {Select("1"), Delete("L1"), Select("2"), Add(CL::Click(0, 960, "", 2)), Select("1"), Undo()}},
        {"an undone add redone after another song's new click took its id",
         {},
         {Select("1"), Add(CL::Click(0, 960, "", 2)), Undo(), Select("2"), Add(CL::Click(0, 960, "", 2)),
          Select("1"), Redo()}},
    };
    for (const Case& c : cases) {
        CL::Editor editor(MakeShow(), c.start);
        for (const Step& step : c.steps) {
            step.run(editor);
        }
        try {
            // The log must survive a round trip through ReadBack unchanged. A throw from reading
            // back is turned into a failure with its message.
            EXPECT_EQ(ReadBack(editor.GetChangeLog()), editor.GetChangeLog()) << c.name;
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.name << ": the saved log does not read back: " << error.what();
        }
    }
}

TEST_F(EditorTest, AnEditThatChangesNothingMakesNoStep) {
    editor.AddEvent(CL::Cut(0, 960, "B1", 0));
    // Same edges and same count as stored, so neither edit changes anything.
    editor.EditEventStartEndValues(Ref("B1"), 0, 960, false, false);
    editor.EditEventIntValue(Ref("B1"), 0);
    EXPECT_TRUE(editor.GetEditedCodes().empty());
    // This Undo takes back the add, so afterwards nothing is undoable, which shows the two no-op
    // edits made no step.
    editor.Undo();
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(EditorTest, TheHistoryKeepsTheLatestSteps) {
    // One add and kMaxUndoSteps + 4 count edits make kMaxUndoSteps + 5 steps. Only the newest
    // kMaxUndoSteps are kept.
    editor.AddEvent(CL::Repeat(0, 960, "A1", 1));
    for (int count = 2; count <= static_cast<int>(CL::Editor::kMaxUndoSteps) + 5; ++count) {
        editor.EditEventIntValue(Ref("A1"), count);
    }
    std::size_t undone = 0;
    while (editor.CanUndo()) {
        editor.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, CL::Editor::kMaxUndoSteps);
    // With K = kMaxUndoSteps, the counts run 2 to K + 5. Undoing the K newest edits leaves the
    // edit to 5 applied. The add and the edits to 2, 3, 4 and 5 are the 5 steps that were dropped.
    EXPECT_EQ(editor.GetChangeLog().GetSongLog("1").GetRepeats().at(0).int_value(), 5);
}

// A change of several edits (a tool's move and new value) is one step: kept whole, or, when one of
// its edits is refused or it reports failure, not at all, with the history as it was: the steps to
// redo, and the oldest step of a full history.
TEST_F(EditorTest, AChangeOfSeveralEditsIsOneStepOrNothing) {
    struct Case {
        const char* name;
        std::vector<Step> edits;
        bool reportsFailure;  // the change answers false after its edits
        // What EditAsOneStep is expected to return; false also when an inner edit is refused.
        bool kept;
        // The edited codes afterwards. These are empty when the change is dropped or its edits
        // cancel out.
        std::vector<int> codes;
    };
    // The repeat A1 lies over 7680-9600 with a count of 3; the vamp @1 over 9600-11520.
    const std::vector<Case> cases{
        {"moved and counted", {Move("A1", 5760, 7680), Int("A1", 5)}, false, true, {65}},
        {"moved, the count kept", {Move("A1", 5760, 7680), Int("A1", 3)}, false, true, {65}},
        {"the count kept, then moved", {Int("A1", 3), Move("A1", 5760, 7680)}, false, true, {65}},
        {"a marker moved and a cut changed", {Move("E1", 100, 100), Int("B1", 3)}, false, true, {66, 69}},
        {"nothing changed", {Move("A1", 7680, 9600), Int("A1", 3)}, false, true, {}},
        {"moved away and back", {Move("A1", 5760, 7680), Move("A1", 7680, 9600)}, false, true, {}},
        {"moved, the count refused", {Move("A1", 5760, 7680), Int("A1", 0)}, false, false, {}},
        {"refused at the move", {Move("A1", 8640, 10560), Int("A1", 5)}, false, false, {}},
        {"moved and counted, then given up", {Move("A1", 5760, 7680), Int("A1", 5)}, true, false, {}},
    };
    // Each case runs twice: once after a full history, where a kept change must push out the
    // oldest step, and once with a step waiting to be redone.
    for (const bool fullHistory : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fullHistory ? ", full history" : ", a step to redo"));
            CL::Editor fresh(MakeShow(), CL::ChangeLog());
            fresh.SelectSongLogForEditing("1");
            for (const cmn::BrixEvent& event : EveryKind()) {
                fresh.AddEvent(event);
            }
            if (fullHistory) {
                for (std::size_t i = 0; i < CL::Editor::kMaxUndoSteps; ++i) {
                    // The count alternates between 1 and 0, so every edit changes B1 and makes a
                    // step. An edit to the same value would make none.
                    fresh.EditEventIntValue(Ref("B1"), static_cast<int>((i + 1) % 2));
                }
            } else {
                fresh.EditEventStringValue(Ref("E1"), "Redo me");
                // The string edit is undone at once, leaving one step to redo that a kept change
                // must drop and a dropped change must keep.
                fresh.Undo();
            }
            const CL::ChangeLog before = fresh.GetChangeLog();

            bool kept = false;
            try {
                // A refused inner edit throws out of EditAsOneStep. kept then stays false, as the
                // refused cases expect.
                kept = fresh.EditAsOneStep([&] {
                    Run(c.edits, fresh);
                    return !c.reportsFailure;
                });
            } catch (const CL::EditorError&) {
                EXPECT_FALSE(c.kept) << "refused";
            }
            EXPECT_EQ(kept, c.kept);
            EXPECT_EQ(fresh.GetEditedCodes(), c.codes);
            const auto undoSteps = [&fresh] {
                std::size_t steps = 0;
                while (fresh.CanUndo()) {
                    fresh.Undo();
                    ++steps;
                }
                return steps;
            };
            // A dropped change, or one whose edits cancel out, must leave the log and the history
            // exactly as before.
            if (!c.kept || c.codes.empty()) {
                EXPECT_EQ(fresh.GetChangeLog(), before);
                // The history is as it was: the step to redo, or every step of the full history.
                if (!fullHistory) {
                    ASSERT_TRUE(fresh.CanRedo());
                    fresh.Redo();
                    EXPECT_EQ(fresh.GetChangeLog().GetSongLog("1").FindEvent("E1")->value(), "Redo me");
                    fresh.Undo();
                }
                // Undo counts: a full history still has all kMaxUndoSteps. Otherwise only the adds
                // of EveryKind are undoable, because the string edit sits on the redo side.
                EXPECT_EQ(undoSteps(), fullHistory ? CL::Editor::kMaxUndoSteps : EveryKind().size());
            } else {
                // A kept change is one step: it clears the redo, one Undo gives back the earlier
                // log and Redo gives back the change.
                const CL::ChangeLog after = fresh.GetChangeLog();
                EXPECT_NE(after, before);
                EXPECT_FALSE(fresh.CanRedo());
                fresh.Undo();
                EXPECT_EQ(fresh.GetChangeLog(), before) << "one undo takes the whole change back";
                fresh.Redo();
                EXPECT_EQ(fresh.GetChangeLog(), after);
                // One step on top of those before (the oldest of a full history gave way to it).
                EXPECT_EQ(undoSteps(), fullHistory ? CL::Editor::kMaxUndoSteps : EveryKind().size() + 1);
            }
        }
    }
}

TEST_F(EditorTest, AChangeInsideAChangeJoinsIt) {
    editor.AddEvent(CL::Repeat(5760, 7680, "A1", 2));
    const CL::ChangeLog before = editor.GetChangeLog();
    // The inner EditAsOneStep joins the outer one. The outer call returns the inner call's true,
    // so the move and the count form a single step.
    EXPECT_TRUE(editor.EditAsOneStep([&] {
        editor.EditEventStartEndValues(Ref("A1"), 7680, 9600, false, false);
        return editor.EditAsOneStep([&] {
            editor.EditEventIntValue(Ref("A1"), 4);
            return true;
        });
    }));
    EXPECT_EQ(editor.GetChangeLog().GetSongLog("1").FindEvent("A1")->int_value(), 4);
    // A single Undo takes back both the move and the count.
    editor.Undo();
    EXPECT_EQ(editor.GetChangeLog(), before);
}

// ---- ids, networks, bars and beats -------------------------------------------------------------

TEST_F(EditorTest, SuggestedIdsAreTheCodeAndTheLowestNumberNoEventOfTheShowHasHad) {
    // Song 1 has had L1 and L2, and song 2 has L3, so the lowest number free across the show is 4,
    // at any tick.
    editor.AddEvent(CL::Click(0, 960, "L1", 2));
    editor.AddEvent(CL::Click(960, 1920, "L2", 2));
    editor.SelectSongLogForEditing("2");
    editor.AddEvent(CL::Click(0, 960, "L3", 2));
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(0, 76), "L4");
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(99999, 76), "L4");
    // Codes with no events yet start at 1.
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(0, 70), "F1");
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(0, 64), "@1");
    editor.SelectSongLogForEditing("1");
    // A deleted id stays taken, so the suggestion does not fall back to L1.
    editor.DeleteEvent(Ref("L1"));  // an Undo could bring it back
    EXPECT_EQ(editor.GetSuggestedEventIdAtTick(0, 76), "L4");
    // The tempo scale's code is 70 ('F'); 68 is no kind.
    EXPECT_THROW(editor.GetSuggestedEventIdAtTick(0, 68), CL::EditorError);
    // Code 0 is refused like any code that names no kind.
    EXPECT_THROW(editor.GetSuggestedEventIdAtTick(0, 0), CL::EditorError);
}

TEST_F(EditorTest, EventsByIdAreTheSelectedSongsAsStored) {
    for (const cmn::BrixEvent& event : EveryKind()) {
        editor.AddEvent(event);
    }
    editor.SelectSongLogForEditing("2");
    editor.AddEvent(CL::Vamp(0, 960, "@2", 0));
    editor.SelectSongLogForEditing("1");
    // Holds only the selected song's events; song 2's @2 is absent.
    const std::map<std::string, cmn::BrixEvent> events = editor.GetEventsByEventId();
    ASSERT_EQ(events.size(), EveryKind().size());
    for (const cmn::BrixEvent& event : EveryKind()) {
        EXPECT_EQ(events.at(event.EventId()), event);
    }
    EXPECT_EQ(events.count("@2"), 0u);
    // A single-position event is stored with its end equal to its start and is not paired.
    EXPECT_EQ(events.at("N1").end(), events.at("N1").start());
    EXPECT_FALSE(events.at("N1").IsPairedEvent());
}

TEST_F(EditorTest, NetworksAreReplacedWholeAndIdsMustDiffer) {
    const CL::NetworkPathVectorT networks{{"Lights", "NETWORK0", "10.0.0.5", 53000, false},
                                          {"Sound", "NETWORK1", "127.0.0.1", 8001, true}};
    // Replaces the list in both the editor and the log, and makes no undo step.
    editor.UpdateNetworks(networks);
    EXPECT_EQ(editor.GetNetworks(), networks);
    EXPECT_EQ(editor.GetChangeLog().GetNetworks(), networks);
    EXPECT_FALSE(editor.CanUndo());

    const CL::NetworkPathVectorT twice{{"A", "NETWORK2", "1.1.1.1", 1, false},
                                       {"B", "NETWORK2", "2.2.2.2", 2, false}};
    try {
        // Two entries sharing one id are refused, with the id named in the message, and the
        // earlier list stays.
        editor.UpdateNetworks(twice);
        ADD_FAILURE() << "duplicate network id taken";
    } catch (const CL::EditorError& error) {
        EXPECT_NE(std::string(error.what()).find("\"NETWORK2\""), std::string::npos);
    }
    EXPECT_EQ(editor.GetNetworks(), networks);
    // An empty list is accepted and clears the networks.
    editor.UpdateNetworks({});
    EXPECT_TRUE(editor.GetNetworks().empty());
}

TEST(Editor, BarAndBeatQueriesFindTheBeatAtOrBeforeATick) {
    brix_midi::ShowData show = MakeShow();
    // Song "3" starts with its first beat at 240 (a late first record).
    TL::Timeline late;
    late.Add(TL::BarsBeats(240, 1, 1));
    late.Add(TL::BarsBeats(720, 1, 2));
    late.SetLastTickIndex(1200);
    auto song = std::make_shared<brix_midi::SongData>();
    song->SetSongNumber("3");
    song->SetTimeline(late);
    show.AddSong(song);
    auto bare = std::make_shared<brix_midi::SongData>();
    bare->SetSongNumber("4");
    show.AddSong(bare);
    // No song is selected; the queries take the song number and can be called on a const editor.
    const CL::Editor editor(show, CL::ChangeLog());

    struct Case {
        const char* song;
        std::uint32_t tick;
        std::uint32_t floor;
        std::optional<std::uint32_t> lowerOrZero;
    };
    // On song 1, beats fall every 480 ticks up to 14880, and later ticks floor to 14880. The lower
    // query gives 0 when the tick is exactly on a beat and otherwise the floor, for example 1000
    // gives 960. On song 3, a tick before the first beat floors to 240, and the lower query then
    // has no answer.
    const Case cases[] = {
        {"1", 0, 0, 0},          {"1", 479, 0, 0},      {"1", 480, 480, 0},  {"1", 1000, 960, 960},
        {"1", 15359, 14880, 14880}, {"1", 99999, 14880, 14880},
        {"3", 100, 240, std::nullopt}, {"3", 240, 240, 0}, {"3", 700, 240, 240}, {"3", 720, 720, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor.GetBarBeatFloorTick(c.song, c.tick), c.floor) << c.song << " at " << c.tick;
        EXPECT_EQ(editor.GetLowerBarBeatTickOrZeroIfExact(c.song, c.tick), c.lowerOrZero)
            << c.song << " at " << c.tick;
    }
    // An unknown song is refused by both queries.
    EXPECT_THROW(editor.GetBarBeatFloorTick("9", 0), CL::EditorError);
    EXPECT_THROW(editor.GetLowerBarBeatTickOrZeroIfExact("9", 0), CL::EditorError);
    // Song 4 has no beats, so the floor query is refused while the lower query gives no value.
    EXPECT_THROW(editor.GetBarBeatFloorTick("4", 0), CL::EditorError);
    EXPECT_EQ(editor.GetLowerBarBeatTickOrZeroIfExact("4", 0), std::nullopt);
}

TEST(Editor, TheVersionIsTheLogsAndANewLogIsVersionOnePointZero) {
    CL::Editor editor(MakeShow(), CL::ChangeLog());
    // A new empty log reads as version 1.0.
    EXPECT_EQ(editor.GetVersion(), cmn::BRIXVersion(1, 0));
    editor.SetVersion(cmn::BRIXVersion(4, 2));
    // SetVersion writes the version into the change log itself.
    EXPECT_EQ(editor.GetChangeLog().GetVersion(), cmn::BRIXVersion(4, 2));
}

}  // namespace
}  // namespace editor_tests
