// The change-log edit tools over the edit controller and a real change-log editor: opening on a new
// and on an existing event, the request that reaches the editor, Cancel, clamped inputs, refused
// edits, and the base's bar and beat pickers.
#include "EditToolFixture.h"
#include "HeldKeys.h"
#include "range_tools.h"
#include "value_tools.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantList>

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace musical_test {
namespace {

using brix::qt::EditToolController;
using Song = TimelineSong;

// One range tool: how to make and open it, its kind, an event of the song to change, and a value typed
// into its spin box (empty for the tools without one) with the event value expected from it.
struct RangeTool {
    // Used as the scoped trace and as the tag on each value check, so a failure names the tool it
    // came from.
    const char* name;
    // Factory handed to MakeTool to build a fresh controller of this kind for each test pass.
    ToolFactory make;
    // Closing signal, as a SIGNAL() string, passed to MakeTool so that closing_ counts how often
    // this kind closes.
    const char* closing;
    // Opens the tool on a new range through its on<Kind>ButtonClicked with a start and an end
    // position.
    std::function<void(EditToolController&, TL::BarsBeats, TL::BarsBeats)> openNew;
    // Opens the tool on an existing event through its on<Kind>Edit. The pointer goes to the
    // caller's copy of the event.
    std::function<void(EditToolController&, cmn::BrixEvent*)> openOn;
    // Event code the tool gives a new event. It is also passed to GetSuggestedEventIdAtTick to
    // predict the id the window offers.
    unsigned char code;
    // Id of an event in the test song that this tool edits when opened with openOn.
    std::string existingId;
    QString shownForExisting;  // the spin box text when opened on the existing event
    // Text put into the window's "value" property before OK. It is empty for cut and skip, and
    // Type then leaves the property alone.
    QString typed;
    // Checked against int_value() only when expectedFloat is exactly 0.0.
    int expectedInt;
    // Non-zero only for tempo, whose percent is stored as a factor: typing "95" must store 0.95.
    double expectedFloat;
};

// Token pasting turns one kind into the controller type, the closing signal and both open methods.
// For example, Cut gives CutToolController, cutToolClosing(), onCutButtonClicked and onCutEdit.
// The static_casts hold only while tool_ was made by the same entry's factory.
#define RANGE_TOOL(Kind, kind, code, id, shown, typed, expectedInt, expectedFloat)                            \
    RangeTool{#Kind,                                                                                          \
              Make<brix::qt::Kind##ToolController>,                                                           \
              SIGNAL(kind##ToolClosing()),                                                                    \
              [](EditToolController& tool, TL::BarsBeats start, TL::BarsBeats end) {                          \
                  static_cast<brix::qt::Kind##ToolController&>(tool).on##Kind##ButtonClicked(start, end);     \
              },                                                                                              \
              [](EditToolController& tool, cmn::BrixEvent* event) {                                           \
                  static_cast<brix::qt::Kind##ToolController&>(tool).on##Kind##Edit(event);                   \
              },                                                                                              \
              code, id, shown, typed, expectedInt, expectedFloat}

// Built once as a function-local static. Later tests pick tools by position (0 cut, 2 vamp, 3
// repeat, 4 tempo, 5 transpose), so reordering these entries breaks them.
const std::vector<RangeTool>& RangeTools()
{
    static const std::vector<RangeTool> tools{
        RANGE_TOOL(Cut, cut, 66, "B1", "", "", 0, 0.0),
        RANGE_TOOL(Skip, skip, 77, "M1", "", "", 0, 0.0),
        RANGE_TOOL(Vamp, vamp, 64, "@1", "\u221e", "7", 7, 0.0),
        RANGE_TOOL(Repeat, repeat, 65, "A1", "2", "3", 3, 0.0),
        RANGE_TOOL(Tempo, tempo, 70, "F1", "90", "95", 0, 0.95),
        RANGE_TOOL(Transpose, transpose, 67, "C1", "2", "-3", -3, 0.0),
    };
    return tools;
}

class EditToolsTest : public EditToolTest {
protected:
    // Sets the spin box through the window's "value" property rather than by typing keys. An empty
    // text leaves the current value as it is.
    void Type(const QString& text) const
    {
        if (!text.isEmpty())
            Window()->setProperty("value", text);
    }
    // Picks the check by whether a float result is expected, so a tool that expects a float of
    // exactly 0.0 would be checked as an int instead.
    void ExpectValue(const RangeTool& tool, const cmn::BrixEvent& event) const
    {
        if (tool.expectedFloat != 0.0) {
            EXPECT_NEAR(event.float_value(), tool.expectedFloat, 1e-6) << tool.name;
        } else {
            EXPECT_EQ(event.int_value(), tool.expectedInt) << tool.name;
        }
    }
};

TEST_F(EditToolsTest, ANewRangeIsAddedOnceWithTheChosenTicksAndValueAndTheWindowCloses)
{
    // Each tool gets its own controller and window. The reset and deferred deletes at the end of
    // the pass clear them before the next tool is made.
    for (const RangeTool& tool : RangeTools()) {
        SCOPED_TRACE(tool.name);
        MakeTool(tool.make, tool.closing);
        const std::size_t before = editor_->GetEventsByEventId().size();
        const int stepsBefore = HistorySteps();
        // Start tick 9 bars and end tick 10 bars plus a beat. The pickers count bars from 1, so
        // they show bar 10 beat 1 through bar 11 beat 2.
        tool.openNew(*tool_, PositionAt(9 * Song::kBar), PositionAt(10 * Song::kBar + Song::kBeat));
        ASSERT_TRUE(Visible());
        EXPECT_FALSE(Window()->property("isEdit").toBool());
        EXPECT_EQ(Text("inBarInput"), "10");
        EXPECT_EQ(Text("inBeatInput"), "1");
        EXPECT_EQ(Text("outBarInput"), "11");
        EXPECT_EQ(Text("outBeatInput"), "2");
        // The id is read before OK because it is the only handle on the new event. It must equal
        // the editor's suggestion for the start tick and this tool's code.
        const std::string suggested = Window()->property("eventId").toString().toStdString();
        EXPECT_EQ(suggested, editor_->GetSuggestedEventIdAtTick(9 * Song::kBar, tool.code));

        Type(tool.typed);
        Press("okButton");
        // Exactly one event is added. A duplicate or a replaced event would change this count.
        ASSERT_EQ(editor_->GetEventsByEventId().size(), before + 1);
        const cmn::BrixEvent made = Stored(suggested);
        EXPECT_EQ(made.code(), tool.code);
        EXPECT_EQ(made.start(), 9 * Song::kBar);
        EXPECT_EQ(made.end(), 10 * Song::kBar + Song::kBeat);
        ExpectValue(tool, made);
        EXPECT_EQ(HistorySteps(), stepsBefore + 1);
        EXPECT_FALSE(Visible());
        EXPECT_EQ(closing_->count(), 1);
        // Adding a new event announces no update; an edit of an existing event counts one, as the
        // next test shows.
        EXPECT_EQ(updated_->count(), 0);
        EXPECT_TRUE(errors_.empty());
        // Dropping the tool and running the deferred deletes removes its window before the next
        // loop pass builds another.
        tool_.reset();
        RunDeferredDeletes();
    }
}

TEST_F(EditToolsTest, AnExistingRangeOpensWithItsValuesAndIsMovedAndChanged)
{
    for (const RangeTool& tool : RangeTools()) {
        SCOPED_TRACE(tool.name);
        MakeTool(tool.make, tool.closing);
        // A copy of the stored event. The tool is given a pointer to this copy, and the copy's
        // start and end are the reference for the checks after OK.
        cmn::BrixEvent event = Stored(tool.existingId);
        tool.openOn(*tool_, &event);
        ASSERT_TRUE(Visible());
        EXPECT_TRUE(Window()->property("isEdit").toBool());
        EXPECT_TRUE(Window()->property("title").toString().startsWith("Edit"));
        EXPECT_EQ(Window()->property("eventId").toString().toStdString(), tool.existingId);
        // The picker's bar text must match the bar of the event's own start tick, whatever bar the
        // event lies in.
        EXPECT_EQ(Text("inBarInput").toStdString(), PositionAt(event.start()).bar_number());
        EXPECT_EQ(Text("outBarInput").toStdString(), PositionAt(event.end()).bar_number());
        if (!tool.shownForExisting.isEmpty()) {
            EXPECT_EQ(Window()->property("value").toString(), tool.shownForExisting);
        }

        // The in position moves one beat later; the value changes too.
        Choose("inBeatInput", 1);
        Type(tool.typed);
        Press("okButton");
        const cmn::BrixEvent changed = Stored(tool.existingId);
        EXPECT_EQ(changed.start(), event.start() + Song::kBeat);
        EXPECT_EQ(changed.end(), event.end());
        ExpectValue(tool, changed);
        EXPECT_EQ(updated_->count(), 1);
        EXPECT_FALSE(Visible());
        EXPECT_EQ(closing_->count(), 1);
        EXPECT_TRUE(errors_.empty());
        // The id the window shows stays the event's.
        EXPECT_EQ(editor_->GetEventsByEventId().count(tool.existingId), 1u);
        tool_.reset();
        RunDeferredDeletes();
    }
}

TEST_F(EditToolsTest, CancelLeavesTheLogAsItWas)
{
    for (const RangeTool& tool : RangeTools()) {
        SCOPED_TRACE(tool.name);
        // Both ways of opening are tried: a new range and an existing event. The stored event is
        // only used when onExisting is true.
        for (bool onExisting : {false, true}) {
            MakeTool(tool.make, tool.closing);
            // A full copy of the id-to-event map, so any added, removed or changed event makes the
            // comparison after Cancel fail.
            const auto before = editor_->GetEventsByEventId();
            cmn::BrixEvent event = Stored(tool.existingId);
            if (onExisting)
                tool.openOn(*tool_, &event);
            else
                tool.openNew(*tool_, PositionAt(9 * Song::kBar), PositionAt(10 * Song::kBar));
            // Picker and value changes are made before Cancel so that Cancel has something to
            // throw away.
            Choose("inBeatInput", 2);
            Type(tool.typed);
            Press("cancelButton");
            EXPECT_EQ(editor_->GetEventsByEventId(), before);
            EXPECT_FALSE(Visible());
            EXPECT_EQ(closing_->count(), 1);
            EXPECT_EQ(updated_->count(), 0);
            tool_.reset();
            RunDeferredDeletes();
        }
    }
}

TEST_F(EditToolsTest, OutOfRangeValuesAreBroughtIntoRangeBeforeTheyAreSent)
{
    // shownAfter is the window's value text after OK, which shows the value brought into range.
    struct Case {
        std::size_t tool;  // index into RangeTools()
        QString typed;
        int expectedInt;
        double expectedFloat;
        QString shownAfter;
    };
    const std::vector<Case> cases{
        {2, "0", 0, 0.0, "\u221e"},      {2, "-5", 0, 0.0, "\u221e"},  {2, "abc", 0, 0.0, "\u221e"},
        {2, "900", 500, 0.0, "500"},     {3, "0", 1, 0.0, "1"},        {3, "900", 500, 0.0, "500"},
        {3, "many", 2, 0.0, "2"},        {4, "30", 0, 0.5, "50"},      {4, "250", 0, 2.0, "200"},
        {4, "fast", 0, 1.0, "100"},      {5, "9", 6, 0.0, "6"},        {5, "-9", -6, 0.0, "-6"},
        {5, "up", 0, 0.0, "up"},
    };
    for (const Case& c : cases) {
        const RangeTool& tool = RangeTools()[c.tool];
        SCOPED_TRACE(std::string(tool.name) + " " + c.typed.toStdString());
        MakeTool(tool.make, tool.closing);
        tool.openNew(*tool_, PositionAt(9 * Song::kBar), PositionAt(10 * Song::kBar));
        const std::string id = Window()->property("eventId").toString().toStdString();
        Type(c.typed);
        Press("okButton");
        // Read after OK: the window keeps its properties after it hides, so the text reflects what
        // the tool did with the input.
        EXPECT_EQ(Window()->property("value").toString(), c.shownAfter);
        const cmn::BrixEvent made = Stored(id);
        if (c.expectedFloat != 0.0) {
            EXPECT_NEAR(made.float_value(), c.expectedFloat, 1e-6);
        } else {
            EXPECT_EQ(made.int_value(), c.expectedInt);
        }
        // Undoing the new event puts the log back, so every case adds its range to the same log at
        // the same ticks.
        editor_->Undo();
        tool_.reset();
        RunDeferredDeletes();
    }
}

TEST_F(EditToolsTest, ARefusedEditLeavesTheWindowOpenAndTheLogUnchanged)
{
    const RangeTool& cut = RangeTools()[0];
    const RangeTool& transpose = RangeTools()[5];
    struct Case {
        const RangeTool* tool;
        bool withEditController;
        std::uint32_t start;
        std::uint32_t end;
        bool errorShown;
    };
    // The third case has no edit controller, so nothing can reach the editor and no error is
    // expected, but the window still stays open.
    const std::vector<Case> cases{
        {&cut, true, 10 * Song::kBar, 9 * Song::kBar, true},              // ends before it starts
        {&transpose, true, 3 * Song::kBar, 5 * Song::kBar, true},         // overlaps C1
        {&cut, false, 9 * Song::kBar, 10 * Song::kBar, false},            // no edit controller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool->name);
        // errors_ collects across cases, so it is cleared before each one and then compared
        // against that case's errorShown.
        errors_.clear();
        MakeTool(c.tool->make, c.tool->closing, c.withEditController);
        const auto before = editor_->GetEventsByEventId();
        c.tool->openNew(*tool_, PositionAt(c.start), PositionAt(c.end));
        Press("okButton");
        EXPECT_EQ(editor_->GetEventsByEventId(), before);
        EXPECT_TRUE(Visible());
        EXPECT_EQ(closing_->count(), 0);
        // Only whether an error appeared is checked, not its text.
        EXPECT_EQ(!errors_.empty(), c.errorShown);
        tool_.reset();
        RunDeferredDeletes();
    }
}

// Return or Enter held on a tool whose edit fails, as each window system sends it (the press, the
// repeats, the release), tries the edit once: one failure shown.
TEST_F(EditToolsTest, AHeldReturnOnAFailingEditTriesItOnce)
{
    const RangeTool& cut = RangeTools()[0];
    // Each pair gives a key and a repeat pattern from EveryKeyAndRepeats. Every pair gets a fresh
    // tool and a cleared error list.
    for (const auto& [key, repeats] : brix_test::EveryKeyAndRepeats({Qt::Key_Return, Qt::Key_Enter})) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString() + ", " + brix_test::Name(repeats));
        errors_.clear();
        MakeTool(cut.make, cut.closing);
        const auto before = editor_->GetEventsByEventId();
        // The end is before the start, so the editor refuses the edit on each try.
        cut.openNew(*tool_, PositionAt(10 * Song::kBar), PositionAt(9 * Song::kBar));  // ends before it starts
        auto* window = qobject_cast<QQuickWindow*>(Window());
        ASSERT_NE(window, nullptr);
        // The window must be exposed and active before the key is held, or the key events would
        // not reach it.
        ASSERT_TRUE(WaitForExposed(window));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(brix_test::HoldKey(window, key, 5, repeats));
        // One error however many repeats were sent: the held key tried the edit once.
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].first, "Edit Failed");
        EXPECT_EQ(editor_->GetEventsByEventId(), before);
        EXPECT_TRUE(Visible());
        tool_.reset();
        RunDeferredDeletes();
    }
}

