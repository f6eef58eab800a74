// The main window's edit view as the operator drives it: zoom from the keys and the View menu, Select
// All, edit mode on the timeline and the edit panel, list rows marked on the timeline, and the marker
// the playhead passed.
#include "HeldKeys.h"
#include "MainWindowFixture.h"

#include "bars_beats_grid.h"
#include "edit_lists.h"

#include <OscSettings.h>
#include <brix_core/EventCodes.h>
#include <brix_core/EventObserver.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using brix::qt::MusicalMainController;
using musical_test::MainWindowTest;
using musical_test::WaitFor;
using notify::EngineEvent;
using testing::_;
using testing::Return;
using Song = musical_test::TimelineSong;

class MainWindowEditViewTest : public MainWindowTest {
protected:
    // The window on song 1, active so that its shortcuts reach it; beforeLoad runs before the song loads.
    void Open(brix::PlayerFactory::Product product = musical_test::FakeEngineFactory::DefaultProduct(),
              const std::function<void()>& beforeLoad = {})
    {
        Create(product);
        QObject::connect(controller_.get(), &MusicalMainController::controllerCreated, controller_.get(),
                         [this](const QString& name, QObject*) { announced_.push_back(name); });
        if (beforeLoad)
            beforeLoad();
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
        ASSERT_TRUE(WaitFor([this] { return Rows("markerListModel") == 3; }));
        QuickWindow()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(QuickWindow()));
    }

    QQuickWindow* QuickWindow() const { return qobject_cast<QQuickWindow*>(Window()); }
    QQuickItem* Timeline() const { return Window()->property("timelineControl").value<QQuickItem*>(); }
    QQuickItem* Item(const char* name) const { return qobject_cast<QQuickItem*>(Find(QString::fromLatin1(name))); }

    int Rows(const char* model) const
    {
        auto* rows = qobject_cast<QAbstractItemModel*>(Window()->property(model).value<QObject*>());
        return rows == nullptr ? -1 : rows->rowCount();
    }

    // The menu entry with that text.
    QObject* MenuEntry(const QString& text) const
    {
        for (QObject* action : Find("responsiveMenu")->findChildren<QObject*>()) {
            if (action->inherits("QQuickAction") && action->property("text").toString() == text)
                return action;
        }
        ADD_FAILURE() << "no menu entry " << text.toStdString();
        return nullptr;
    }
    void Trigger(const QString& entry) const { QMetaObject::invokeMethod(MenuEntry(entry), "trigger"); }

    void Click(QQuickItem* item, QPointF at) const
    {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(QuickWindow(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }
    void ClickCentre(QQuickItem* item) const
    {
        ASSERT_NE(item, nullptr);
        Click(item, QPointF(item->width() / 2, item->height() / 2));
    }
    // A row of a list view (header 35, rows 25 high).
    void ClickRow(const char* list, int row) const { Click(Item(list), QPointF(40, 35 + 25 * row + 12)); }
    // A row of a list view, scrolled into view first.
    void ClickRowInView(const char* list, int row) const
    {
        QQuickItem* view = Item(list);
        ASSERT_NE(view, nullptr);
        if (!view->inherits("QQuickListView"))
            view = view->findChild<QQuickItem*>(QString::fromLatin1(list));
        ASSERT_NE(view, nullptr);
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* ListView.End */));
        QQuickItem* delegate = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, row));
        ClickCentre(delegate);
    }

    // The change-log items shown on the timeline (those retired by a rebuild are hidden).
    std::vector<QQuickItem*> ChangeLogItems() const
    {
        std::vector<QQuickItem*> items;
        const QQuickItem* markersBar = Item("markersBar");
        for (QQuickItem* item : Timeline()->findChildren<QQuickItem*>()) {
            const QString type = QString::fromLatin1(item->metaObject()->className());
            const bool changeLog = type.startsWith(QLatin1String("TimeRegion")) ||
                                   type.startsWith(QLatin1String("TimeLineCaesura")) ||
                                   type.startsWith(QLatin1String("TimeLineGlyph")) ||
                                   (type.startsWith(QLatin1String("TimeLineMarker")) &&
                                    item->parentItem() == markersBar);
            if (changeLog && item->isVisible())
                items.push_back(item);
        }
        return items;
    }
    // The unscaled pixel (a step of 25 ticks) an item is placed in.
    static int Step(const QQuickItem* item) { return static_cast<int>(std::floor(item->property("basePosition").toDouble())); }
    // The positions (unscaled pixels of 25 ticks) of the marked change-log items.
    std::vector<int> MarkedPositions() const
    {
        std::vector<int> positions;
        for (QQuickItem* item : ChangeLogItems()) {
            if (item->property("selected").toBool())
                positions.push_back(Step(item));
        }
        return positions;
    }
    // The shown change-log item of that kind (its QML type: "TimeRegion", "TimeLineMarker", ...) drawn
    // for the tick.
    QQuickItem* ItemAt(const char* kind, std::uint32_t tick) const
    {
        for (QQuickItem* item : ChangeLogItems()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(kind)) &&
                Step(item) == static_cast<int>(tick / 25))
                return item;
        }
        return nullptr;
    }
    QQuickItem* RegionAt(std::uint32_t tick) const { return ItemAt("TimeRegion", tick); }

    // The event of that id as the editor stores it now.
    cmn::BrixEvent Stored(const char* id) const { return factory_->editor->GetEventsByEventId().at(id); }
    // Zooms the timeline to the scale and scrolls it to start at the unscaled pixel.
    void View(double scale, int start) const
    {
        Timeline()->setProperty("viewScale", scale);
        QMetaObject::invokeMethod(Timeline(), "setViewStart", Q_ARG(int, std::max(0, start)));
    }
    // The window point at `at` in the part of a change-log item: the item's own area (part null) or a
    // region's handle. A null point when it has no such part.
    static QPoint PartPoint(QQuickItem* item, const char* part, QPointF at)
    {
        QQuickItem* pressed = part == nullptr ? item : item->findChild<QQuickItem*>(QString::fromLatin1(part));
        return pressed == nullptr ? QPoint() : pressed->mapToScene(at).toPoint();
    }
    // Presses at `from`, moves the pointer along the row by each offset of the path, and releases it at
    // the last.
    void Drag(QPoint from, const std::vector<int>& path) const
    {
        QTest::mousePress(QuickWindow(), Qt::LeftButton, {}, from);
        for (int dx : path)
            QTest::mouseMove(QuickWindow(), from + QPoint(dx, 0));
        QTest::mouseRelease(QuickWindow(), Qt::LeftButton, {}, from + QPoint(path.back(), 0));
    }

    const brix::qt::BarsBeatsGrid* Grid() const
    {
        return qobject_cast<const brix::qt::BarsBeatsGrid*>(Find(QStringLiteral("barsBeatsGrid")));
    }
    // The pixel of the bar row where the line of the tick (of its 25-tick step) is drawn at the current
    // zoom, or would be when it is hidden.
    int LinePixel(std::uint32_t tick) const
    {
        const brix::qt::BarsBeatsGrid* grid = Grid();
        for (std::size_t i = 0; i < grid->GetLineCount(); ++i) {
            if (static_cast<int>(std::floor(grid->GetLine(i).basePos)) == static_cast<int>(tick / 25))
                return grid->GetX(i);
        }
        ADD_FAILURE() << "no line for " << tick;
        return 0;
    }
    // The window x of that pixel.
    double LineX(std::uint32_t tick) const { return Grid()->mapToScene(QPointF(LinePixel(tick), 0)).x(); }
    // Whether the bar row draws the line of the tick at the current zoom (once the zoom's fades end).
    bool LineDrawn(std::uint32_t tick) const
    {
        const std::optional<std::size_t> line = Grid()->ShownLineAt(LinePixel(tick));
        return line && static_cast<int>(std::floor(Grid()->GetLine(*line).basePos)) == static_cast<int>(tick / 25);
    }
    // Drags the item, pressed at `at` in its part (see PartPoint), until the edge it moves is at the
    // window x and drops it there: the right edge for a region's right handle, else the left edge.
    // Gives the distance dragged in the window's pixels.
    int DropEdgeAt(QQuickItem* item, const char* part, QPointF at, double x) const
    {
        const bool right = part != nullptr && std::string(part) == "rightHandle";
        const int dx = static_cast<int>(std::lround(x - item->mapToScene(QPointF(right ? item->width() : 0, 0)).x()));
        const QPoint from = PartPoint(item, part, at);
        EXPECT_TRUE(QRect(QPoint(), QuickWindow()->size()).contains(from + QPoint(dx, 0)))
            << from.x() << "+" << dx << "," << from.y();
        // A move past the drag threshold starts the drag; the next one moves the item.
        Drag(from, {dx < 0 ? -3 : 3, dx});
        return dx;
    }
    // Puts the event of that id back where it was.
    void PutBack(const char* id, const cmn::BrixEvent& home) const
    {
        const cmn::BrixEvent moved = Stored(id);
        controller_->onBrixEditDragged(&moved, home.start(), home.end(), false, false);
        ASSERT_EQ(Stored(id).start(), home.start());
    }

    std::vector<QString> announced_;
};

