// The single-position edit tools (caesura, marker, OSC cue) over the edit controller and a real
// change-log editor: new and existing events, the shift and its range, the destinations, Cancel.
#include "EditToolFixture.h"
#include "position_tools.h"

#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace musical_test {
namespace {

using Song = TimelineSong;
using namespace brix::qt;

// Fixture for the caesura, marker and OSC tools. SetUp adds two network paths, N1 and N2, so that
// networkCurrentIndex 0 picks N1 and 1 picks N2.
class PositionToolsTest : public EditToolTest {
protected:
    void SetUp() override
    {
        EditToolTest::SetUp();
        networks_ = {CL::NetworkPath("Lights", "N1", "127.0.0.1", 53000, false),
                     CL::NetworkPath("Sound", "N2", "127.0.0.1", 53001, true)};
    }
    // Builds the tool through MakeTool from its closing signal; after OK or Cancel, the tests
    // expect closing_ to count that signal once. The reference is good until tool_ is reset or
    // Open runs again.
    template <class Tool>
    Tool& Open(const char* closing)
    {
        MakeTool(Make<Tool>, closing);
        return static_cast<Tool&>(*tool_);
    }
    // Sets a named field's text as if it had been typed.
    void SetText(const char* field, const QString& text) const { Child(field)->setProperty("text", text); }
    // Reads a numeric window property, such as inShift or its bounds, as a double.
    double Prop(const char* name) const { return Window()->property(name).toDouble(); }
    // The id the tool gives a new event before OK; the test uses it to find the event in the log
    // afterwards.
    std::string NewId() const { return Window()->property("eventId").toString().toStdString(); }
};

TEST_F(PositionToolsTest, ANewMarkerIsAddedAtTheChosenBeatWithItsText)
{
    auto& tool = Open<MarkerToolController>(SIGNAL(markerToolClosing()));
    // Tick 8 bars plus 1 beat is shown one-based, as bar 9, beat 2.
    tool.onMarkerButtonClicked(PositionAt(8 * Song::kBar + Song::kBeat));
    ASSERT_TRUE(Visible());
    EXPECT_EQ(Window()->property("title").toString(), "Create Marker");
    EXPECT_EQ(Text("inBarInput"), "9");
    EXPECT_EQ(Text("inBeatInput"), "2");
    const std::string id = NewId();
    // Counted before OK, so the test can expect that adding the marker takes exactly one history
    // step.
    const int steps = HistorySteps();
    SetText("markerText", "Bridge");
    Press("okButton");
    const cmn::BrixEvent made = Stored(id);
    EXPECT_EQ(made.code(), 69);
    EXPECT_EQ(made.start(), 8 * Song::kBar + Song::kBeat);
    EXPECT_EQ(made.value(), "Bridge");
    EXPECT_EQ(HistorySteps(), steps + 1);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(closing_->count(), 1);
}

TEST_F(PositionToolsTest, AnExistingMarkerIsMovedAndRenamed)
{
    auto& tool = Open<MarkerToolController>(SIGNAL(markerToolClosing()));
    cmn::BrixEvent verse = Stored("E3");
    // E3 is stored in bar 7; choosing beat index 2 moves it to 6 bars plus 2 beats. An edit is
    // counted by updated_.
    tool.onMarkerEdit(&verse);
    EXPECT_EQ(Window()->property("title").toString(), "Edit Marker");
    EXPECT_EQ(Window()->property("strValue").toString(), "Verse");
    EXPECT_EQ(Text("inBarInput"), "7");
    Choose("inBeatInput", 2);
    SetText("markerText", "Chorus");
    Press("okButton");
    const cmn::BrixEvent changed = Stored("E3");
    EXPECT_EQ(changed.start(), 6 * Song::kBar + 2 * Song::kBeat);
    EXPECT_EQ(changed.value(), "Chorus");
    EXPECT_EQ(updated_->count(), 1);
    EXPECT_FALSE(Visible());
}

TEST_F(PositionToolsTest, ACaesuraIsPlacedAfterItsBeatByTheTruncatedShift)
{
    auto& tool = Open<CaesuraToolController>(SIGNAL(caesuraToolClosing()));
    tool.onCaesuraButtonClicked(PositionAt(Song::kBar / 2));
    ASSERT_TRUE(Visible());
    EXPECT_EQ(Window()->property("title").toString(), "Create Caesura");
    // The largest shift comes from the fixture's shiftRoom_.
    EXPECT_EQ(Prop("inShiftMax"), shiftRoom_);
    EXPECT_TRUE(Window()->property("inShiftEnabled").toBool());
    const std::string id = NewId();
    // A shift of 12.7 is stored as 12 ticks, so the fraction is dropped rather than rounded.
    Window()->setProperty("inShift", 12.7);
    Press("okButton");
    const cmn::BrixEvent made = Stored(id);
    EXPECT_EQ(made.code(), 78);
    EXPECT_EQ(made.start(), Song::kBar / 2 + 12);
    EXPECT_FALSE(Visible());
}

TEST_F(PositionToolsTest, AnExistingCaesuraShowsItsShiftAndNoteAndMoves)
{
    struct Case {
        int target;
        QString note;
    };
    const std::vector<Case> cases{{0, ""},
                                  {1, "Note: This caesura will only occur in Tarn|Wick."},
                                  {2, "Note: This caesura will only occur in Vell|Stroud."}};
    // The version target alone chooses the note: 0 gives none, and 1 and 2 each name their
    // version. A start 30 ticks after bar 11 shows as a shift of 30.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto& tool = Open<CaesuraToolController>(SIGNAL(caesuraToolClosing()));
        cmn::BrixEvent caesura = Stored("N1");
        caesura.SetStart(10 * Song::kBar + 30);
        caesura.SetVersionTarget(c.target);
        tool.onCaesuraEdit(&caesura);
        EXPECT_EQ(Window()->property("toolNote").toString(), c.note);
        EXPECT_EQ(Prop("inShift"), 30.0);
        EXPECT_EQ(Window()->property("eventId").toString(), "N1");
        // The tool is dropped and its window deleted, so that the next case opens a fresh one.
        tool_.reset();
        RunDeferredDeletes();
    }
    auto& tool = Open<CaesuraToolController>(SIGNAL(caesuraToolClosing()));
    // The start and target changed in the loop were set on local copies only, so N1 is opened as
    // stored, and beat 1 plus a shift of 5 gives 10 bars + 1 beat + 5.
    cmn::BrixEvent caesura = Stored("N1");
    tool.onCaesuraEdit(&caesura);
    Choose("inBeatInput", 1);
    Window()->setProperty("inShift", 5.0);
    Press("okButton");
    EXPECT_EQ(Stored("N1").start(), 10 * Song::kBar + Song::kBeat + 5);
    EXPECT_EQ(updated_->count(), 1);
    EXPECT_FALSE(Visible());
}