TEST_F(EditToolsTest, AChangeRefusedForTheValueLeavesTheWindowOpen)
{
    // A vamp edit whose ticks cross the repeat A1 (7..9 bars) is refused at the tick step; the count
    // is then not sent and no update is announced.
    const RangeTool& vamp = RangeTools()[2];
    MakeTool(vamp.make, vamp.closing);
    // The repeat A1 covers 7 to 9 bars, so ending the vamp at bar 9 crosses it.
    cmn::BrixEvent event = Stored("@1");
    vamp.openOn(*tool_, &event);
    Choose("outBarInput", 8);  // bar 9: the vamp would end inside the repeat
    Type("4");
    Press("okButton");
    // The whole stored event must still equal the copy taken before opening, not just its ticks.
    EXPECT_EQ(Stored("@1"), event);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(updated_->count(), 0);
    // One error, from the tick step. The count step that would follow is never sent.
    EXPECT_EQ(errors_.size(), 1u);
}

// The song starts between beats of bar 9 (the pickers start with that bar): a start on an earlier beat of
// it is raised to the song's start.
TEST_F(EditToolsTest, AStartBeforeTheSongsStartIsRaisedToIt)
{
    // 8 bars, one beat and 10 ticks: inside the bar the pickers show as 9, past that bar's first
    // beat. It is set before MakeTool.
    startTick_ = 8 * Song::kBar + Song::kBeat + 10;
    const RangeTool& cut = RangeTools()[0];
    MakeTool(cut.make, cut.closing);
    cut.openNew(*tool_, PositionAt(9 * Song::kBar), PositionAt(10 * Song::kBar));
    const std::string id = Window()->property("eventId").toString().toStdString();
    // The bar list starts with bar 9, which holds the start tick: its first beat lies before it.
    Choose("inBarInput", 0);
    QMetaObject::invokeMethod(Child("barAndBeatPanel"), "inBeatInputUpdateRequest", Q_ARG(QVariant, 0));
    Choose("inBeatInput", 0);
    ASSERT_EQ(Text("inBarInput"), "9");
    Press("okButton");
    // The stored start is the song's start tick, not the beat's tick of 8 bars.
    EXPECT_EQ(Stored(id).start(), startTick_);
}