// ---- Zoom and Select All -----------------------------------------------------------------------

TEST_F(MainWindowEditViewTest, ZoomKeysAndTheViewMenuZoomTheTimeline)
{
    Open();
    struct Case {
        const char* what;
        std::function<void()> act;
        double scale;
    };
    QQuickWindow* window = QuickWindow();
    const Case cases[] = {
        {"the key =", [window] { QTest::keyClick(window, '='); }, 1.6},
        {"the key -", [window] { QTest::keyClick(window, '-'); }, 1.0},
        {"the key +", [window] { QTest::keyClick(window, '+'); }, 1.6},
        {"View > Zoom Out Timeline", [this] { Trigger("Zoom Out Timeline"); }, 1.0},
        {"View > Zoom In Timeline", [this] { Trigger("Zoom In Timeline"); }, 1.6},
    };
    ASSERT_DOUBLE_EQ(Timeline()->property("viewScale").toDouble(), 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // The zoom is animated; each step starts from where the one before ended.
        EXPECT_TRUE(WaitFor([&] { return std::abs(Timeline()->property("viewScale").toDouble() - c.scale) < 1e-9; }))
            << Timeline()->property("viewScale").toDouble();
    }
}

TEST_F(MainWindowEditViewTest, SelectAllFromCtrlAOrTheEditMenuSelectsTheSongsAudio)
{
    Open();
    ON_CALL(Fake(), GetSongAudioStartTick(_)).WillByDefault(Return(960u));
    ON_CALL(Fake(), GetSongAudioEndTick(_)).WillByDefault(Return(20000u));
    QQuickWindow* window = QuickWindow();
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Ctrl+A", [window] { QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier); }},
        {"Edit > Select All", [this] { Trigger("Select All"); }},
    };
    for (const auto& [what, act] : ways) {
        SCOPED_TRACE(what);
        Timeline()->setProperty("selectionActive", false);
        Timeline()->setProperty("selectionStart", 0.0);
        Timeline()->setProperty("selectionEnd", 0.0);
        act();
        EXPECT_TRUE(Timeline()->property("selectionActive").toBool());
        EXPECT_DOUBLE_EQ(Timeline()->property("selectionStart").toDouble(), 960 / 25.0);
        EXPECT_DOUBLE_EQ(Timeline()->property("selectionEnd").toDouble(), 20000 / 25.0);
    }
}