TEST_F(PositionToolsTest, TheShiftRangeFollowsTheBeat)
{
    // The song starts in bar 2; the tool may reach back 100 ticks before it.
    startTick_ = Song::kBar + 10;
    auto& tool = Open<CaesuraToolController>(SIGNAL(caesuraToolClosing()));
    // The second argument is the earliest tick the tool may reach: 100 ticks before bar 2, where
    // the song starts.
    tool.onCaesuraButtonClicked(PositionAt(Song::kBar), Song::kBar - 100);
    EXPECT_EQ(Text("inBarInput"), "2");
    EXPECT_EQ(Prop("inShiftMin"), -100.0);
    EXPECT_EQ(Prop("inShift"), -100.0);
    // Another beat: no reach back.
    Choose("inBeatInput", 1);
    EXPECT_EQ(Prop("inShiftMin"), 0.0);
    EXPECT_EQ(Prop("inShift"), 0.0);
    // No room after the beat: the slider is off.
    shiftRoom_ = 0;
    Choose("inBeatInput", 2);
    EXPECT_FALSE(Window()->property("inShiftEnabled").toBool());
    // Back on the first beat, the event is made before the song's first tick.
    shiftRoom_ = Song::kBeat - 1;
    const std::string id = NewId();
    // Beat 0 again brings back the reach of -100, so the event is stored at kBar - 100, before the
    // song's first tick at kBar + 10.
    Choose("inBeatInput", 0);
    Press("okButton");
    EXPECT_EQ(Stored(id).start(), Song::kBar - 100);
}