TEST_F(EditToolsTest, ATempoScaleOpensAsItsWholePercent)
{
    const RangeTool& tempo = RangeTools()[4];
    // The factor times 100 is cut to a whole percent, not rounded: 1.999 opens as 199, not 200.
    for (const auto& [factor, shown] : std::vector<std::pair<double, int>>{{0.95, 95}, {0.5, 50}, {1.999, 199}}) {
        MakeTool(tempo.make, tempo.closing);
        cmn::BrixEvent event = CL::TempoScale(0, Song::kBar, "F9", factor);
        tempo.openOn(*tool_, &event);
        // Both the integer property and the text of "value" carry the percent.
        EXPECT_EQ(Window()->property("intValue").toInt(), shown) << factor;
        EXPECT_EQ(Window()->property("value").toString(), QString::number(shown)) << factor;
        tool_.reset();
        RunDeferredDeletes();
    }
}

// Opening a range tool on an event that lies off the beats (as a drag on the timeline leaves it) and
// pressing OK without a change leaves the event and the history as they were.
TEST_F(EditToolsTest, OpeningAndOkWithoutAChangeLeaveAnEventOffTheBeatsWhereItIs)
{
    for (const RangeTool& tool : RangeTools()) {
        SCOPED_TRACE(tool.name);
        const cmn::BrixEvent before = Stored(tool.existingId);
        // The edit controller moves both ends 37 ticks so the event lies off the beat grid. The
        // move must succeed for the test to mean anything.
        ASSERT_TRUE(controller_->onBrixEditEventStartEndValues(before, before.start() + 37, before.end() + 37));
        // Read again after the move: this is the event the tool is opened on and must leave
        // unchanged.
        cmn::BrixEvent moved = Stored(tool.existingId);
        MakeTool(tool.make, tool.closing);
        tool.openOn(*tool_, &moved);
        ASSERT_TRUE(Visible());
        // Counted after opening, so only what OK does can change the history.
        const int steps = HistorySteps();
        Press("okButton");
        // The window hides only when the request went through, hence the message.
        EXPECT_FALSE(Visible()) << "the request failed";
        EXPECT_EQ(Stored(tool.existingId), moved);
        EXPECT_EQ(HistorySteps(), steps) << "an edit was made";
        tool_.reset();
        RunDeferredDeletes();
    }
}