// ---- Edit mode -------------------------------------------------------------------------------------

TEST_F(MainWindowEditViewTest, OutOfEditModeTheTimelineAndTheEditPanelEditNothing)
{
    Open();
    // An undoable edit and a selected event: Undo, Edit and Delete are on in edit mode.
    const cmn::BrixEvent vamp = factory_->editor->GetEventsByEventId().at("@1");
    controller_->onBrixEditDragged(&vamp, 3 * Song::kBar + Song::kBeat, 4 * Song::kBar + Song::kBeat, false, false);
    const cmn::BrixEvent cut = factory_->editor->GetEventsByEventId().at("B1");
    controller_->onBrixEditSelectedExternally(&cut);
    const char* const tools[] = {"caesuraButton", "clickButton", "cutButton", "markerButton", "repeatButton",
                                 "skipButton", "tempoButton", "transposeButton", "vampButton"};
    const char* const actions[] = {"editButton", "deleteButton", "undoButton"};
    for (const char* button : tools)
        ASSERT_TRUE(Item(button)->isEnabled()) << button;
    for (const char* button : actions)
        ASSERT_TRUE(Item(button)->isEnabled()) << button;

    controller_->SetAdminPermission(false);
    for (const char* button : tools)
        EXPECT_FALSE(Item(button)->isEnabled()) << button;
    for (const char* button : actions)
        EXPECT_FALSE(Item(button)->isEnabled()) << button;
    announced_.clear();
    ClickCentre(Item("caesuraButton"));
    ClickCentre(Item("deleteButton"));
    QTest::keyClick(QuickWindow(), Qt::Key_Delete);
    QTest::keyClick(QuickWindow(), Qt::Key_Z, Qt::ControlModifier);
    // A double click on the selected event asks for its tool.
    controller_->onEditDoubleClicked();
    EXPECT_EQ(announced_, std::vector<QString>{}) << "a tool opened";
    EXPECT_EQ(factory_->editor->GetEventsByEventId().count("B1"), 1u) << "the cut was deleted";
    EXPECT_EQ(factory_->editor->GetEventsByEventId().at("@1").start(), 3 * Song::kBar + Song::kBeat)
        << "the drag was undone";

    // A drag of the cut along its row reports no move (an item is dragged only while editable).
    QQuickItem* region = RegionAt(5 * Song::kBar);
    ASSERT_NE(region, nullptr);
    const auto drag = [this](QQuickItem* item, int offset) {
        QSignalSpy dragged(item, SIGNAL(dragged(double,double,bool,bool)));
        const QPoint from = item->mapToScene(QPointF(item->width() / 2 + offset, item->height() / 2)).toPoint();
        QTest::mousePress(QuickWindow(), Qt::LeftButton, {}, from);
        for (int dx = 10; dx <= 60; dx += 10)
            QTest::mouseMove(QuickWindow(), from - QPoint(dx, 0), 20);
        QTest::mouseRelease(QuickWindow(), Qt::LeftButton, {}, from - QPoint(60, 0));
        return dragged.count();
    };
    EXPECT_FALSE(region->property("editable").toBool());
    EXPECT_EQ(drag(region, 0), 0);
    EXPECT_EQ(factory_->editor->GetEventsByEventId().at("B1").start(), 5 * Song::kBar) << "the cut was dragged";

    // Back in edit mode the drag is reported, and the buttons are on again.
    controller_->SetAdminPermission(true);
    for (const char* button : tools)
        EXPECT_TRUE(Item(button)->isEnabled()) << button;
    EXPECT_TRUE(Item("undoButton")->isEnabled());
    region = RegionAt(5 * Song::kBar);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->property("editable").toBool());
    // (Pressed away from the first press, so that it is no double click.)
    EXPECT_EQ(drag(region, 15), 1);
}

// Undo and Redo held down, as each window system sends the repeats, act once per press: of three edits
// one is taken back, of three taken back one is made again (neither entry repeats).
TEST_F(MainWindowEditViewTest, AHeldUndoOrRedoActsOncePerPress)
{
    Open();
    const auto events = [this] { return factory_->editor->GetEventsByEventId(); };
    const auto logs = MoveTheVampThreeTimes();
    ASSERT_EQ(logs.size(), 4u) << "a move was refused";
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int undoneBefore;  // of the three moves
        int undoneAfter;
    };
    const Case cases[] = {
        {"Ctrl+Z: Undo", Qt::ControlModifier, 0, 1},
        {"Ctrl+Shift+Z: Redo", Qt::ControlModifier | Qt::ShiftModifier, 3, 2},
    };
    for (const Case& c : cases) {
        for (const brix_test::KeyRepeats repeats : brix_test::kEveryKeyRepeats) {
            SCOPED_TRACE(std::string(c.name) + ", " + brix_test::Name(repeats));
            for (int undone = 0; undone < c.undoneBefore; ++undone)
                Trigger("Undo");
            ASSERT_TRUE(events() == logs[3 - c.undoneBefore]);
            EXPECT_TRUE(brix_test::HoldKey(QuickWindow(), Qt::Key_Z, 5, repeats, c.modifiers));
            EXPECT_TRUE(events() == logs[3 - c.undoneAfter]) << "not one step from where it began";
            while (events() != logs[3] && MenuEntry("Redo")->property("enabled").toBool())
                Trigger("Redo");
            ASSERT_TRUE(events() == logs[3]);
        }
    }
}

