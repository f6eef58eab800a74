// Every edit tool with a bar and beat position, driven through the main window on the real engine of
// the demo show as the operator drives it. A tool's pickers offer the bar's written beats whatever the
// click sounds; an event made with a tool is stored where it was placed and listed there; opening it
// in its tool shows it there again, and a change of one of its inputs moves only what that input
// names: the other end of a range keeps its ticks, also for an event in the first bar behind a cut
// that holds the song's start, in a pickup bar, between beats, across a meter change or in the last
// bar, and OK without a change changes nothing.
#include "BarListModel.h"
#include "DemoShowWindow.h"
#include "edit_lists.h"

#include "TimelineSequence.h"

#include <brix_core/Editor.h>

#include <QAbstractItemModel>
#include <QPointer>
#include <QVariantList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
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
    // What the operator fills in besides the position, and what he changes of it on an event.
    std::function<void(QObject* window)> fill;
    std::function<void(QObject* window)> change;
};

// The click value the window offers last for its range.
void ChooseLastClickValue(QObject* window)
{
    window->setProperty("clickCountIndex", window->property("clickCountModel").toList().size() - 1);
}

void SetValue(QObject* window, const char* value)
{
    window->setProperty("value", value);
}

const std::vector<Tool>& Tools()
{
    static const std::vector<Tool> tools{
        {"CutTool", "cutButtonPressed", true, false, {}, {}},
        {"SkipTool", "skipButtonPressed", true, false, {}, {}},
        {"VampTool", "vampButtonPressed", true, false, [](QObject* w) { SetValue(w, "3"); },
         [](QObject* w) { SetValue(w, "5"); }},
        {"RepeatTool", "repeatButtonPressed", true, false, [](QObject* w) { SetValue(w, "3"); },
         [](QObject* w) { SetValue(w, "4"); }},
        {"TempoTool", "tempoButtonPressed", true, false, [](QObject* w) { SetValue(w, "95"); },
         [](QObject* w) { SetValue(w, "110"); }},
        {"TransposeTool", "transposeButtonPressed", true, false, [](QObject* w) { SetValue(w, "-3"); },
         [](QObject* w) { SetValue(w, "2"); }},
        {"CaesuraTool", "caesuraButtonPressed", false, false, {}, {}},
        {"MarkerTool", "markerButtonPressed", false, true,
         [](QObject* w) { w->setProperty("strValue", "On the grid"); }, {}},
        {"OscTool", "oscButtonPressed", false, false,
         [](QObject* w) {
             w->setProperty("strValue", "/cue/grid");
             w->setProperty("networkCurrentIndex", 0);
         },
         {}},
        {"ClickTool", "clickButtonPressed", true, false, ChooseLastClickValue,
         [](QObject* w) { w->setProperty("clickCountIndex", 0); }},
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
    const CL::SongLog& Log() const { return Editor().GetChangeLog().GetSongLog(song_); }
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

    // Deletes the event from the edit bar with its row selected; false when it is still there.
    bool Delete(const Tool& tool, const cmn::BrixEvent& event)
    {
        if (SelectInList(tool, event))
            QMetaObject::invokeMethod(Part("editBar"), "deleteButton");
        const bool deleted = Events().count(event.EventId()) == 0;
        EXPECT_TRUE(deleted) << event.EventId() << " was not deleted: " << ::testing::PrintToString(TakeDialogs());
        return deleted;
    }

    // Opens the tool for a new event at the ticks from the main window, fills in its value, presses OK
    // and returns the event made (none when none was).
    std::optional<cmn::BrixEvent> Make(const Tool& tool, std::uint32_t start, std::uint32_t end,
                                       const std::function<void(QObject* window)>& check = {})
    {
        announced_.erase(QString::fromLatin1(tool.name));
        if (tool.range)
            QMetaObject::invokeMethod(Window(), tool.button, Q_ARG(int, static_cast<int>(start)),
                                      Q_ARG(int, static_cast<int>(end)));
        else
            QMetaObject::invokeMethod(Window(), tool.button, Q_ARG(int, static_cast<int>(start)));
        QObject* window = ToolWindow(tool.name);
        if (window == nullptr) {
            ADD_FAILURE() << tool.name << " did not open";
            return std::nullopt;
        }
        if (check)
            check(window);
        if (tool.fill)
            tool.fill(window);
        const std::map<std::string, cmn::BrixEvent> before = Events();
        QMetaObject::invokeMethod(window, "okay");
        EXPECT_EQ(TakeDialogs(), std::vector<std::string>());
        for (const auto& [id, event] : Events()) {
            if (before.count(id) == 0)
                return event;
        }
        ADD_FAILURE() << "no event was made";
        return std::nullopt;
    }

    // Makes an event with the tool at its positions, checks where it is stored, listed and shown again,
    // and that OK on the shown event changes nothing; then undoes the event.
    void MakeAndReopen(const Tool& tool)
    {
        const Position in = tool.range ? kIn : kSingle;
        const Position out = tool.range ? kOut : kSingle;
        const std::uint32_t start = At(std::stoi(in.bar), in.beat);
        const std::uint32_t end = At(std::stoi(out.bar), out.beat);

        const std::optional<cmn::BrixEvent> made = Make(tool, start, end, [&](QObject* window) {
            SCOPED_TRACE("opened for a new event");
            ExpectPickersAt(window, tool);
        });
        ASSERT_TRUE(made.has_value());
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
        CloseLeftOpen(tool);

        // OK left no step of its own: one Undo takes the event away.
        Undo();
        EXPECT_EQ(Events().count(made->EventId()), 0u) << "Undo took back another step than the event's making";
        EXPECT_EQ(TakeDialogs(), std::vector<std::string>());
    }

    void Undo() const { QMetaObject::invokeMethod(Part("responsiveMenu"), "undo"); }
    void CloseLeftOpen(const Tool& tool) const
    {
        if (QObject* left = ToolWindow(tool.name); left != nullptr && left->property("visible").toBool())
            QMetaObject::invokeMethod(left, "close");
    }
    // Goes on to the next song of the show until `title` is loaded and shown; its log becomes Log().
    ::testing::AssertionResult GoTo(const char* title, const char* number)
    {
        for (int i = 0; i < 4 && show_->Property("songTitle") != title; ++i) {
            const QString before = show_->Property("songTitle");
            QMetaObject::invokeMethod(Window(), "nextSong");
            WaitFor([&] { return show_->Property("songTitle") != before; }, musical_test::kSongWorkWait);
        }
        song_ = number;
        return show_->WaitForSongShown(number);
    }

    std::unique_ptr<DemoShowWindow> show_;
    std::map<QString, QPointer<QObject>> announced_;
    std::vector<std::string> dialogs_;
    std::map<std::string, QObject*> parts_;
    std::string song_ = "2";
};

const Tool& ToolNamed(const std::string& name)
{
    for (const Tool& tool : Tools())
        if (tool.name == name)
            return tool;
    throw std::logic_error("no tool " + name);
}

TEST_F(EditToolGrid, EveryToolShowsAndKeepsItsEventOnTheWrittenBeatsOfAClickRegion)
{
    ASSERT_TRUE(show_->WaitForSongShown("1"));
    FindParts();
    ASSERT_TRUE(GoTo("Harbour Lights", "2"));
    ASSERT_EQ(Log().GetClicks().size(), 1u);
    ASSERT_EQ(Log().GetClicks().front().start(), At(2, 1));
    ASSERT_EQ(Log().GetClicks().front().end(), At(10, 1));

    // The song's transposition spans it whole: a new one would overlap it.
    const auto transpositions = Log().GetTranspositions();
    ASSERT_EQ(transpositions.size(), 1u);
    ASSERT_TRUE(Delete(ToolNamed("TransposeTool"), transpositions.front()));

    for (const Tool& tool : Tools()) {
        if (std::string(tool.name) == "ClickTool")
            continue;
        SCOPED_TRACE(std::string(tool.name) + " in the demo's click region");
        MakeAndReopen(tool);
    }
    // The click tool's own region, without the demo's click it would overlap.
    ASSERT_TRUE(Delete(ToolNamed("ClickTool"), Log().GetClicks().front()));
    SCOPED_TRACE("ClickTool");
    MakeAndReopen(ToolNamed("ClickTool"));
}

// ---- A change of one input moves only what it names

// A bar and beat of a song and its tick.
struct Place {
    const char* bar;
    int beat;
};

// Where an event of a range tool lies, as it is made and listed, and the places an operator moves
// each of its ends to.
struct Situation {
    const char* name;
    const char* title;  // of the song
    const char* song;
    Place in, out;          // where the event is made (and listed)
    int dragPixels;         // then dragged along the timeline by this many pixels of 25 ticks
    bool cutAtStart;        // a cut over the song's first two beats is made first (the cut tool's is the event)
    Place movedIn, movedOut;  // where a moved end goes (a changed bar takes its first beat)
    std::vector<std::string> demoEventsInTheWay;  // ids of the demo's events the tool's would overlap
    const char* onlyTool = nullptr;  // the situation of one tool's own demo event (its id in `existing`)
    const char* existing = nullptr;
};

void PrintTo(const Situation& situation, std::ostream* out)
{
    *out << situation.name;
}

// Which input of the window the operator changes.
enum class Input { None, InBar, InBeat, OutBar, OutBeat, Value };

std::string NameOf(Input input)
{
    switch (input) {
    case Input::None: return "nothing changed";
    case Input::InBar: return "in bar changed";
    case Input::InBeat: return "in beat changed";
    case Input::OutBar: return "out bar changed";
    case Input::OutBeat: return "out beat changed";
    case Input::Value: return "value changed";
    }
    return {};
}

// Whether the situation gives the input another value (a pickup bar has one beat to pick).
bool Changes(const Situation& s, const Tool& tool, Input input)
{
    switch (input) {
    case Input::None: return true;
    case Input::InBar: return std::string(s.movedIn.bar) != s.in.bar;
    case Input::InBeat: return s.movedIn.beat != s.in.beat;
    case Input::OutBar: return std::string(s.movedOut.bar) != s.out.bar;
    case Input::OutBeat: return s.movedOut.beat != s.out.beat;
    case Input::Value: return static_cast<bool>(tool.change);
    }
    return false;
}

class EditToolOneEnd : public EditToolGrid, public ::testing::WithParamInterface<Situation> {
protected:
    std::uint32_t TickOf(const Place& place) const
    {
        for (const TL::BarsBeats& beat : Player().GetBarsBeats(song_))
            if (beat.bar_number() == place.bar && static_cast<int>(beat.beat) == place.beat)
                return beat.tick;
        ADD_FAILURE() << "song " << song_ << " has no " << place.bar << ":" << place.beat;
        return 0;
    }
    static std::string Text(const Place& place) { return std::string(place.bar) + ":" + std::to_string(place.beat); }
    int RowOf(QObject* barCombo, const char* bar) const
    {
        auto* model = barCombo->property("model").value<QAbstractItemModel*>();
        for (int row = 0; model != nullptr && row < model->rowCount(); ++row)
            if (model->data(model->index(row, 0), brix::qt::BarListModel::BarRole).toString() == bar)
                return row;
        return -1;
    }
    // Picks a bar as the operator does (the panel then loads its beats) and the beat of that bar; false
    // when the pickers do not offer it.
    bool Pick(QObject* window, bool in, const Place& place) const
    {
        QObject* bar = FindByName(window, in ? "inBarInput" : "outBarInput");
        QObject* beat = FindByName(window, in ? "inBeatInput" : "outBeatInput");
        const int row = bar == nullptr ? -1 : RowOf(bar, place.bar);
        if (row < 0 || beat == nullptr) {
            ADD_FAILURE() << "bar " << place.bar << " cannot be picked";
            return false;
        }
        if (bar->property("currentIndex").toInt() != row) {
            bar->setProperty("currentIndex", row);
            QMetaObject::invokeMethod(FindByName(window, "barAndBeatPanel"),
                                      in ? "inBeatInputUpdateRequest" : "outBeatInputUpdateRequest",
                                      Q_ARG(QVariant, row));
        }
        const int index = static_cast<int>(beat->property("model").toList().indexOf(QVariant(place.beat)));
        if (index < 0) {
            ADD_FAILURE() << "beat " << place.beat << " of bar " << place.bar << " cannot be picked";
            return false;
        }
        beat->setProperty("currentIndex", index);
        return true;
    }
    // A timeline item's position or width (unscaled pixels of 25 ticks) in ticks.
    static long Ticks(const QQuickItem* item, const char* property)
    {
        return std::lround(item->property(property).toDouble() * 25);
    }
    // The timeline's regions: start and length in ticks.
    std::vector<std::pair<long, long>> Regions() const
    {
        std::vector<std::pair<long, long>> regions;
        for (QQuickItem* item : show_->TimelineItems())
            if (item->metaObject()->indexOfSignal("dragged(double,double,bool,bool)") >= 0)
                regions.emplace_back(Ticks(item, "basePosition"), Ticks(item, "baseWidth"));
        std::sort(regions.begin(), regions.end());
        return regions;
    }
    QQuickItem* RegionOf(const cmn::BrixEvent& event) const
    {
        for (QQuickItem* item : show_->TimelineItems())
            if (item->metaObject()->indexOfSignal("dragged(double,double,bool,bool)") >= 0 &&
                Ticks(item, "basePosition") == static_cast<long>(event.start()) &&
                Ticks(item, "baseWidth") == static_cast<long>(event.end() - event.start()))
                return item;
        return nullptr;
    }

    // Sets the situation up for the tool and returns its event (none when that failed); `steps` counts
    // the edits it made, which as many Undos take back.
    std::optional<cmn::BrixEvent> SetUp(const Situation& s, const Tool& tool, int& steps)
    {
        steps = 0;
        for (const std::string& id : s.demoEventsInTheWay) {
            const auto events = Events();
            const auto found = events.find(id);
            if (found == events.end())
                continue;
            if (!Delete(tool, found->second))
                return std::nullopt;
            ++steps;
        }
        if (s.existing != nullptr) {
            const auto events = Events();
            const auto found = events.find(s.existing);
            if (found == events.end())
                return std::nullopt;
            return found->second;
        }
        if (s.cutAtStart && std::string(tool.name) != "CutTool") {
            const std::uint32_t first = Player().GetBarsBeats(song_)[0].tick;
            if (!Make(ToolNamed("CutTool"), first, first + 960))
                return std::nullopt;
            ++steps;
        }
        std::optional<cmn::BrixEvent> made = Make(tool, TickOf(s.in), TickOf(s.out));
        if (!made)
            return std::nullopt;
        ++steps;
        if (s.dragPixels != 0) {
            QQuickItem* region = RegionOf(*made);
            if (region == nullptr) {
                ADD_FAILURE() << "the event is not on the timeline";
                return std::nullopt;
            }
            const double from = region->property("basePosition").toDouble();
            const double width = region->property("baseWidth").toDouble();
            const std::uint32_t start = made->start();
            QMetaObject::invokeMethod(region, "dragged", Q_ARG(double, from + s.dragPixels),
                                      Q_ARG(double, from + width + s.dragPixels), Q_ARG(bool, false), Q_ARG(bool, false));
            made = Events().at(made->EventId());
            EXPECT_EQ(made->start(), start + s.dragPixels * 25) << "the drag did not move the event by its distance";
            ++steps;
        }
        return made;
    }

    // Opens the event's tool, changes the one input, presses OK and checks the log, the list and the
    // timeline; then takes the change back.
    void ChangeOne(const Situation& s, const Tool& tool, const cmn::BrixEvent& event, Input input)
    {
        const std::string shownIn = Text(s.in);
        const std::string shownOut = Text(s.out);
        EXPECT_EQ(Listed(tool, event), std::make_pair(shownIn, shownOut)) << "listed before the change";
        QObject* window = OpenOn(tool, event);
        if (window == nullptr) {
            ADD_FAILURE() << "the event's tool did not open";
            return;
        }
        // It opens where the list shows the event, and every bar of the song can be picked.
        EXPECT_EQ(Shown(window, "inBarInput") + ":" + Shown(window, "inBeatInput"), shownIn);
        EXPECT_EQ(Shown(window, "outBarInput") + ":" + Shown(window, "outBeatInput"), shownOut);
        for (const char* combo : {"inBarInput", "outBarInput"}) {
            auto* model = FindByName(window, combo)->property("model").value<QAbstractItemModel*>();
            EXPECT_EQ(model == nullptr ? 0 : model->rowCount(), RowsOfSong()) << combo;
        }

        std::uint32_t start = event.start();
        std::uint32_t end = event.end();
        std::string listedIn = shownIn;
        std::string listedOut = shownOut;
        const auto moveIn = [&](const Place& place) {
            start = TickOf(place);
            listedIn = Text(place);
            return Pick(window, true, place);
        };
        const auto moveOut = [&](const Place& place) {
            end = TickOf(place);
            listedOut = Text(place);
            return Pick(window, false, place);
        };
        bool changedInput = true;
        switch (input) {
        case Input::None: break;
        case Input::InBar: changedInput = moveIn({s.movedIn.bar, FirstBeatOf(s.movedIn.bar)}); break;
        case Input::InBeat: changedInput = moveIn({s.in.bar, s.movedIn.beat}); break;
        case Input::OutBar: changedInput = moveOut({s.movedOut.bar, FirstBeatOf(s.movedOut.bar)}); break;
        case Input::OutBeat: changedInput = moveOut({s.out.bar, s.movedOut.beat}); break;
        case Input::Value: tool.change(window); break;
        }
        if (!changedInput) {
            CloseLeftOpen(tool);
            return;
        }
        const CL::SongLog before = Log();
        QMetaObject::invokeMethod(window, "okay");
        EXPECT_EQ(TakeDialogs(), std::vector<std::string>());
        CloseLeftOpen(tool);
        const cmn::BrixEvent changed = Events().at(event.EventId());
        EXPECT_EQ(std::make_pair(changed.start(), changed.end()), std::make_pair(start, end)) << "in the log";
        EXPECT_EQ(Listed(tool, changed), std::make_pair(listedIn, listedOut)) << "in the event list";
        EXPECT_NE(RegionOf(changed), nullptr) << "on the timeline: " << ::testing::PrintToString(Regions());
        if (input == Input::None) {
            EXPECT_TRUE(Log() == before) << "OK without a change changed the log";
            return;
        }
        if (input == Input::Value) {
            EXPECT_FALSE(changed == event) << "the value did not change";
        }
        Undo();
        EXPECT_EQ(Events().at(event.EventId()), event) << "Undo did not take the change back";
    }

    int FirstBeatOf(const char* bar) const
    {
        for (const TL::BarsBeats& beat : Player().GetBarsBeats(song_))
            if (beat.bar_number() == bar)
                return static_cast<int>(beat.beat);
        return 0;
    }
    int RowsOfSong() const
    {
        std::set<std::string> bars;
        for (const TL::BarsBeats& beat : Player().GetBarsBeats(song_))
            bars.insert(beat.bar_number());
        return static_cast<int>(bars.size());
    }
};

// Overture ("1"): 4/4 bars 1-12 from 0; a vamp over bars 1-2 (@1). Harbour Lights ("2"): a one-beat
// pickup, 4/4 bars 2-13 from 480, 3/4 bars 14-17 from 23520; a click over bars 2-9 (L1), a
// transposition from its first beat to its end, past its last beat (C1). Finale ("10"): 4/4 bars 1-8,
// 3/4 bars 9-12 from 15360, two-beat bars 13-20 from 21120.
const Situation kSituations[] = {
    {"first bar, behind a cut that holds the song's start", "Overture", "1", {"1", 1}, {"2", 3}, 0, true, {"2", 2},
     {"3", 4}, {"@1"}},
    {"pickup bar", "Harbour Lights", "2", {"1", 1}, {"3", 3}, 0, false, {"2", 1}, {"4", 4}, {"L1", "C1"}},
    {"the song's own transposition from its pickup past its last beat", "Harbour Lights", "2", {"1", 1}, {"17", 3}, 0,
     false, {"2", 1}, {"16", 2}, {}, "TransposeTool", "C1"},
    {"between beats", "Finale", "10", {"3", 1}, {"5", 1}, 12, false, {"2", 3}, {"6", 4}, {}},
    {"across a meter change", "Finale", "10", {"7", 3}, {"10", 2}, 0, false, {"8", 4}, {"12", 3}, {}},
    {"last bar", "Finale", "10", {"18", 2}, {"20", 2}, 0, false, {"17", 1}, {"19", 1}, {}},
};

TEST_P(EditToolOneEnd, AChangeOfOneInputMovesOnlyWhatItNames)
{
    const Situation& s = GetParam();
    ASSERT_TRUE(show_->WaitForSongShown("1"));
    FindParts();
    ASSERT_TRUE(GoTo(s.title, s.song));
    for (const Tool& tool : Tools()) {
        if (!tool.range || (s.onlyTool != nullptr && tool.name != std::string(s.onlyTool)))
            continue;
        SCOPED_TRACE(std::string(s.name) + ", " + tool.name);
        const CL::SongLog original = Log();
        int steps = 0;
        const std::optional<cmn::BrixEvent> event = SetUp(s, tool, steps);
        EXPECT_TRUE(event.has_value()) << "the situation could not be set up";
        for (const Input input :
             {Input::None, Input::InBar, Input::InBeat, Input::OutBar, Input::OutBeat, Input::Value}) {
            if (!event || !Changes(s, tool, input))
                continue;
            SCOPED_TRACE(NameOf(input));
            ChangeOne(s, tool, *event, input);
        }
        for (int i = 0; i < steps; ++i)
            Undo();
        ASSERT_TRUE(Log() == original) << "the situation was not taken back";
    }
}

INSTANTIATE_TEST_SUITE_P(Events, EditToolOneEnd, ::testing::ValuesIn(kSituations),
                         [](const ::testing::TestParamInfo<Situation>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

}  // namespace
}  // namespace musical_test