// The base's pickers, on a song whose first bar is a pickup of beats 3 and 4.
class EditToolPickersTest : public EditToolTest {
protected:
    void SetUp() override
    {
        EditToolTest::SetUp();
        // Beats as (tick, bar, beat). The pickup bar 0 holds beats 3 and 4 at ticks 0 and kBeat.
        // Bars 1 to 3 start at 2 beats in; bar 2 beat 1, for example, lies at 2*kBeat + kBar.
        std::vector<TL::BarsBeats> beats{{0, 0, 3}, {Song::kBeat, 0, 4}};
        for (std::uint32_t bar = 1; bar <= 3; ++bar) {
            for (std::uint32_t beat = 1; beat <= 4; ++beat)
                beats.emplace_back(2 * Song::kBeat + (bar - 1) * Song::kBar + (beat - 1) * Song::kBeat, bar, beat);
        }
        // bars_ is replaced before MakeTool, so the tool's pickers are built on this beat list.
        bars_ = TL::TimelineSequence<TL::BarsBeats>(std::move(beats));
        MakeTool(Make<brix::qt::CutToolController>, SIGNAL(cutToolClosing()));
    }
    // The beat labels the combo currently offers, read from its "model" property as strings.
    QStringList Beats(const char* combo) const
    {
        QStringList beats;
        for (const QVariant& beat : Child(combo)->property("model").toList())
            beats << beat.toString();
        return beats;
    }
};