// ---- Lists and the timeline ----------------------------------------------------------------------

TEST_F(MainWindowEditViewTest, ChoosingAListRowMarksItsItemOnTheTimelineAndBringsItIntoView)
{
    Open();
    // Zoomed in so far that the song is wider than the view.
    Timeline()->setProperty("viewScale", 4.0);
    auto* events = qobject_cast<brix::qt::EventListModel*>(Window()->property("eventListModel").value<QObject*>());
    auto* markers = qobject_cast<brix::qt::MarkerListModel*>(Window()->property("markerListModel").value<QObject*>());
    ASSERT_NE(events, nullptr);
    ASSERT_NE(markers, nullptr);
    ASSERT_GE(events->Rows().size(), 8u);
    ASSERT_EQ(markers->Rows().size(), 3u);

    struct Case {
        const char* list;
        int row;
        int tick;
    };
    // The last row that shows in the list.
    const int lastEvent = std::min(static_cast<int>(events->Rows().size()) - 1, 6);
    const Case cases[] = {
        {"eventList", lastEvent, static_cast<int>(events->Rows()[lastEvent].item.startTick)},
        {"markerList", 2, static_cast<int>(markers->Rows()[2].tick)},
        {"eventList", 0, static_cast<int>(events->Rows()[0].item.startTick)},
        {"markerList", 1, static_cast<int>(markers->Rows()[1].tick)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " row " + std::to_string(c.row));
        ClickRow(c.list, c.row);
        EXPECT_EQ(MarkedPositions(), std::vector<int>{c.tick / 25});
        const double viewStart = Timeline()->property("viewStart").toDouble() * 25;
        const double viewEnd = Timeline()->property("viewEnd").toDouble() * 25;
        EXPECT_LE(viewStart, c.tick);
        EXPECT_GE(viewEnd, c.tick);
    }
}