TEST_F(PositionToolsTest, ANewOscCueIsAddedWithItsCommandDestinationAndShift)
{
    auto& tool = Open<OscToolController>(SIGNAL(toolClosing()));
    tool.onToolButtonClicked(PositionAt(3 * Song::kBar));
    ASSERT_TRUE(Visible());
    EXPECT_EQ(Window()->property("title").toString(), "Create OSC Command");
    const std::string id = NewId();
    SetText("commandText", "/brix/fadeout 5");
    Window()->setProperty("networkCurrentIndex", 1);
    // A shift of 3.9 is stored as 3 ticks, and index 1 picks the second network from SetUp, N2.
    Window()->setProperty("inShift", 3.9);
    Press("okButton");
    const cmn::BrixEvent made = Stored(id);
    EXPECT_EQ(made.code(), 83);
    EXPECT_EQ(made.start(), 3 * Song::kBar + 3);
    EXPECT_EQ(made.osc_properties(), CL::OscProperties("/brix/fadeout 5", "N2"));
    EXPECT_FALSE(Visible());
    EXPECT_EQ(closing_->count(), 1);
}

TEST_F(PositionToolsTest, AnExistingOscCueIsChangedThroughTheEditorOnly)
{
    auto& tool = Open<OscToolController>(SIGNAL(toolClosing()));
    cmn::BrixEvent cue = Stored("S1");
    // The copy shows that OK changes the stored event through the editor and leaves the object
    // given to onToolEdit as it was.
    const cmn::BrixEvent asOpened = cue;
    tool.onToolEdit(&cue);
    EXPECT_EQ(Window()->property("title").toString(), "Edit OSC Command");
    EXPECT_EQ(Window()->property("strValue").toString(), "/lights/cue 5");
    EXPECT_EQ(Window()->property("networkCurrentIndex").toInt(), 0);
    Choose("inBeatInput", 1);
    SetText("commandText", "/lights/cue 6");
    Window()->setProperty("networkCurrentIndex", 1);
    Press("okButton");
    const cmn::BrixEvent changed = Stored("S1");
    EXPECT_EQ(changed.start(), 11 * Song::kBar + Song::kBeat);
    EXPECT_EQ(changed.osc_properties(), CL::OscProperties("/lights/cue 6", "N2"));
    EXPECT_EQ(cue, asOpened);
    EXPECT_EQ(updated_->count(), 1);
    EXPECT_FALSE(Visible());
}

TEST_F(PositionToolsTest, AnOscCueOfAnUnknownDestinationOpensWithNoneChosen)
{
    auto& tool = Open<OscToolController>(SIGNAL(toolClosing()));
    cmn::BrixEvent cue = CL::Osc(11 * Song::kBar, "S9", CL::OscProperties("/x", "GONE"));
    tool.onToolEdit(&cue);
    // GONE matches neither network from SetUp, so no destination is chosen and the index is -1.
    EXPECT_EQ(Window()->property("networkCurrentIndex").toInt(), -1);
}

TEST_F(PositionToolsTest, CancelLeavesTheLogAsItWas)
{
    // A snapshot of every event by id; after three cancelled tools, the log must equal it exactly.
    const auto before = editor_->GetEventsByEventId();
    {
        auto& tool = Open<MarkerToolController>(SIGNAL(markerToolClosing()));
        tool.onMarkerButtonClicked(PositionAt(0));
        SetText("markerText", "Gone");
        Press("cancelButton");
        EXPECT_EQ(closing_->count(), 1);
    }
    {
        auto& tool = Open<CaesuraToolController>(SIGNAL(caesuraToolClosing()));
        cmn::BrixEvent caesura = Stored("N1");
        tool.onCaesuraEdit(&caesura);
        Choose("inBeatInput", 2);
        Press("cancelButton");
        EXPECT_EQ(closing_->count(), 1);
    }
    {
        auto& tool = Open<OscToolController>(SIGNAL(toolClosing()));
        tool.onToolButtonClicked(PositionAt(0));
        SetText("commandText", "/x");
        Press("cancelButton");
        EXPECT_EQ(closing_->count(), 1);
    }
    EXPECT_EQ(editor_->GetEventsByEventId(), before);
}

}  // namespace
}  // namespace musical_test