TEST_F(EditToolPickersTest, BeatInputsFollowTheBarsOfBothPositions)
{
    struct Case {
        const char* name;
        TL::BarsBeats start;
        TL::BarsBeats end;
        QStringList inBeats;
        int inIndex;
        QStringList outBeats;
        int outIndex;
    };
    const QStringList pickup{"3", "4"};
    const QStringList full{"1", "2", "3", "4"};
    // Bar 9 is past this song's last bar (3). It is used for both ends to check the fall back to
    // the first bar.
    const TL::BarsBeats unknown(0, 9, 2);  // bar 9 is not in this song
    // Examples. A pickup start on beat 4 selects index 1 of {"3","4"}. An end in bar 1 before a
    // start in bar 2 shows bar 2's beats for both ends at the start's index 2 (beat 3). Otherwise
    // each end lists its own bar's beats.
    const std::vector<Case> cases{
        {"pickup beats are searched", {Song::kBeat, 0, 4}, {0, 0, 3}, pickup, 1, pickup, 0},
        {"an unknown bar gives the first bar", unknown, unknown, pickup, 0, pickup, 0},
        {"an end before the start takes the in bar", {0, 2, 3}, {0, 1, 2}, full, 2, full, 2},
        {"each position its own bar", {0, 1, 2}, {0, 3, 4}, full, 1, full, 3},
        {"a pickup start and an end in a later bar", {Song::kBeat, 0, 4}, {0, 3, 3}, pickup, 1, full, 2},
        {"an unknown start and an end in a later bar", unknown, {0, 2, 3}, pickup, 0, full, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bars are set before beats because the beat lists follow the bars chosen.
        tool_->SetBarInputs(c.start, c.end);
        tool_->SetBeatInputs(c.start, c.end);
        EXPECT_EQ(Beats("inBeatInput"), c.inBeats);
        EXPECT_EQ(Child("inBeatInput")->property("currentIndex").toInt(), c.inIndex);
        EXPECT_EQ(Beats("outBeatInput"), c.outBeats);
        EXPECT_EQ(Child("outBeatInput")->property("currentIndex").toInt(), c.outIndex);
    }
    // An unknown bar has no index: -1.
    EXPECT_EQ(tool_->IndexOfBar(unknown), -1);
}

TEST_F(EditToolPickersTest, ChoosingABarLoadsItsBeatsAndSuggestsAnIdForANewEvent)
{
    auto& cutTool = static_cast<brix::qt::CutToolController&>(*tool_);
    // Opened with no range, the in picker starts on the first bar, which this song labels 0.
    cutTool.onCutButtonClicked();
    ASSERT_TRUE(Visible());
    EXPECT_EQ(Text("inBarInput"), "0");
    // The user picks bar 2: the panel asks for its beats.
    Choose("inBarInput", 2);
    QMetaObject::invokeMethod(Child("barAndBeatPanel"), "inBeatInputUpdateRequest", Q_ARG(QVariant, 2));
    EXPECT_EQ(Beats("inBeatInput"), (QStringList{"1", "2", "3", "4"}));
    Choose("inBeatInput", 1);
    // Beat index 1 is beat 2, at tick 2*kBeat (the pickup) + kBar (bar 1) + kBeat. The id is
    // suggested for that tick and the cut's code.
    EXPECT_EQ(Window()->property("eventId").toString().toStdString(),
              editor_->GetSuggestedEventIdAtTick(2 * Song::kBeat + Song::kBar + Song::kBeat, 66));

    // Opened on an event, the id stays the event's.
    cmn::BrixEvent cut = Stored("B1");
    // On an existing event the id stays the event's own, even after the beat changes.
    cutTool.onCutEdit(&cut);
    Choose("inBeatInput", 2);
    EXPECT_EQ(Window()->property("eventId").toString(), "B1");
}

// The tempo tool's Select All on a song of a pickup (beats 3 and 4), two bars of 4/4 and a bar of 3/4,
// opened on bar 2: each end takes the beats of its own bar.
TEST_F(EditToolPickersTest, TheTempoToolsSelectAllTakesTheSongsFirstAndLastBeat)
{
    // Bar 3 starts after the two-beat pickup and two full bars. It has only three beats, so the
    // song's last beat lies at lastBar + 2*kBeat.
    const std::uint32_t lastBar = 2 * Song::kBeat + 2 * Song::kBar;
    std::vector<TL::BarsBeats> beats{{0, 0, 3}, {Song::kBeat, 0, 4}};
    for (std::uint32_t bar = 1; bar <= 2; ++bar) {
        for (std::uint32_t beat = 1; beat <= 4; ++beat)
            beats.emplace_back(2 * Song::kBeat + (bar - 1) * Song::kBar + (beat - 1) * Song::kBeat, bar, beat);
    }
    for (std::uint32_t beat = 1; beat <= 3; ++beat)
        beats.emplace_back(lastBar + (beat - 1) * Song::kBeat, 3, beat);
    bars_ = TL::TimelineSequence<TL::BarsBeats>(std::move(beats));
    MakeTool(Make<brix::qt::TempoToolController>, SIGNAL(tempoToolClosing()));
    // Tick 2*kBeat + kBar + kBeat is bar 2 beat 2. Both ends are opened there.
    const TL::BarsBeats bar2 = PositionAt(2 * Song::kBeat + Song::kBar + Song::kBeat);
    static_cast<brix::qt::TempoToolController&>(*tool_).onTempoButtonClicked(bar2, bar2);
    auto* window = qobject_cast<QQuickWindow*>(Window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* button = qobject_cast<QQuickItem*>(Child("selectAllButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    // A real mouse click at the button's centre, mapped into scene coordinates, so the button is
    // triggered through the window.
    QTest::mouseClick(window, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // The in picker shows the pickup's beats 3 and 4, and the out picker shows bar 3's three
    // beats.
    EXPECT_EQ(Beats("inBeatInput"), (QStringList{"3", "4"}));
    EXPECT_EQ(Beats("outBeatInput"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ((QStringList{Text("inBarInput"), Text("inBeatInput"), Text("outBarInput"), Text("outBeatInput")}),
              (QStringList{"0", "3", "3", "3"}));
    const std::string id = Window()->property("eventId").toString().toStdString();
    Press("okButton");
    EXPECT_FALSE(Visible()) << "the request failed";
    const cmn::BrixEvent made = Stored(id);
    EXPECT_EQ(made.code(), 70);
    EXPECT_EQ(made.start(), 0u);
    // The end is the tick of bar 3's beat 3, the song's last beat, not the tick after it.
    EXPECT_EQ(made.end(), lastBar + 2 * Song::kBeat);
}

}  // namespace
}  // namespace musical_test

namespace musical_test {
namespace {

// The click tool: the engine offers {2, 4, 8} for a range of a bar or less, {4, 8, 16} for a longer one.
class ClickToolTest : public EditToolTest {
protected:
    void SetUp() override
    {
        EditToolTest::SetUp();
        // Set before MakeTool, so every query the tool makes uses this action. It records the
        // asked range and picks the list by length: 9 to 10 bars is one bar and gets {2, 4, 8}.
        ON_CALL(*engine_, GetClickValues(::testing::_, ::testing::_))
            .WillByDefault([this](unsigned int start, unsigned int end) {
                asked_ = {start, end};
                return end - start <= Song::kBar ? std::vector<int>{2, 4, 8} : std::vector<int>{4, 8, 16};
            });
        MakeTool(Make<brix::qt::ClickToolController>, SIGNAL(clickToolClosing()));
    }
    // Valid only because SetUp made tool_ with the click factory.
    brix::qt::ClickToolController& Tool() const { return static_cast<brix::qt::ClickToolController&>(*tool_); }
    // The click values the window offers, read from the window's "clickCountModel".
    QVariantList Offered() const { return Window()->property("clickCountModel").toList(); }
    // Index of the chosen entry in the offered values.
    int Chosen() const { return Window()->property("clickCountIndex").toInt(); }

    // The last (start, end) passed to GetClickValues.
    std::pair<unsigned int, unsigned int> asked_;
};

TEST_F(ClickToolTest, ANewClickRegionTakesTheChosenValueOfTheRange)
{
    Tool().onClickButtonClicked(PositionAt(9 * Song::kBar), PositionAt(10 * Song::kBar));
    ASSERT_TRUE(Visible());
    EXPECT_EQ(Window()->property("title").toString(), "Change Click Resolution");
    EXPECT_EQ(asked_, std::make_pair(9 * Song::kBar, 10 * Song::kBar));
    EXPECT_EQ(Offered(), (QVariantList{2, 4, 8}));
    EXPECT_EQ(Chosen(), 0);
    const std::string id = Window()->property("eventId").toString().toStdString();
    // Index 1 of {2, 4, 8} is 4, the value expected in the stored event.
    Window()->setProperty("clickCountIndex", 1);
    Press("okButton");
    const cmn::BrixEvent made = Stored(id);
    EXPECT_EQ(made.code(), 76);
    EXPECT_EQ(made.start(), 9 * Song::kBar);
    EXPECT_EQ(made.end(), 10 * Song::kBar);
    EXPECT_EQ(made.int_value(), 4);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(closing_->count(), 1);
}

TEST_F(ClickToolTest, AnExistingClickShowsItsValueAndTheListFollowsTheRange)
{
    // L1 spans more than a bar, so the list is {4, 8, 16}, and its value 8 sits at index 1.
    cmn::BrixEvent click = Stored("L1");  // bars 1 and 2, a click every 8 32nds
    Tool().onClickEdit(&click);
    EXPECT_EQ(Window()->property("title").toString(), "Edit Click Resolution");
    EXPECT_EQ(Offered(), (QVariantList{4, 8, 16}));
    EXPECT_EQ(Chosen(), 1);
    // A shorter range: its values, the first chosen.
    Choose("outBarInput", 1);
    EXPECT_EQ(Offered(), (QVariantList{2, 4, 8}));
    EXPECT_EQ(Chosen(), 0);
    // Index 2 of {2, 4, 8} is 8.
    Window()->setProperty("clickCountIndex", 2);
    Press("okButton");
    const cmn::BrixEvent changed = Stored("L1");
    EXPECT_EQ(changed.end(), Song::kBar);
    EXPECT_EQ(changed.int_value(), 8);
    EXPECT_EQ(updated_->count(), 1);
    EXPECT_FALSE(Visible());
}

// The tool is set up without a failure on the way: opening it, new or on an existing click, writes no
// error while its pickers are filled one after the other.
TEST_F(ClickToolTest, OpeningTheToolWritesNoError)
{
    cmn::BrixEvent click = Stored("L1");
    const std::vector<std::pair<const char*, std::function<void()>>> opens = {
        {"new", [&] { Tool().onClickButtonClicked(PositionAt(9 * Song::kBar), PositionAt(10 * Song::kBar)); }},
        {"on a click", [&] { Tool().onClickEdit(&click); }},
    };
    for (const auto& [name, open] : opens) {
        // std::cout is redirected into a string only while the tool opens, and restored before the
        // checks so gtest output reaches the console again.
        std::ostringstream written;
        std::streambuf* const console = std::cout.rdbuf(written.rdbuf());
        open();
        std::cout.rdbuf(console);
        // Anything written during opening is searched for "Error". The whole output is printed
        // with a failure.
        EXPECT_EQ(written.str().find("Error"), std::string::npos) << name << ": " << written.str();
        EXPECT_TRUE(Visible()) << name;
    }
}

TEST_F(ClickToolTest, AClickValueNoLongerOfferedOpensOnTheFirstChoice)
{
    // A value of 3 over two bars. The list for that range, {4, 8, 16}, does not contain it, so
    // index 0 is chosen.
    cmn::BrixEvent click = CL::Click(0, 2 * Song::kBar, "L7", 3);
    Tool().onClickEdit(&click);
    EXPECT_EQ(Offered(), (QVariantList{4, 8, 16}));
    EXPECT_EQ(Chosen(), 0);
}

}  // namespace
}  // namespace musical_test