// Two OSC cues at one tick with one message for two destinations show equal rows: a click on either
// row keeps that row current and marks one glyph, its own. While OSC is off a cue's row marks no glyph,
// as a click on the glyph selects nothing.
TEST_F(MainWindowEditViewTest, AnEventRowMarksItsOwnEventAndACueRowNothingWhileOscIsOff)
{
    // The twin of the song's cue S1 ("/lights/cue 5" to N1), for the destination N2.
    const auto addTwin = [this] {
        factory_->editor->SelectSongLogForEditing("1");
        factory_->editor->AddEvent(CL::Osc(11 * Song::kBar, "S2", CL::OscProperties("/lights/cue 5", "N2")));
        Fake().LoadNewChangeLog();
    };
    struct Case {
        const char* what;
        bool osc;
        int cue;  // which of the two cue rows is clicked
        std::size_t marked;
    };
    const Case cases[] = {
        {"OSC on, first cue", true, 0, 1},
        {"OSC on, second cue", true, 1, 1},
        {"OSC off", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller_.reset();
        // Incoming OSC stays off, so no server takes a port.
        brix::osc::OscSettings(false, 55037).Write(QDir(DataFolder()).filePath("osc_settings.brix").toStdString());
        auto product = musical_test::FakeEngineFactory::DefaultProduct();
        product.oscEnable = c.osc;
        ASSERT_NO_FATAL_FAILURE(Open(product, addTwin));

        auto* events = qobject_cast<brix::qt::EventListModel*>(Window()->property("eventListModel").value<QObject*>());
        ASSERT_NE(events, nullptr);
        std::vector<int> cueRows;
        for (std::size_t i = 0; i < events->Rows().size(); ++i) {
            if (events->Rows()[i].item.code == codes::osc)
                cueRows.push_back(static_cast<int>(i));
        }
        ASSERT_EQ(cueRows.size(), 2u);
        ASSERT_TRUE(events->Rows()[cueRows[0]].item == events->Rows()[cueRows[1]].item);
        const int row = cueRows[static_cast<std::size_t>(c.cue)];

        ClickRowInView("eventList", row);
        std::size_t marked = 0;
        for (QQuickItem* item : ChangeLogItems()) {
            if (item->property("glyphPath").toString().endsWith(QLatin1String("lan.svg")) &&
                item->property("selected").toBool())
                ++marked;
        }
        EXPECT_EQ(marked, c.marked);
        if (c.osc) {
            EXPECT_EQ(Item("eventList")->property("currentIndex").toInt(), row);
        }
    }
}

// ---- Drags on the timeline ---------------------------------------------------------------------------

// A change-log item the operator drags along the timeline with the pointer lands where it is dropped:
// the stored event and its list row take the new place, and the item is drawn there; an edge of a
// region that was not dragged keeps its tick. An item dropped on a beat's line takes the beat. Dragged
// out and back to where it was picked up, an item changes nothing and Save stays off. Every kind of
// item, a region's body and both its handles, at the default scale and zoomed in.
TEST_F(MainWindowEditViewTest, AnItemDraggedOnTheTimelineLandsWhereItIsDropped)
{
    Open();
    struct Case {
        const char* what;
        const char* kind;       // the item's QML type
        const char* id;         // its event
        const char* part;       // the part pressed: the item's own area, or a region's handle
        QPointF at;             // where in the part it is pressed
        double scale;
        int dx;                 // how far it is dragged, in the window's pixels
        std::uint32_t start;    // where the event then starts and ends
        std::uint32_t end;
    };
    // Bars of 1920 ticks, beats of 480, a pixel of 25 ticks at scale 1: an event is drawn at the pixel
    // nearest its tick ("Verse" at 11520 ticks, bar 7, at pixel 461 for 460.8).
    const Case cases[] = {
        // 38 pixels (950 ticks) on, where the line of the beat 12480 (7:3) is drawn (pixel 499).
        {"a marker onto a beat", "TimeLineMarker", "E3", nullptr, {4, 10}, 1.0, 38, 12480, 12480},
        // Then from 12480 (pixel 499) 10 pixels of the timeline back, 16 of the window's at 1.6.
        {"a marker between beats, zoomed in", "TimeLineMarker", "E3", nullptr, {4, 10}, 1.6, -16, 12230, 12230},
        {"a caesura", "TimeLineCaesura", "N1", nullptr, {5, 8}, 1.0, 40, 10 * Song::kBar + 1000,
         10 * Song::kBar + 1000},
        {"an OSC cue", "TimeLineGlyph", "S1", nullptr, {10, 10}, 1.0, -30, 11 * Song::kBar - 750,
         11 * Song::kBar - 750},
        {"a cut's body", "TimeRegion", "B1", nullptr, {30, 8}, 1.0, 20, 5 * Song::kBar + 500, 6 * Song::kBar + 500},
        {"a vamp's left handle", "TimeRegion", "@1", "leftHandle", {1, 8}, 1.0, -20, 3 * Song::kBar - 500,
         4 * Song::kBar},
        // Its right edge is drawn at pixel 691 (691.2); 20 pixels on is a pixel right of the line of
        // the beat 17760 (pixel 710).
        {"a repeat's right handle", "TimeRegion", "A1", "rightHandle", {1, 8}, 1.0, 20, 7 * Song::kBar,
         9 * Song::kBar + 500},
    };
    QQuickWindow* window = QuickWindow();
    const QQuickItem* save = Item("saveButton");
    ASSERT_NE(save, nullptr);
    // Brings the event's item into view at the case's scale and gives the window point of the press.
    const auto pressPoint = [this](const Case& c, std::uint32_t tick, QQuickItem*& item) {
        View(c.scale, static_cast<int>(tick / 25) - 300);
        item = ItemAt(c.kind, tick);
        return item == nullptr ? QPoint() : PartPoint(item, c.part, c.at);
    };

    // Out and back: nothing changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", dragged out and back");
        const cmn::BrixEvent before = Stored(c.id);
        QQuickItem* item = nullptr;
        const QPoint from = pressPoint(c, before.start(), item);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(QRect(QPoint(), window->size()).contains(from)) << from.x() << "," << from.y();
        Drag(from, {5, 15, c.dx, 15, 5, 0});
        EXPECT_EQ(Stored(c.id), before);
        EXPECT_FALSE(controller_->HasUnsavedEdits());
        EXPECT_FALSE(save->isEnabled()) << "Save lit up";
    }

    auto* markers = qobject_cast<brix::qt::MarkerListModel*>(Window()->property("markerListModel").value<QObject*>());
    auto* events = qobject_cast<brix::qt::EventListModel*>(Window()->property("eventListModel").value<QObject*>());
    ASSERT_NE(markers, nullptr);
    ASSERT_NE(events, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cmn::BrixEvent before = Stored(c.id);
        QQuickItem* item = nullptr;
        const QPoint from = pressPoint(c, before.start(), item);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(QRect(QPoint(), window->size()).contains(from)) << from.x() << "," << from.y();
        Drag(from, {c.dx / 4, c.dx / 2, c.dx});

        const cmn::BrixEvent after = Stored(c.id);
        EXPECT_EQ(after.start(), c.start);
        EXPECT_EQ(after.end(), c.end);
        if (after.code() == codes::marker) {
            const auto& rows = markers->Rows();
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const brix::qt::MarkerInfoItem& row) {
                return row.tick == c.start && row.name == CL::Marker(after).value();
            })) << "the marker list does not show it at " << c.start;
        } else {
            const auto& rows = events->Rows();
            const bool region = std::string(c.kind) == "TimeRegion";
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                return row.item.code == after.code() && row.item.startTick == c.start &&
                       (!region || row.item.endTick == c.end);
            })) << "the event list does not show it at " << c.start << "-" << c.end;
        }
        // Drawn at its new place.
        EXPECT_TRUE(WaitFor([&] { return ItemAt(c.kind, c.start) != nullptr; }))
            << "no item drawn for " << c.start;
        EXPECT_TRUE(controller_->HasUnsavedEdits());
    }
}

