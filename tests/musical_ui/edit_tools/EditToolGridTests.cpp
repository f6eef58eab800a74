// Every edit tool with a bar and beat position, on the click regions of the demo's song "2" (Harbour
// Lights, 4/4, 480 ticks a quarter, a click from bar 2 to bar 10), driven through the main window on the
// real engine as the operator drives it: a tool's pickers offer the bar's written beats whatever the
// click sounds, an event made on a beat the click does not sound on is stored on that beat and listed
// there, and opening it in its tool shows it there again, where OK without a change changes nothing.
#include "DemoShowWindow.h"
#include "edit_lists.h"

#include <brix_core/Editor.h>

#include <QPointer>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace musical_test {
namespace {

using brix::qt::MusicalMainController;

// Song "2": bar 1 is a one-beat pickup; bar n (2 to 14) starts at 480 + (n - 2) * 1920.
constexpr std::uint32_t At(int bar, int beat)
{
    return 480 + static_cast<std::uint32_t>(bar - 2) * 1920 + static_cast<std::uint32_t>(beat - 1) * 480;
}

// Where each tool makes its event: a range from bar 5 beat 2 to bar 7 beat 1, or bar 9 beat 2. Neither
// beat 2 is sounded by a click of a half note or longer.
struct Position {
    const char* bar;
    int beat;
};
constexpr Position kIn{"5", 2};
constexpr Position kOut{"7", 1};
constexpr Position kSingle{"9", 2};

struct Tool {
    const char* name;    // as the main window announces its controller
    const char* button;  // the window's signal that opens it for a new event
    bool range;
    bool marker;  // listed in the marker list, not the event list
    // What the operator fills in besides the position (the click value for the click tool).
    std::function<void(QObject* window, int clickValue)> fill;
};

void SelectClickValue(QObject* window, int value)
{
    const QVariantList offered = window->property("clickCountModel").toList();
    window->setProperty("clickCountIndex", offered.indexOf(QVariant(value)));
}

const std::vector<Tool>& Tools()
{
    static const std::vector<Tool> tools{
        {"CutTool", "cutButtonPressed", true, false, {}},
        {"SkipTool", "skipButtonPressed", true, false, {}},
        {"VampTool", "vampButtonPressed", true, false, [](QObject* w, int) { w->setProperty("value", "3"); }},
        {"RepeatTool", "repeatButtonPressed", true, false, [](QObject* w, int) { w->setProperty("value", "3"); }},
        {"TempoTool", "tempoButtonPressed", true, false, [](QObject* w, int) { w->setProperty("value", "95"); }},
        {"TransposeTool", "transposeButtonPressed", true, false,
         [](QObject* w, int) { w->setProperty("value", "-3"); }},
        {"CaesuraTool", "caesuraButtonPressed", false, false, {}},
        {"MarkerTool", "markerButtonPressed", false, true,
         [](QObject* w, int) { w->setProperty("strValue", "On the grid"); }},
        {"OscTool", "oscButtonPressed", false, false,
         [](QObject* w, int) {
             w->setProperty("strValue", "/cue/grid");
             w->setProperty("networkCurrentIndex", 0);
         }},
        {"ClickTool", "clickButtonPressed", true, false, SelectClickValue},
    };
    return tools;
}

class EditToolGrid : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        show_ = std::make_unique<DemoShowWindow>(Engine(), true);
        QObject::connect(show_->controller.get(), &MusicalMainController::controllerCreated, show_->controller.get(),
                         [this](const QString& name, QObject* controller) {
                             announced_[name] = controller;
                             if (name != QLatin1String("Dialog"))
                                 return;
                             // Notes and confirmations (the click tool's notice, Save Complete) may come.
                             auto* dialog = qobject_cast<brix::qt::QmlController*>(controller);
                             QObject* window = dialog == nullptr ? nullptr : dialog->GetQmlObject();
                             if (window != nullptr && window->property("type").toString() != QLatin1String("info"))
                                 dialogs_.push_back((window->property("title").toString() + ": " +
                                                     window->property("text").toString())
                                                        .toStdString());
                         });
    }
    void TearDown() override
    {
        show_.reset();
        RunDeferredDeletes();
        QmlTest::TearDown();
    }

    QObject* Window() const { return show_->Window(); }
    Interface& Player() const { return show_->Engine(); }
    CL::Editor& Editor() const { return *Player().GetChangeLogEditor(); }
    const CL::SongLog& Log() const { return Editor().GetChangeLog().GetSongLog("2"); }
    // The main window's parts the operator uses, found once (a search of the whole window is slow).
    void FindParts()
    {
        for (const char* name : {"editBar", "eventList", "markerList", "responsiveMenu"})
            parts_[name] = FindByName(Window(), QString::fromLatin1(name));
    }
    QObject* Part(const std::string& name) const { return parts_.at(name); }
    QObject* ToolWindow(const char* name) const
    {
        const auto found = announced_.find(QString::fromLatin1(name));
        auto* tool = found == announced_.end() ? nullptr : qobject_cast<brix::qt::QmlController*>(found->second.data());
        return tool == nullptr ? nullptr : tool->GetQmlObject();
    }
    // The error and warning dialogs shown since the last call: "title: text".
    std::vector<std::string> TakeDialogs() { return std::exchange(dialogs_, {}); }

    // The song's events (markers included) by id.
    std::map<std::string, cmn::BrixEvent> Events() const
    {
        std::map<std::string, cmn::BrixEvent> events;
        for (const cmn::BrixEvent& event : Log().GetAllEvents())
            events.emplace(event.EventId(), event);
        return events;
    }

    // The text a position picker shows, and the beats its beat picker offers.
    static std::string Shown(QObject* window, const char* combo)
    {
        QObject* box = FindByName(window, QString::fromLatin1(combo));
        return box == nullptr ? "(none)" : box->property("displayText").toString().toStdString();
    }
    static std::vector<unsigned> Offered(QObject* window, const char* combo)
    {
        QObject* box = FindByName(window, QString::fromLatin1(combo));
        std::vector<unsigned> beats;
        for (const QVariant& beat : box == nullptr ? QVariantList() : box->property("model").toList())
            beats.push_back(beat.toUInt());
        return beats;
    }

    // The pickers of the tool's window show the event's position: the bar texts and beat numbers, each
    // beat picker offering the four written beats of its bar.
    void ExpectPickersAt(QObject* window, const Tool& tool) const
    {
        const std::vector<unsigned> written{1, 2, 3, 4};
        const Position in = tool.range ? kIn : kSingle;
        EXPECT_EQ(Shown(window, "inBarInput"), in.bar);
        EXPECT_EQ(Shown(window, "inBeatInput"), std::to_string(in.beat));
        EXPECT_EQ(Offered(window, "inBeatInput"), written);
        if (tool.range) {
            EXPECT_EQ(Shown(window, "outBarInput"), kOut.bar);
            EXPECT_EQ(Shown(window, "outBeatInput"), std::to_string(kOut.beat));
            EXPECT_EQ(Offered(window, "outBeatInput"), written);
        }
    }

    // Selects the event in its list of the main window (the marker or event list), as a click on its row.
    bool SelectInList(const Tool& tool, const cmn::BrixEvent& event) const
    {
        QObject* list = Part(tool.marker ? "markerList" : "eventList");
        const QObject* model = Window()->property(tool.marker ? "markerListModel" : "eventListModel").value<QObject*>();
        if (list == nullptr || model == nullptr)
            return false;
        int row = -1;
        if (tool.marker) {
            const auto& rows = qobject_cast<const brix::qt::MarkerListModel*>(model)->Rows();
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].tick == event.start() && rows[i].name == event.value())
                    row = static_cast<int>(i);
        } else {
            const auto& rows = qobject_cast<const brix::qt::EventListModel*>(model)->Rows();
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].item == brix::qt::EventInfoItem::FromEvent(event))
                    row = static_cast<int>(i);
        }
        if (row < 0)
            return false;
        list->setProperty("currentIndex", row);
        if (tool.marker)
            QMetaObject::invokeMethod(list, "itemClicked", Q_ARG(int, row));
        return true;
    }

    // The location texts the lists show for the event: in and out for the event list, the marker's for
    // the marker list.
    std::pair<std::string, std::string> Listed(const Tool& tool, const cmn::BrixEvent& event) const
    {
        const QObject* model = Window()->property(tool.marker ? "markerListModel" : "eventListModel").value<QObject*>();
        if (tool.marker) {
            for (const auto& row : qobject_cast<const brix::qt::MarkerListModel*>(model)->Rows())
                if (row.tick == event.start() && row.name == event.value())
                    return {row.location, ""};
        } else {
            for (const auto& row : qobject_cast<const brix::qt::EventListModel*>(model)->Rows())
                if (row.item == brix::qt::EventInfoItem::FromEvent(event))
                    return {row.in.toStdString(), row.out.toStdString()};
        }
        return {"(not listed)", ""};
    }

    // Opens the event's tool from the edit bar with the event selected in its list.
    QObject* OpenOn(const Tool& tool, const cmn::BrixEvent& event)
    {
        if (!SelectInList(tool, event))
            return nullptr;
        announced_.erase(QString::fromLatin1(tool.name));
        QMetaObject::invokeMethod(Part("editBar"), "editButton");
        return ToolWindow(tool.name);
    }

    // Changes the demo's click to `value` with the click tool, or takes it away (value 0).
    void SetDemoClick(int value)
    {
        const auto clicks = Log().GetClicks();
        ASSERT_EQ(clicks.size(), 1u);
        const Tool& clickTool = Tools().back();
        if (value == 0) {
            ASSERT_TRUE(SelectInList(clickTool, clicks.front()));
            QMetaObject::invokeMethod(Part("editBar"), "deleteButton");
            ASSERT_TRUE(Log().GetClicks().empty()) << ::testing::PrintToString(TakeDialogs());
            return;
        }
        QObject* window = OpenOn(clickTool, clicks.front());
        ASSERT_NE(window, nullptr);
        SelectClickValue(window, value);
        QMetaObject::invokeMethod(window, "okay");
        ASSERT_EQ(Log().GetClicks().size(), 1u);
        ASSERT_EQ(Log().GetClicks().front().int_value(), value) << ::testing::PrintToString(TakeDialogs());
    }

    // Makes an event with the tool at its positions, checks where it is stored, listed and shown again,
    // and that OK on the shown event changes nothing; then undoes the event.
    void MakeAndReopen(const Tool& tool, int clickValue)
    {
        const Position in = tool.range ? kIn : kSingle;
        const Position out = tool.range ? kOut : kSingle;
        const std::uint32_t start = At(std::stoi(in.bar), in.beat);
        const std::uint32_t end = At(std::stoi(out.bar), out.beat);

        announced_.erase(QString::fromLatin1(tool.name));
        if (tool.range)
            QMetaObject::invokeMethod(Window(), tool.button, Q_ARG(int, static_cast<int>(start)),
                                      Q_ARG(int, static_cast<int>(end)));
        else
            QMetaObject::invokeMethod(Window(), tool.button, Q_ARG(int, static_cast<int>(start)));
        QObject* window = ToolWindow(tool.name);
        ASSERT_NE(window, nullptr);
        {
            SCOPED_TRACE("opened for a new event");
            ExpectPickersAt(window, tool);
        }
        if (tool.fill)
            tool.fill(window, clickValue);
        const std::map<std::string, cmn::BrixEvent> before = Events();
        QMetaObject::invokeMethod(window, "okay");
        EXPECT_EQ(TakeDialogs(), std::vector<std::string>());
        std::optional<cmn::BrixEvent> made;
        for (const auto& [id, event] : Events()) {
            if (before.count(id) == 0)
                made = event;
        }
        ASSERT_TRUE(made.has_value()) << "no event was made";
        EXPECT_EQ(made->start(), start);
        EXPECT_EQ(made->end(), end);
        const std::pair<std::string, std::string> listed = Listed(tool, *made);
        EXPECT_EQ(listed.first, in.bar + (":" + std::to_string(in.beat)));
        if (tool.range) {
            EXPECT_EQ(listed.second, out.bar + (":" + std::to_string(out.beat)));
        }

        QMetaObject::invokeMethod(Part("editBar"), "saveButton");
        ASSERT_EQ(TakeDialogs(), std::vector<std::string>());
        ASSERT_FALSE(show_->controller->HasUnsavedEdits());

        QObject* edit = OpenOn(tool, *made);
        ASSERT_NE(edit, nullptr) << "the event's tool did not open";
        EXPECT_TRUE(edit->property("isEdit").toBool());
        {
            SCOPED_TRACE("opened on the event");
            ExpectPickersAt(edit, tool);
        }
        const CL::SongLog opened = Log();
        QMetaObject::invokeMethod(edit, "okay");
        EXPECT_EQ(TakeDialogs(), std::vector<std::string>());
        EXPECT_TRUE(Log() == opened) << "OK without a change changed the log";
        EXPECT_FALSE(show_->controller->HasUnsavedEdits());
        if (QObject* left = ToolWindow(tool.name); left != nullptr && left->property("visible").toBool())
            QMetaObject::invokeMethod(left, "close");

        // OK left no step of its own: one Undo takes the event away.
        QMetaObject::invokeMethod(Part("responsiveMenu"), "undo");
        EXPECT_EQ(Events().count(made->EventId()), 0u) << "Undo took back another step than the event's making";
        EXPECT_EQ(TakeDialogs(), std::vector<std::string>());
    }

    std::unique_ptr<DemoShowWindow> show_;
    std::map<QString, QPointer<QObject>> announced_;
    std::vector<std::string> dialogs_;
    std::map<std::string, QObject*> parts_;
};