namespace musical_test {
namespace {

TEST_F(PositionToolsTest, ReturnInTheTextSendsTheRequestAndEscapeCancels)
{
    const auto before = editor_->GetEventsByEventId().size();
    // Escape must add no event and Return exactly one; each pass opens a new marker tool, and each
    // expects one closing signal.
    for (const auto& [key, added] : std::vector<std::pair<Qt::Key, std::size_t>>{{Qt::Key_Escape, 0}, {Qt::Key_Return, 1}}) {
        auto& tool = Open<MarkerToolController>(SIGNAL(markerToolClosing()));
        tool.onMarkerButtonClicked(PositionAt(Song::kBar));
        auto* window = qobject_cast<QQuickWindow*>(Window());
        ASSERT_NE(window, nullptr);
        // The window is exposed and activated, and the text field given focus, before the key is
        // sent, so that the key click reaches the marker text.
        ASSERT_TRUE(WaitForExposed(window));
        window->requestActivate();
        QQuickItem* text = qobject_cast<QQuickItem*>(Child("markerText"));
        text->forceActiveFocus();
        ASSERT_TRUE(WaitFor([&] { return window->activeFocusItem() != nullptr; }));
        QTest::keyClick(window, key);
        EXPECT_EQ(editor_->GetEventsByEventId().size(), before + added) << key;
        EXPECT_FALSE(Visible()) << key;
        EXPECT_EQ(closing_->count(), 1) << key;
    }
}

// Opening a tool on an event and pressing OK without a change leaves the event where it is: also one
// between two beats, and one before the first bar that the pickers list (here bar 3, where the song
// starts), which the pickers show as that bar's first beat with a negative shift.
TEST_F(PositionToolsTest, OpeningAndOkWithoutAChangeLeaveTheEventWhereItIs)
{
    // The song starts at 2 bars, so the pickers list bar 3 first, and earlier events show as its
    // first beat with the shift (start - 2 bars), which is negative.
    startTick_ = 2 * Song::kBar;
    struct Case {
        const char* name;
        cmn::BrixEvent event;
        double shownShift;  // NAN: the tool has no shift
    };
    const std::vector<Case> cases{
        {"caesura before the first listed bar", CL::Caesura(Song::kBar + 100, "N7", 0),
         static_cast<double>(Song::kBar + 100) - 2 * Song::kBar},
        {"caesura between beats", CL::Caesura(4 * Song::kBar + 130, "N8", 0), 130},
        {"OSC cue before the first listed bar", CL::Osc(Song::kBar + 50, "S7", CL::OscProperties("/go", "N1")),
         static_cast<double>(Song::kBar + 50) - 2 * Song::kBar},
        {"marker between beats", CL::Marker(4 * Song::kBar + 70, "Off the beat", "E7"), NAN},
        {"marker before the first listed bar", CL::Marker(Song::kBar, "Early", "E8"), NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The event is first put into the log through the controller, so that the tool opens the
        // stored copy.
        ASSERT_TRUE(controller_->onBrixMakeEvent(c.event));
        cmn::BrixEvent stored = Stored(c.event.EventId());
        // The event's code picks the tool: 78 opens the caesura tool, 83 the OSC tool, and
        // anything else the marker tool.
        switch (stored.code()) {
        case 78: Open<CaesuraToolController>(SIGNAL(caesuraToolClosing())).onCaesuraEdit(&stored); break;
        case 83: Open<OscToolController>(SIGNAL(toolClosing())).onToolEdit(&stored, 0); break;
        default: Open<MarkerToolController>(SIGNAL(markerToolClosing())).onMarkerEdit(&stored); break;
        }
        ASSERT_TRUE(Visible());
        // Markers have no shift (NAN), so only caesuras and OSC cues check the shown shift and
        // that the minimum reaches it.
        if (!std::isnan(c.shownShift)) {
            EXPECT_EQ(Prop("inShift"), c.shownShift);
            EXPECT_LE(Prop("inShiftMin"), c.shownShift);
        }
        const int steps = HistorySteps();
        Press("okButton");
        EXPECT_FALSE(Visible()) << "the request failed";
        EXPECT_EQ(Stored(c.event.EventId()).start(), c.event.start());
        EXPECT_EQ(Stored(c.event.EventId()).end(), c.event.end());
        // An unchanged OK must not add a history step, and the start and end must stay as made.
        EXPECT_EQ(HistorySteps(), steps) << "an edit was made";
        tool_.reset();
        RunDeferredDeletes();
    }
}

}  // namespace
}  // namespace musical_test