// An edge dropped on the screen pixel where a bar or beat line is drawn takes the line's tick at every
// zoom, from the lowest (a pixel of about 167 ticks) to the highest (6.25 ticks); dropped a pixel to
// either side of it, the edge moves by the distance dragged, to the nearest tick. A marker is dragged
// right onto a bar line, a caesura left onto a bar line, and from the default zoom on, where beat lines
// are drawn, onto a beat line; each case starts from the item's own tick. At the lowest zoom only every
// other bar has room for its number, and so its line.
TEST_F(MainWindowEditViewTest, AnEdgeDroppedOnALineTakesTheLinesTickAtEveryZoom)
{
    Open();
    struct Case {
        const char* what;
        double scale;
        const char* kind;
        const char* id;
        QPointF at;          // where in the item it is pressed
        std::uint32_t line;  // the tick of the line it is dropped on
    };
    // "Verse" (E3) starts on bar 7, the caesura (N1) on bar 11.
    const std::uint32_t bar7 = 6 * Song::kBar;
    const std::uint32_t bar8 = 7 * Song::kBar;
    const std::uint32_t bar9 = 8 * Song::kBar;
    const std::uint32_t bar10 = 9 * Song::kBar;
    const std::uint32_t beat3OfBar10 = 9 * Song::kBar + 2 * Song::kBeat;
    const Case cases[] = {
        {"lowest zoom, a marker onto a bar", 0.15, "TimeLineMarker", "E3", {4, 10}, bar9},
        {"lowest zoom, a caesura onto a bar", 0.15, "TimeLineCaesura", "N1", {5, 8}, bar7},
        {"one step out, a marker onto a bar", 0.4, "TimeLineMarker", "E3", {4, 10}, bar8},
        {"one step out, a caesura onto a bar", 0.4, "TimeLineCaesura", "N1", {5, 8}, bar10},
        {"default zoom, a marker onto a bar", 1.0, "TimeLineMarker", "E3", {4, 10}, bar8},
        {"default zoom, a caesura onto a beat", 1.0, "TimeLineCaesura", "N1", {5, 8}, beat3OfBar10},
        {"highest zoom, a marker onto a bar", 4.0, "TimeLineMarker", "E3", {4, 10}, bar8},
        {"highest zoom, a caesura onto a beat", 4.0, "TimeLineCaesura", "N1", {5, 8}, beat3OfBar10},
    };
    for (const Case& c : cases) {
        const cmn::BrixEvent home = Stored(c.id);
        for (const int off : {-1, 0, 1}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(off) + " pixels off the line");
            View(c.scale, static_cast<int>(std::min(home.start(), c.line) / 25) - static_cast<int>(40 / c.scale));
            ASSERT_TRUE(LineDrawn(c.line)) << "no line drawn for " << c.line;
            QQuickItem* item = ItemAt(c.kind, home.start());
            ASSERT_NE(item, nullptr);
            // The item's left edge onto the line's pixel, then `off` pixels on.
            const int dx = DropEdgeAt(item, nullptr, c.at, LineX(c.line) + off);

            const std::uint32_t landed = Stored(c.id).start();
            if (off == 0) {
                EXPECT_EQ(landed, c.line);
            } else {
                EXPECT_NE(landed, c.line);
                EXPECT_LE(std::abs(landed - (home.start() + dx * 25 / c.scale)), 0.5 + 1e-9)
                    << "landed on " << landed << " after " << dx << " pixels";
            }
            PutBack(c.id, home);
        }
    }
}

// At the highest zoom a pixel spans 6.25 ticks and an item and a line are each drawn at the pixel of
// their own tick, which is not always where a whole 25-tick step of it lies ("Verse" at 11520 ticks is
// 460.8 steps in, the caesura at 19200 is 768). An edge dropped a pixel to the left of a bar or beat
// line lands before the line's tick, a pixel to its right after it, both by the distance dragged, and
// the item is then drawn that pixel off the line.
TEST_F(MainWindowEditViewTest, AtTheHighestZoomAnEdgeDroppedBesideALineLandsOnThatSideAndIsDrawnThere)
{
    Open();
    struct Case {
        const char* what;
        const char* kind;
        const char* id;
        QPointF at;          // where in the item it is pressed
        std::uint32_t line;  // the tick of the line it is dropped beside
    };
    const Case cases[] = {
        {"a caesura left to bar 10", "TimeLineCaesura", "N1", {5, 8}, 9 * Song::kBar},
        {"a caesura right to the beat 11:3", "TimeLineCaesura", "N1", {5, 8}, 10 * Song::kBar + 2 * Song::kBeat},
        {"a marker left to the beat 6:3", "TimeLineMarker", "E3", {4, 10}, 5 * Song::kBar + 2 * Song::kBeat},
        {"a marker right to bar 8", "TimeLineMarker", "E3", {4, 10}, 7 * Song::kBar},
    };
    constexpr double kScale = 4.0;
    for (const Case& c : cases) {
        const cmn::BrixEvent home = Stored(c.id);
        for (const int off : {-1, 1}) {
            SCOPED_TRACE(std::string(c.what) + (off < 0 ? ", a pixel left of the line" : ", a pixel right of it"));
            View(kScale, static_cast<int>(std::min(home.start(), c.line) / 25) - static_cast<int>(40 / kScale));
            ASSERT_TRUE(LineDrawn(c.line));
            QQuickItem* item = ItemAt(c.kind, home.start());
            ASSERT_NE(item, nullptr);
            const double lineX = LineX(c.line);
            const int dx = DropEdgeAt(item, nullptr, c.at, lineX + off);

            const std::uint32_t landed = Stored(c.id).start();
            if (off < 0) {
                EXPECT_LT(landed, c.line);
            } else {
                EXPECT_GT(landed, c.line);
            }
            EXPECT_NEAR(landed, home.start() + dx * 25 / kScale, 1.0) << "not moved by the distance dragged";
            QQuickItem* moved = nullptr;
            EXPECT_TRUE(WaitFor([&] { return (moved = ItemAt(c.kind, landed)) != nullptr; }));
            if (moved != nullptr) {
                EXPECT_EQ(moved->mapToScene(QPointF(0, 0)).x(), lineX + off) << "not drawn where it was dropped";
            }
            PutBack(c.id, home);
        }
    }
}