TEST_F(EditToolGrid, EveryToolShowsAndKeepsItsEventOnTheWrittenBeatsOfAClickRegion)
{
    ASSERT_TRUE(WaitFor([&] { return show_->Property("songTitle") == "Overture"; }));
    QMetaObject::invokeMethod(Window(), "nextSong");
    ASSERT_TRUE(WaitFor([&] { return show_->Property("songTitle") == "Harbour Lights"; }));
    ASSERT_EQ(Player().GetCurrentSongNumber(), "2");
    FindParts();
    ASSERT_EQ(Log().GetClicks().size(), 1u);
    ASSERT_EQ(Log().GetClicks().front().start(), At(2, 1));
    ASSERT_EQ(Log().GetClicks().front().end(), At(10, 1));
    const std::vector<int> values = Player().GetClickValues(At(2, 1), At(10, 1));
    ASSERT_FALSE(values.empty());

    // The song's transposition spans it whole: a new one would overlap it.
    const auto transpositions = Log().GetTranspositions();
    ASSERT_EQ(transpositions.size(), 1u);
    ASSERT_TRUE(SelectInList(Tools()[5], transpositions.front()));
    QMetaObject::invokeMethod(Part("editBar"), "deleteButton");
    ASSERT_TRUE(Log().GetTranspositions().empty());

    for (const int value : values) {
        SetDemoClick(value);
        for (const Tool& tool : Tools()) {
            if (std::string(tool.name) == "ClickTool")
                continue;
            SCOPED_TRACE(std::string(tool.name) + " in a click of " + std::to_string(value) + " 32nds");
            MakeAndReopen(tool, value);
        }
    }
    // The click tool's own region, without the demo's click it would overlap.
    SetDemoClick(0);
    for (const int value : values) {
        SCOPED_TRACE("ClickTool making a click of " + std::to_string(value) + " 32nds");
        MakeAndReopen(Tools().back(), value);
    }
}

}  // namespace
}  // namespace musical_test
