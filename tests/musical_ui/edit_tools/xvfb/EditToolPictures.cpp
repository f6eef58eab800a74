// Every edit tool's window on a real display (Xvfb in ctest), opened on an existing event of the test
// song; saved in the pictures folder for a person to check.

#include "EditToolFixture.h"
#include "WindowPicture.h"
#include "position_tools.h"
#include "range_tools.h"
#include "value_tools.h"

#include <functional>
#include <string>

namespace musical_test {
namespace {

using namespace brix::qt;

class EditToolPictures : public EditToolTest {
protected:
    // Builds one tool of the given type on the fixture, opens it with the given call on a copy of
    // the stored event, and saves its window as a picture under the given name.
    template <class Tool>
    void Picture(const char* name, const char* closing, const std::string& eventId,
                 const std::function<void(Tool&, cmn::BrixEvent*)>& open)
    {
        // One network path is set before the tool is made, so tools that list networks have an
        // entry to show.
        networks_ = {CL::NetworkPath("Lights", "N1", "127.0.0.1", 53000, false)};
        MakeTool(
            [](QQmlEngine* engine, EditController* edits, std::shared_ptr<Interface> fake) {
                return std::make_unique<Tool>(engine, edits, std::move(fake));
            },
            closing);
        cmn::BrixEvent event = Stored(eventId);
        // Only the N1 event gets version target 1 before opening. Every other event is opened as
        // stored.
        if (eventId == "N1")
            event.SetVersionTarget(1);
        // The cast holds because MakeTool built tool_ with the lambda above for this same Tool
        // type.
        open(static_cast<Tool&>(*tool_), &event);
        SaveWindowPicture(Window(), QString::fromUtf8(PICTURES_DIR), QString::fromLatin1(name));
    }
};

TEST_F(EditToolPictures, RangeTools)
{
    // Cut, vamp and repeat open on their events. Skip opens as a new range, and its event argument
    // goes unused.
    Picture<CutToolController>("tool_cut", SIGNAL(cutToolClosing()), "B1",
                               [](auto& tool, auto* event) { tool.onCutEdit(event); });
    Picture<SkipToolController>("tool_skip", SIGNAL(skipToolClosing()), "M1",
                                [](auto& tool, auto*) { tool.onSkipButtonClicked(); });
    Picture<VampToolController>("tool_vamp", SIGNAL(vampToolClosing()), "@1",
                                [](auto& tool, auto* event) { tool.onVampEdit(event); });
    Picture<RepeatToolController>("tool_repeat", SIGNAL(repeatToolClosing()), "A1",
                                  [](auto& tool, auto* event) { tool.onRepeatEdit(event); });
}

TEST_F(EditToolPictures, ValueTools)
{
    Picture<TempoToolController>("tool_tempo", SIGNAL(tempoToolClosing()), "F1",
                                 [](auto& tool, auto* event) { tool.onTempoEdit(event); });
    // Transpose opens as a new range like skip. Tempo opens on F1.
    Picture<TransposeToolController>("tool_transpose", SIGNAL(transposeToolClosing()), "C1",
                                     [](auto& tool, auto*) { tool.onTransposeButtonClicked(); });
}

TEST_F(EditToolPictures, PositionTools)
{
    Picture<CaesuraToolController>("tool_caesura", SIGNAL(caesuraToolClosing()), "N1",
                                   [](auto& tool, auto* event) { tool.onCaesuraEdit(event); });
    Picture<MarkerToolController>("tool_marker", SIGNAL(markerToolClosing()), "E3",
                                  [](auto& tool, auto* event) { tool.onMarkerEdit(event); });
    Picture<OscToolController>("tool_osc", SIGNAL(toolClosing()), "S1",
                               [](auto& tool, auto* event) { tool.onToolEdit(event); });
}

}  // namespace
}  // namespace musical_test

namespace musical_test {
namespace {

TEST_F(EditToolPictures, ClickTool)
{
    // A ten-entry list is set before the tool opens, so the picture shows a long choice list.
    ON_CALL(*engine_, GetClickValues(::testing::_, ::testing::_))
        .WillByDefault(::testing::Return(std::vector<int>{1, 2, 3, 4, 6, 8, 12, 16, 24, 32}));
    Picture<ClickToolController>("tool_click", SIGNAL(clickToolClosing()), "L1",
                                 [](auto& tool, auto* event) { tool.onClickEdit(event); });
    // The choices, open.
    QObject* combo = FindByName(Window(), QStringLiteral("clickInput"));
    ASSERT_NE(combo, nullptr);
    QMetaObject::invokeMethod(combo->property("choices").value<QObject*>(), "open");
    SaveWindowPicture(Window(), QString::fromUtf8(PICTURES_DIR), QStringLiteral("tool_click_open"));
}

}  // namespace
}  // namespace musical_test