// A drop takes only a line drawn at the zoom. Below the default zoom no beat line is drawn, and at the
// lowest a bar whose number has no room loses its line too: an edge dropped on the pixel where such a
// line would be moves by the distance dragged. The song's end line is drawn at every zoom and takes a
// drop as a bar line does (each dropped on it where the distance dragged alone would leave it short of
// the song's end).
TEST_F(MainWindowEditViewTest, ADropTakesOnlyALineDrawnAtTheZoom)
{
    // As the engine gives it, the song's length is its last tick, where an event may still be.
    const std::uint32_t length = Song::kLength - 1;
    Open(musical_test::FakeEngineFactory::DefaultProduct(),
         [&] { ON_CALL(Fake(), GetSongLength(_)).WillByDefault(Return(length)); });
    struct Case {
        const char* what;
        double scale;
        const char* kind;
        const char* id;
        const char* part;    // the part pressed: the item's own area, or a region's handle
        QPointF at;          // where in it it is pressed
        std::uint32_t tick;  // of the line dropped on, drawn or not
        bool drawn;
    };
    const std::uint32_t beat3OfBar7 = 6 * Song::kBar + 2 * Song::kBeat;
    const Case cases[] = {
        {"one step out, a marker where the beat 7:3 would be", 0.4, "TimeLineMarker", "E3", nullptr, {4, 10},
         beat3OfBar7, false},
        {"lowest zoom, a marker where the beat 7:3 would be", 0.15, "TimeLineMarker", "E3", nullptr, {4, 10},
         beat3OfBar7, false},
        {"lowest zoom, a marker where bar 8 would be", 0.15, "TimeLineMarker", "E3", nullptr, {4, 10},
         7 * Song::kBar, false},
        {"lowest zoom, a cut's end on the end line", 0.15, "TimeRegion", "B1", "rightHandle", {1, 8}, length, true},
        {"highest zoom, a caesura on the end line", 4.0, "TimeLineCaesura", "N1", nullptr, {5, 8}, length, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cmn::BrixEvent home = Stored(c.id);
        const bool rightEdge = c.part != nullptr;
        const std::uint32_t from = rightEdge ? home.end() : home.start();
        View(c.scale, static_cast<int>(std::min(home.start(), c.tick) / 25) - static_cast<int>(40 / c.scale));
        ASSERT_EQ(LineDrawn(c.tick), c.drawn);
        if (!c.drawn) {
            ASSERT_FALSE(Grid()->ShownLineAt(LinePixel(c.tick))) << "another line is drawn there";
        }
        QQuickItem* item = ItemAt(c.kind, home.start());
        ASSERT_NE(item, nullptr);
        const int dx = DropEdgeAt(item, c.part, c.at, LineX(c.tick));

        const cmn::BrixEvent after = Stored(c.id);
        const std::uint32_t landed = rightEdge ? after.end() : after.start();
        const double byDistance = from + dx * 25 / c.scale;
        if (c.drawn) {
            ASSERT_LT(byDistance, c.tick - 1.0) << "the case does not tell a snap from the distance dragged";
            EXPECT_EQ(landed, c.tick);
        } else {
            EXPECT_NE(landed, c.tick);
            EXPECT_NEAR(landed, byDistance, 1.0) << "not moved by the distance dragged";
        }
        const cmn::BrixEvent moved = Stored(c.id);
        controller_->onBrixEditDragged(&moved, home.start(), home.end(), false, rightEdge);
        ASSERT_EQ(Stored(c.id), home);
    }
}

// In 6/8 at the lowest zoom the eighths' lines would stand less than two pixels apart: none is drawn,
// and of the bars only those with room for their numbers. An edge dropped on the pixel of a drawn bar
// line takes the bar's tick, however much nearer in ticks a hidden eighth lies to where the distance
// dragged would leave it. The marker is put at 11434 ticks first, drawn at pixel 69 for 68.6: dropped
// on the pixel of bar 11 (14400 ticks, pixel 86 for 86.4), the distance dragged alone would leave it at
// 14267, nearer the eighth before the bar (14160) than the bar.
TEST_F(MainWindowEditViewTest, WhereLinesAreDenseADropTakesTheLineDrawnAtItsPixel)
{
    constexpr std::uint32_t kEighth = 240;
    constexpr std::uint32_t kBar = 6 * kEighth;
    Open(musical_test::FakeEngineFactory::DefaultProduct(), [this] {
        std::vector<TL::BarsBeats> beats;
        for (std::uint32_t bar = 0; bar < Song::kLength / kBar; ++bar) {
            for (std::uint32_t beat = 0; beat < 6; ++beat)
                beats.emplace_back(bar * kBar + beat * kEighth, bar + 1, beat + 1);
        }
        factory_->song.barsBeats = TL::TimelineSequence<TL::BarsBeats>(std::move(beats));
    });
    ASSERT_EQ(Grid()->GetLineCount(), Song::kLength / kEighth + 1);
    const cmn::BrixEvent verse = Stored("E3");
    controller_->onBrixEditDragged(&verse, 11434, 11434, false, false);
    const cmn::BrixEvent home = Stored("E3");
    ASSERT_EQ(home.start(), 11434u);
    View(0.15, 0);
    const QQuickItem* marker = ItemAt("TimeLineMarker", home.start());
    ASSERT_NE(marker, nullptr);
    std::vector<std::uint32_t> bars;  // the bar lines drawn, but at the marker's own pixel
    for (std::uint32_t bar = 0; bar < Song::kLength; bar += kBar) {
        if (LineDrawn(bar) && LineX(bar) != marker->mapToScene(QPointF(0, 0)).x())
            bars.push_back(bar);
    }
    ASSERT_NE(std::find(bars.begin(), bars.end(), 10 * kBar), bars.end()) << "bar 11 is not drawn";
    for (const std::uint32_t bar : bars) {
        SCOPED_TRACE("the bar at " + std::to_string(bar));
        QQuickItem* item = ItemAt("TimeLineMarker", home.start());
        ASSERT_NE(item, nullptr);
        DropEdgeAt(item, nullptr, {4, 10}, LineX(bar));
        EXPECT_EQ(Stored("E3").start(), bar);
        PutBack("E3", home);
    }
}

// Escape while the button is held ends a drag where it began: the item is drawn back at its place,
// nothing is reported (no edit, Save stays off, the item is not selected), and the next drag of the
// item moves it as usual. Every kind of item, a region's body and both handles, zoomed out and in.
TEST_F(MainWindowEditViewTest, EscapeDuringADragPutsTheItemBack)
{
    Open();
    struct Case {
        const char* what;
        const char* kind;
        const char* id;
        const char* part;  // the part pressed: the item's own area, or a region's handle
        QPointF at;
        double scale;
        int dx;
    };
    const Case cases[] = {
        {"a marker", "TimeLineMarker", "E3", nullptr, {4, 10}, 0.4, 30},
        {"a caesura", "TimeLineCaesura", "N1", nullptr, {5, 8}, 1.0, -40},
        {"an OSC cue", "TimeLineGlyph", "S1", nullptr, {10, 10}, 4.0, -30},
        {"a cut's body", "TimeRegion", "B1", nullptr, {30, 8}, 1.0, 20},
        {"a vamp's left handle", "TimeRegion", "@1", "leftHandle", {1, 8}, 1.0, -20},
        {"a repeat's right handle", "TimeRegion", "A1", "rightHandle", {1, 8}, 0.4, 20},
    };
    QQuickWindow* window = QuickWindow();
    const QQuickItem* save = Item("saveButton");
    ASSERT_NE(save, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cmn::BrixEvent before = Stored(c.id);
        View(c.scale, static_cast<int>(before.start() / 25) - static_cast<int>(300 / c.scale));
        QQuickItem* item = ItemAt(c.kind, before.start());
        ASSERT_NE(item, nullptr);
        // Where the item is drawn, as its left edge and width.
        const auto bounds = [item] { return std::make_pair(item->x(), item->width()); };
        const auto drawn = bounds();
        const QPoint from = PartPoint(item, c.part, c.at);
        ASSERT_TRUE(QRect(QPoint(), window->size()).contains(from)) << from.x() << "," << from.y();
        QSignalSpy clicked(item, SIGNAL(clicked()));
        QSignalSpy dropped(item, c.part == nullptr && std::string(c.kind) != "TimeRegion"
                                     ? SIGNAL(dragged(double,double))
                                     : SIGNAL(dragged(double,double,bool,bool)));

        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(c.dx / 2, 0));
        QTest::mouseMove(window, from + QPoint(c.dx, 0));
        ASSERT_NE(bounds(), drawn) << "the drag did not start";
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_EQ(bounds(), drawn) << "not put back at once";
        QTest::mouseMove(window, from + QPoint(c.dx * 2, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(c.dx * 2, 0));

        EXPECT_EQ(bounds(), drawn);
        EXPECT_EQ(dropped.count(), 0);
        EXPECT_EQ(clicked.count(), 0);
        EXPECT_FALSE(item->property("selected").toBool());
        EXPECT_TRUE(Stored(c.id) == before) << "moved to " << Stored(c.id).start() << "-" << Stored(c.id).end();
        EXPECT_FALSE(controller_->HasUnsavedEdits());
        EXPECT_FALSE(save->isEnabled()) << "Save lit up";
    }
    // Each item drags again.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", dragged after Escape");
        const cmn::BrixEvent before = Stored(c.id);
        View(c.scale, static_cast<int>(before.start() / 25) - static_cast<int>(300 / c.scale));
        QQuickItem* item = ItemAt(c.kind, before.start());
        ASSERT_NE(item, nullptr);
        Drag(PartPoint(item, c.part, c.at), {c.dx / 2, c.dx});
        EXPECT_FALSE(Stored(c.id) == before) << "the item no longer drags";
    }
}

TEST_F(MainWindowEditViewTest, TheMarkerListTintsTheLastMarkerThePlayheadPassed)
{
    Open();
    auto* markers = qobject_cast<brix::qt::MarkerListModel*>(Window()->property("markerListModel").value<QObject*>());
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->Rows().size(), 3u);
    const int first = static_cast<int>(markers->Rows()[0].tick);
    const int second = static_cast<int>(markers->Rows()[1].tick);
    ASSERT_LT(first, second);
    struct Case {
        int playhead;
        int passed;
    };
    const Case cases[] = {
        {second, 1}, {second - 1, 0}, {first, 0}, {static_cast<int>(Song::kLength) - 1, 2}, {0, first == 0 ? 0 : -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        notify::SendEngineEvent(EngineEvent::Playhead, c.playhead, "");
        EXPECT_TRUE(WaitFor([&] { return Item("markerList")->property("passedIndex").toInt() == c.passed; }))
            << Item("markerList")->property("passedIndex").toInt();
    }
    // A rebuilt list keeps the tint of the playhead's place.
    notify::SendEngineEvent(EngineEvent::Playhead, second, "");
    ASSERT_TRUE(WaitFor([&] { return Item("markerList")->property("passedIndex").toInt() == 1; }));
    QSignalSpy rebuilt(markers, &QAbstractItemModel::modelReset);
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    ASSERT_TRUE(WaitFor([&] { return rebuilt.count() > 0; }));
    EXPECT_EQ(Item("markerList")->property("passedIndex").toInt(), 1);
}

}  // namespace
