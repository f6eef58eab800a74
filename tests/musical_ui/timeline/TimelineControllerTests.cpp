#include "TimelineFixture.h"
#include "bars_beats_view_controller.h"
#include "timeline_items.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QSignalSpy>
#include <QVariant>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using brix::qt::BarsBeatsGrid;
using brix::qt::BrixEventController;
using brix::qt::TimelineController;
using musical_test::TimelineSong;
using musical_test::TimelineTest;
using ::testing::_;

constexpr std::uint32_t kBar = TimelineSong::kBar;
constexpr std::uint32_t kBeat = TimelineSong::kBeat;

QString RowOf(const brix::qt::QmlController& item)
{
    return item.GetQmlObject()->parent()->objectName();
}

double Prop(const QObject* object, const char* name)
{
    return object->property(name).toDouble();
}

TEST_F(TimelineTest, RebuildPutsEveryChangeLogKindOnItsRowInItsColour)
{
    CreateTimeline();
    controller_->LoadSong("1");

    struct Case {
        const char* id;
        const char* row;
        double x;
        double width;
        const char* colour;
    } const cases[] = {
        {"M1", "editsBar", kBar / 25.0, kBar / 25.0, "#6e3493"},            // a skip, from the fermatas
        {"@1", "editsBar", 3 * kBar / 25.0, kBar / 25.0, "#00bfff"},        // vamp
        {"B1", "editsBar", 5 * kBar / 25.0, kBar / 25.0, "#dc143c"},        // cut
        {"A1", "editsBar", 7 * kBar / 25.0, 2 * kBar / 25.0, "#daa520"},    // repeat
        {"C1", "keyMarkersBar", 2 * kBar / 25.0, 2 * kBar / 25.0, "#ffff00"},    // transposition
        {"L1", "meterMarkersBar", 0, 2 * kBar / 25.0, "#3da893"},               // click
        {"F1", "tempoMarkersBar", 4 * kBar / 25.0, 2 * kBar / 25.0, "#0d6d97"}, // tempo scale
    };
    ASSERT_EQ(controller_->GetRegions().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto found = std::find_if(controller_->GetRegions().begin(), controller_->GetRegions().end(),
                                        [&c](const auto& item) { return item->GetEvent()->EventId() == c.id; });
        ASSERT_NE(found, controller_->GetRegions().end());
        const QObject* item = (*found)->GetQmlObject();
        EXPECT_EQ(RowOf(**found), c.row);
        // At its tick's own position, each edge drawn at the whole pixel of its position.
        EXPECT_DOUBLE_EQ(Prop(item, "basePosition"), c.x);
        EXPECT_EQ(Prop(item, "x"), std::round(c.x));
        EXPECT_EQ(Prop(item, "width"), std::round(c.x + c.width) - std::round(c.x));
        EXPECT_EQ(item->property("baseColor").toString(), c.colour);
        EXPECT_TRUE(item->property("editable").toBool());
    }

    ASSERT_EQ(controller_->GetCaesuras().size(), 1U);
    EXPECT_EQ(RowOf(*controller_->GetCaesuras()[0]), "editsBar");
    EXPECT_EQ(Prop(controller_->GetCaesuras()[0]->GetQmlObject(), "x"), std::round(10 * kBar / 25.0));
    ASSERT_EQ(controller_->GetOscGlyphs().size(), 1U);
    EXPECT_EQ(RowOf(*controller_->GetOscGlyphs()[0]), "effectBar");
    EXPECT_EQ(controller_->GetOscGlyphs()[0]->GetQmlObject()->property("glyphPath").toString(), "qrc:/images/lan.svg");

    ASSERT_EQ(controller_->GetMarkers().size(), 3U);
    EXPECT_EQ(controller_->GetMarkers()[2]->GetQmlObject()->property("labelText").toString(), " Verse");
    ASSERT_EQ(controller_->GetKeySignatures().size(), 2U);
    EXPECT_EQ(controller_->GetKeySignatures()[1]->GetQmlObject()->property("labelText").toString(), " C minor");
    EXPECT_EQ(controller_->GetKeySignatures()[1]->GetEvent(), nullptr);
    EXPECT_FALSE(controller_->GetKeySignatures()[1]->IsEditable());
    ASSERT_EQ(controller_->GetTemposAndMeters().size(), 4U);
    EXPECT_EQ(controller_->GetTemposAndMeters()[1]->GetQmlObject()->property("labelText").toString(), " 150.00");
    EXPECT_EQ(RowOf(*controller_->GetTemposAndMeters()[1]), "tempoMarkersBar");
    EXPECT_EQ(controller_->GetTemposAndMeters()[3]->GetQmlObject()->property("labelText").toString(), " 3/4");
    EXPECT_EQ(RowOf(*controller_->GetTemposAndMeters()[3]), "meterMarkersBar");
}

TEST_F(TimelineTest, LabelsHideOnlyWhereTheNextItemOfTheirRowIsTooClose)
{
    CreateTimeline();
    controller_->LoadSong("1");
    const auto& markers = controller_->GetMarkers();
    // "Intro" at 0 runs past "Pickup" one beat (19 pixels) later; "Pickup" has room before "Verse".
    EXPECT_FALSE(markers[0]->IsLabelVisible());
    EXPECT_TRUE(markers[1]->IsLabelVisible());
    EXPECT_TRUE(markers[2]->IsLabelVisible());
    // The last tempo is followed in its vector by the first meter, at 0 on another row: it keeps its
    // label.
    for (const auto& label : controller_->GetTemposAndMeters())
        EXPECT_TRUE(label->IsLabelVisible()) << label->GetQmlObject()->property("labelText").toString().toStdString();

    // Zoomed in far enough, "Intro" fits too.
    QMetaObject::invokeMethod(TimelineItem(), "zoomin", Q_ARG(double, 3.0), Q_ARG(bool, false));
    EXPECT_TRUE(markers[0]->IsLabelVisible());
}

// What a marker draws on its row, in the row's pixels: its label, else its diamond.
QRectF DrawnPart(const brix::qt::TimeLineMarkerController& marker)
{
    auto* item = qobject_cast<QQuickItem*>(marker.GetQmlObject());
    const char* part = marker.IsLabelVisible() ? "labelBackground" : "diamond";
    auto* drawn = item->findChild<QQuickItem*>(QString::fromLatin1(part));
    if (drawn == nullptr || !drawn->isVisible())
        return {};
    return drawn->mapRectToItem(item->parentItem(), drawn->boundingRect());
}

// Markers at one position, or close together, never draw over each other: of those at one position
// one label shows (a diamond under it would cover its first letters), and a label shows only where it
// does not run into the next marker's.
TEST_F(TimelineTest, MarkersAtOnePositionNeverDrawOverEachOther)
{
    song_.log = CL::SongLog("1", "Solo");
    song_.log.AddMarker(CL::Marker(0, "Intro", "E1"));
    song_.log.AddMarker(CL::Marker(4 * kBar, "Chorus", "E2"));
    song_.log.AddMarker(CL::Marker(4 * kBar, "Tag", "E3"));
    song_.log.AddMarker(CL::Marker(8 * kBar, "Coda", "E4"));
    song_.log.AddMarker(CL::Marker(8 * kBar, "Bows", "E5"));
    song_.log.AddMarker(CL::Marker(8 * kBar, "Exit music", "E6"));
    CreateTimeline();
    controller_->LoadSong("1");
    for (const double scale : {1.0, 3.0, 0.5}) {
        SCOPED_TRACE(scale);
        controller_->ViewScaleChanged_(scale, false);
        const auto& markers = controller_->GetMarkers();
        ASSERT_EQ(markers.size(), 6U);
        for (std::size_t i = 0; i < markers.size(); ++i) {
            for (std::size_t j = i + 1; j < markers.size(); ++j) {
                const QRectF a = DrawnPart(*markers[i]);
                const QRectF b = DrawnPart(*markers[j]);
                EXPECT_FALSE(a.intersects(b)) << markers[i]->GetEvent()->EventId() << " and "
                                              << markers[j]->GetEvent()->EventId() << " draw over each other";
            }
        }
        int labels = 0;
        for (const auto& marker : markers)
            labels += marker->IsLabelVisible() ? 1 : 0;
        EXPECT_GE(labels, 3) << "each position shows a label";
    }
}

TEST_F(TimelineTest, OneMarkerOnARowKeepsItsLabelState)
{
    song_.log = CL::SongLog("1", "Solo");
    song_.log.AddMarker(CL::Marker(kBar, "Alone", "E9"));
    CreateTimeline();
    controller_->LoadSong("1");
    ASSERT_EQ(controller_->GetMarkers().size(), 1U);
    controller_->GetMarkers()[0]->SetVisibleLabel(false);
    controller_->ViewScaleChanged_(2.0, false);
    EXPECT_FALSE(controller_->GetMarkers()[0]->IsLabelVisible());
}

TEST_F(TimelineTest, BaseWidthComesFromTheLaterOfAudioEndAndSongLength)
{
    struct Case {
        const char* name;
        std::uint32_t length;
        std::uint32_t audioEnd;
        double baseWidth;
    } const cases[] = {
        {"audio runs past the song", 10000, 15000, 15000 / 25.0 + 200},
        {"audio ends early", 10000, 5000, 10000 / 25.0 + 200},
        {"no song at all", 0, 0, 200},
    };
    CreateTimeline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        songLength_ = c.length;
        audioEnd_ = c.audioEnd;
        controller_->LoadSong("1");
        EXPECT_DOUBLE_EQ(Prop(TimelineItem(), "baseWidth"), c.baseWidth);
    }
}

TEST_F(TimelineTest, AClickSeeksToTheNearestBarOrBeat)
{
    CreateTimeline();
    controller_->LoadSong("1");
    struct Case {
        const char* name;
        int pos;
        std::uint32_t seek;
    } const cases[] = {
        {"just before a beat", 19, kBeat},                     // 475 ticks
        {"between beats, nearer the lower", 25, kBeat},        // 625 ticks
        {"between beats, nearer the upper", 30, 2 * kBeat},    // 750 ticks
        {"exactly between: the lower", 48, 2 * kBeat},         // 1200 ticks, 240 from 960 and 1440
        {"beyond the song end", 100000, 11 * kBar + 3 * kBeat},   // the last beat before the end
        {"left of the song start", -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t sought = 0;
        EXPECT_CALL(*engine_, Seek(_)).WillOnce([&sought](unsigned int tick) { sought = tick; });
        QSignalSpy clicked(controller_.get(), &TimelineController::timelineClicked);
        QMetaObject::invokeMethod(TimelineItem(), "timelineClicked", Q_ARG(int, c.pos));
        EXPECT_EQ(clicked.size(), 1);
        EXPECT_EQ(sought, c.seek);
        ::testing::Mock::VerifyAndClearExpectations(engine_.get());
    }
}

TEST_F(TimelineTest, ZoomStaysWithinItsLimitsAndScrollWithinTheContent)
{
    CreateTimeline();
    controller_->LoadSong("1");
    QQuickItem* timeline = TimelineItem();
    struct Case {
        const char* method;
        double delta;
        double scale;
    } const cases[] = {
        {"zoomin", 0.6, 1.6}, {"zoomin", 10.0, 4.0}, {"zoomin", 0.6, 4.0},
        {"zoomout", 0.6, 3.4}, {"zoomout", 10.0, 0.15}, {"zoomout", 0.05, 0.15},
    };
    for (const Case& c : cases) {
        QMetaObject::invokeMethod(timeline, c.method, Q_ARG(double, c.delta), Q_ARG(bool, false));
        EXPECT_NEAR(Prop(timeline, "viewScale"), c.scale, 1e-9) << c.method << " " << c.delta;
        EXPECT_NEAR(controller_->GetViewScale(), c.scale, 1e-9);
    }

    QMetaObject::invokeMethod(timeline, "zoomin", Q_ARG(double, 1.85), Q_ARG(bool, false));
    QObject* flick = Find("timelineFlickable");
    const double maxX = Prop(flick, "contentWidth") - Prop(flick, "width");
    ASSERT_GT(maxX, 0);
    QMetaObject::invokeMethod(timeline, "scrollBy", Q_ARG(double, -500.0));
    EXPECT_EQ(Prop(flick, "contentX"), 0);
    QMetaObject::invokeMethod(timeline, "scrollBy", Q_ARG(double, 1e9));
    EXPECT_DOUBLE_EQ(Prop(flick, "contentX"), maxX);
}

TEST_F(TimelineTest, ASecondHoldDoesNotExtendTheFirst)
{
    CreateTimeline(false, 400);
    controller_->LoadSong("1");
    QObject* flick = Find("timelineFlickable");
    controller_->HoldScroll(150);
    controller_->HoldScroll(60000);
    // While held, a playhead outside the view does not move it.
    controller_->SetPlayheadPosition(9 * kBar);
    EXPECT_EQ(Prop(flick, "contentX"), 0);
    // The first hold's end restores the link, long before the second would have.
    ASSERT_TRUE(musical_test::WaitFor([&] {
        controller_->SetPlayheadPosition(9 * kBar);
        return Prop(flick, "contentX") > 0;
    }, std::chrono::seconds(20)));
    EXPECT_EQ(Prop(flick, "contentX"), static_cast<int>(9 * kBar / 25.0));
}

TEST_F(TimelineTest, PlayheadMovesAndBringsItsTickIntoView)
{
    CreateTimeline(false, 400);
    controller_->LoadSong("1");
    QObject* playhead = controller_->GetQmlObject()->property("playheadItem").value<QObject*>();
    QObject* flick = Find("timelineFlickable");
    controller_->SetPlayheadPosition(kBar);
    EXPECT_DOUBLE_EQ(Prop(playhead, "basePos"), (kBar - 8) / 25.0);
    EXPECT_EQ(Prop(flick, "contentX"), 0) << "a tick in view does not scroll";
    controller_->SetPlayheadPosition(4);
    EXPECT_DOUBLE_EQ(Prop(playhead, "basePos"), -4 / 25.0);

    // The marker list moves the playhead only while the song is not playing.
    notify::MarkerListSelection playing{10 * kBar, true};
    notify::callbackDispatcher.Notify(notify::names::editControllerMarkerListSelected, &playing);
    EXPECT_DOUBLE_EQ(Prop(playhead, "basePos"), -4 / 25.0);
    notify::MarkerListSelection stopped{10 * kBar, false};
    notify::callbackDispatcher.Notify(notify::names::editControllerMarkerListSelected, &stopped);
    EXPECT_DOUBLE_EQ(Prop(playhead, "basePos"), (10 * kBar - 8) / 25.0);
    EXPECT_EQ(Prop(flick, "contentX"), static_cast<int>(10 * kBar / 25.0));
}

TEST_F(TimelineTest, AViewScrolledLeftOfTheStartStartsAtTickZero)
{
    CreateTimeline(false, 400);
    controller_->LoadSong("1");
    Find("timelineFlickable")->setProperty("contentX", -300.0);
    ASSERT_LT(TimelineItem()->property("viewStart").toInt(), 0);
    EXPECT_EQ(controller_->GetViewStartTick(), 0U);
}

TEST_F(TimelineTest, ClickingAnItemSelectsItAloneAndReportsIt)
{
    CreateTimeline();
    controller_->LoadSong("1");
    QSignalSpy selected(controller_.get(), &TimelineController::EditSelectedSignal);
    BrixEventController& vamp = *controller_->GetRegions()[1];
    BrixEventController& caesura = *controller_->GetCaesuras()[0];
    QMetaObject::invokeMethod(vamp.GetQmlObject(), "clicked");
    EXPECT_TRUE(vamp.IsSelected());
    EXPECT_TRUE(vamp.GetQmlObject()->property("selected").toBool());
    QMetaObject::invokeMethod(caesura.GetQmlObject(), "clicked");
    EXPECT_TRUE(caesura.IsSelected());
    EXPECT_FALSE(vamp.IsSelected());
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(1).at(0).value<const cmn::BrixEvent*>()->EventId(), "N1");
}

// An edit made from a drag rebuilds the timeline while the dragged item's handlers are still on the
// stack: the item and its controller must outlive them.
TEST_F(TimelineTest, ADragThatEndsInARebuildLeavesTheDraggedItemAliveUntilItsHandlersReturn)
{
    CreateTimeline();
    controller_->LoadSong("1");
    QPointer<BrixEventController> dragged = controller_->GetRegions()[2].get();
    QPointer<QObject> draggedItem = dragged->GetQmlObject();
    std::vector<int> ticks;
    bool aliveDuringRebuild = false;
    QObject::connect(controller_.get(), &TimelineController::EditDraggedSignal, controller_.get(),
                     [&](const cmn::BrixEvent* event, int start, int end, bool, bool adjustRight) {
                         EXPECT_EQ(event->EventId(), "B1");
                         ticks = {start, end, adjustRight};
                         controller_->ClearItems();
                         controller_->Rebuild();
                         aliveDuringRebuild = !dragged.isNull() && !draggedItem.isNull();
                     });
    QMetaObject::invokeMethod(draggedItem.data(), "dragged", Q_ARG(double, 400), Q_ARG(double, 480), Q_ARG(bool, false),
                              Q_ARG(bool, true));
    EXPECT_EQ(ticks, (std::vector<int>{10000, 12000, 1}));
    EXPECT_TRUE(aliveDuringRebuild);
    ASSERT_FALSE(draggedItem.isNull());
    EXPECT_FALSE(draggedItem->property("visible").toBool()) << "a retired item is hidden at once";
    EXPECT_EQ(controller_->GetRegions().size(), 7U);
    musical_test::RunDeferredDeletes();
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(dragged.isNull());
    EXPECT_TRUE(draggedItem.isNull());
}

// A region is edited only by a pointer that moved: a click anywhere on it, its 3-pixel end handles
// included, selects it and edits nothing; an edge or the body dragged out and back edits nothing and
// leaves the region following the zoom; a handle dragged away resizes, moving that edge by the distance
// dragged (onto the beat whose line it lands on) and keeping the other edge's tick. The cut B1 runs from
// 9600 to 11520 ticks: from pixel 384 to pixel 461 (460.8), so an edge that reported its pixel would
// cut 20 ticks. The cut B9 of 500 ticks is narrower than its two handles at the least zoom.
TEST_F(TimelineTest, ARegionIsEditedOnlyByAPointerThatMoved)
{
    song_.log.AddCut(CL::Cut(11 * kBar, 11 * kBar + 500, "B9", 0));
    CreateTimeline(true, 1400);
    controller_->LoadSong("1");
    auto* window = qobject_cast<QQuickWindow*>(host_.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QSignalSpy selected(controller_.get(), &TimelineController::EditSelectedSignal);
    QSignalSpy dragged(controller_.get(), &TimelineController::EditDraggedSignal);

    struct Case {
        const char* what;
        const char* id;
        double scale;
        // The pointer's path in pixels from the region's left edge: press, moves, release.
        std::vector<int> path;
        bool selects;
        std::vector<int> drag;  // start and end ticks, adjustLeft, adjustRight; empty: none
    };
    const Case cases[] = {
        {"click on the left edge", "B1", 1.0, {1}, true, {}},
        {"click on the right edge", "B1", 1.0, {75}, true, {}},
        {"click on the body", "B1", 1.0, {38}, true, {}},
        {"left edge dragged out and back", "B1", 1.0, {1, 11, 21, 11, 1}, false, {}},
        {"right edge dragged out and back", "B1", 1.0, {75, 65, 55, 75}, false, {}},
        {"body dragged out and back", "B1", 1.0, {38, 48, 58, 48, 38}, false, {}},
        // 19 pixels on, the right edge is on the line of the beat 12000 (pixel 480).
        {"right edge dragged right", "B1", 1.0, {75, 85, 94}, false, {9600, 12000, 0, 1}},
        // 19 pixels back, the left edge is on the line of the beat 9120 (pixel 365, at 364.8).
        {"left edge dragged left", "B1", 1.0, {1, -9, -18}, false, {9120, 11520, 1, 0}},
        {"click on a region narrower than its two handles", "B9", 0.15, {1}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller_->Rebuild();
        TimelineItem()->setProperty("viewScale", c.scale);
        QObject* found = nullptr;
        for (const auto& region : controller_->GetRegions()) {
            if (region->GetEvent()->EventId() == c.id)
                found = region->GetQmlObject();
        }
        auto* region = qobject_cast<QQuickItem*>(found);
        ASSERT_NE(region, nullptr);
        selected.clear();
        dragged.clear();
        const QPoint origin = region->mapToScene(QPointF(0, region->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, origin + QPoint(c.path.front(), 0));
        for (std::size_t i = 1; i < c.path.size(); ++i)
            QTest::mouseMove(window, origin + QPoint(c.path[i], 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, origin + QPoint(c.path.back(), 0));

        EXPECT_EQ(!selected.isEmpty(), c.selects);
        std::vector<int> drag;
        if (!dragged.isEmpty()) {
            const QList<QVariant>& d = dragged.first();
            drag = {d.at(1).toInt(), d.at(2).toInt(), d.at(3).toBool(), d.at(4).toBool()};
        }
        EXPECT_EQ(drag, c.drag);
        if (drag.empty()) {
            TimelineItem()->setProperty("viewScale", 2.0);
            const double left = std::round(2.0 * Prop(region, "basePosition"));
            EXPECT_EQ(Prop(region, "x"), left);
            EXPECT_EQ(Prop(region, "width"), std::round(2.0 * (Prop(region, "basePosition") + Prop(region, "baseWidth"))) - left);
        }
    }
}

// The ids of the events of a vector of items, in its order.
template <class Items>
std::vector<std::string> EventIds(const Items& items)
{
    std::vector<std::string> ids;
    for (const auto& item : items)
        ids.push_back(item->GetEvent() == nullptr ? std::string("-") : item->GetEvent()->EventId());
    return ids;
}

template <class Items>
QObject* ItemOf(const Items& items, const std::string& id)
{
    for (const auto& item : items) {
        if (item->GetEvent() != nullptr && item->GetEvent()->EventId() == id)
            return item->GetQmlObject();
    }
    return nullptr;
}

// A dragged edge lands on a tick drawn at the pixel it is dropped on, even where its tick moved by the
// distance dragged, rounded to a whole tick, would be drawn in the next pixel. At scale 4 a pixel is
// 6.25 ticks: the marker at tick 3 (0.48 of a pixel) dragged 2 pixels right is 15.5 ticks in, which
// rounds to 16, in pixel 3 (2.56); it lands on 15 (2.4). No line is drawn where it is dropped.
TEST_F(TimelineTest, ADraggedEdgeLandsOnATickDrawnAtThePixelItIsDroppedOn)
{
    song_.log.AddMarker(CL::Marker(3, "Count", "E9"));
    CreateTimeline(true, 1400);
    controller_->LoadSong("1");
    auto* window = qobject_cast<QQuickWindow*>(host_.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QSignalSpy dragged(controller_.get(), &TimelineController::EditDraggedSignal);
    struct Case {
        double scale;
        int dx;  // in the window's pixels
        int landed;
    };
    const Case cases[] = {
        {4.0, 2, 15},
        {4.0, 4, 28},
        {1.0, 4, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + ", " + std::to_string(c.dx) + " pixels");
        TimelineItem()->setProperty("viewScale", c.scale);
        QQuickItem* marker = nullptr;
        for (const auto& item : controller_->GetMarkers()) {
            if (item->GetEvent()->EventId() == "E9")
                marker = qobject_cast<QQuickItem*>(item->GetQmlObject());
        }
        ASSERT_NE(marker, nullptr);
        dragged.clear();
        // Within the label and the diamond it shows without room for the label. A move past the drag
        // threshold starts the drag; the next one moves the marker.
        const QPoint from = marker->mapToScene(QPointF(4, 4)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(3, 0));
        QTest::mouseMove(window, from + QPoint(c.dx, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(c.dx, 0));
        ASSERT_EQ(dragged.size(), 1);
        EXPECT_EQ(dragged.first().at(1).toInt(), c.landed);
    }
}

// After an edit the timeline is updated, not rebuilt: the items of unchanged events stay (unselected,
// as new ones are), the rest is made anew, and rows, vectors and stacking end as a rebuild leaves them.
TEST_F(TimelineTest, AnUpdateKeepsTheItemsOfUnchangedEventsAndEndsAsARebuildWould)
{
    CreateTimeline();
    controller_->LoadSong("1");
    const auto& regions = controller_->GetRegions();
    QPointer<QObject> skip = ItemOf(regions, "M1");
    QPointer<QObject> vamp = ItemOf(regions, "@1");
    QPointer<QObject> cut = ItemOf(regions, "B1");
    QPointer<QObject> repeat = ItemOf(regions, "A1");
    QPointer<QObject> intro = ItemOf(controller_->GetMarkers(), "E1");
    QPointer<QObject> pickup = ItemOf(controller_->GetMarkers(), "E2");
    ASSERT_FALSE(controller_->GetMarkers()[0]->IsLabelVisible()) << "\"Intro\" runs into \"Pickup\"";
    QPointer<QObject> key = controller_->GetKeySignatures()[1]->GetQmlObject();
    QPointer<QObject> tempo = controller_->GetTemposAndMeters()[1]->GetQmlObject();
    QMetaObject::invokeMethod(vamp.data(), "clicked");
    ASSERT_TRUE(vamp->property("selected").toBool());
    // The repeat was dragged (the edit refused): its item no longer follows its event.
    QMetaObject::invokeMethod(repeat.data(), "dragged", Q_ARG(double, 400), Q_ARG(double, 480), Q_ARG(bool, false),
                              Q_ARG(bool, false));

    // The edits: the cut gets longer, "Pickup" and "Verse" go (so "Intro", last on its row, has its
    // label again, as a new item would), a skip comes at the vamp's place (a rebuild makes
    // skips first, so it lies under the vamp), and the timeline gets one more tempo.
    song_.log.RemoveEvent("B1");
    song_.log.AddCut(CL::Cut(5 * kBar, 7 * kBar, "B1", 0));
    song_.log.RemoveEvent("E2");
    song_.log.RemoveEvent("E3");
    song_.log.AddFermata(CL::Fermata(3 * kBar, 4 * kBar, "M2", 0));
    song_.timeline.Add(TL::Tempo(10 * kBar, 300000));
    controller_->Update();

    EXPECT_EQ(ItemOf(regions, "M1"), skip.data());
    EXPECT_EQ(ItemOf(regions, "@1"), vamp.data());
    EXPECT_FALSE(vamp->property("selected").toBool());
    EXPECT_FALSE(controller_->GetRegions()[2]->IsSelected());
    ASSERT_EQ(controller_->GetMarkers().size(), 1U);
    EXPECT_EQ(ItemOf(controller_->GetMarkers(), "E1"), intro.data());
    EXPECT_TRUE(controller_->GetMarkers()[0]->IsLabelVisible());
    EXPECT_EQ(controller_->GetKeySignatures()[1]->GetQmlObject(), key.data()) << "the keys did not change";
    for (const QPointer<QObject>& old : {cut, repeat, pickup, tempo}) {
        ASSERT_FALSE(old.isNull());
        EXPECT_FALSE(old->property("visible").toBool()) << "a replaced item is retired";
    }
    EXPECT_NE(ItemOf(regions, "B1"), cut.data());
    EXPECT_EQ(Prop(ItemOf(regions, "B1"), "width"), std::round(7 * kBar / 25.0) - std::round(5 * kBar / 25.0));
    EXPECT_NE(ItemOf(regions, "A1"), repeat.data());
    EXPECT_EQ(Prop(ItemOf(regions, "A1"), "x"), std::round(7 * kBar / 25.0));
    ASSERT_EQ(controller_->GetTemposAndMeters().size(), 5U);
    EXPECT_EQ(controller_->GetTemposAndMeters()[2]->GetQmlObject()->property("labelText").toString(), " 200.00");
    // Every kept change-log item points into the log the update read: a click reports that event.
    QSignalSpy selected(controller_.get(), &TimelineController::EditSelectedSignal);
    QMetaObject::invokeMethod(skip.data(), "clicked");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(*selected.at(0).at(0).value<const cmn::BrixEvent*>(), song_.log.GetFermatas()[0]);

    // The edits row stacks the new skip under the vamp, as a rebuild does.
    const QList<QQuickItem*> row = qobject_cast<QQuickItem*>(vamp.data())->parentItem()->childItems();
    QQuickItem* newSkip = qobject_cast<QQuickItem*>(ItemOf(regions, "M2"));
    EXPECT_LT(row.indexOf(newSkip), row.indexOf(qobject_cast<QQuickItem*>(vamp.data())));

    const auto updated = std::make_tuple(EventIds(controller_->GetRegions()), EventIds(controller_->GetCaesuras()),
                                         EventIds(controller_->GetMarkers()), EventIds(controller_->GetOscGlyphs()));
    std::vector<bool> labels;
    for (const auto& marker : controller_->GetMarkers())
        labels.push_back(marker->IsLabelVisible());
    controller_->Rebuild();
    EXPECT_EQ(updated, std::make_tuple(EventIds(controller_->GetRegions()), EventIds(controller_->GetCaesuras()),
                                       EventIds(controller_->GetMarkers()), EventIds(controller_->GetOscGlyphs())));
    std::vector<bool> rebuiltLabels;
    for (const auto& marker : controller_->GetMarkers())
        rebuiltLabels.push_back(marker->IsLabelVisible());
    EXPECT_EQ(labels, rebuiltLabels);
}

// A marker's tool tip is made when the pointer first comes over it, and then shows the marker's text
// after its delay.
TEST_F(TimelineTest, AMarkerShowsItsToolTipWhenThePointerRestsOnIt)
{
    CreateTimeline(true);
    controller_->LoadSong("1");
    auto* window = qobject_cast<QQuickWindow*>(host_.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* verse = qobject_cast<QQuickItem*>(controller_->GetMarkers()[2]->GetQmlObject());
    QObject* loader = FindByName(verse, QStringLiteral("toolTip"));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->property("item").value<QObject*>(), nullptr) << "no marker makes its tool tip up front";

    QTest::mouseMove(window, verse->mapToScene(QPointF(verse->width() / 2, 5)).toPoint());
    QObject* tip = nullptr;
    ASSERT_TRUE(musical_test::WaitFor([&] {
        tip = loader->property("item").value<QObject*>();
        return tip != nullptr && tip->property("visible").toBool();
    }));
    EXPECT_EQ(tip->property("text").toString(), " Verse");
}

TEST(RegionColours, KnownKeysHaveTheirColoursOthersGrey)
{
    const std::pair<int, const char*> cases[] = {
        {0, "#DC143C"}, {1, "#6e3493"}, {6, "#3da893"}, {8, "#FF66CC"}, {7, "#cccccc"}, {-1, "#cccccc"}, {99, "#cccccc"},
    };
    for (const auto& [key, colour] : cases)
        EXPECT_EQ(brix::qt::RegionColour(key), colour) << key;
}

// The bar row: which lines exist, and the audio boxes behind them.
TEST_F(TimelineTest, BarRowDrawsLinesBeforeTheSongEndAndTheEndBar)
{
    songLength_ = 10 * kBar + kBeat;  // the song ends after the first beat of bar 11
    CreateTimeline();
    controller_->LoadSong("1");
    const BarsBeatsGrid& grid = *controller_->GetBarsBeatsView().GetGrid();
    // 10 whole bars of 4 lines, bar 11's first line, and the end bar.
    ASSERT_EQ(grid.GetLineCount(), 10U * 4 + 1 + 1);
    EXPECT_EQ(grid.GetLine(40).label, "11");
    const std::size_t end = grid.GetLineCount() - 1;
    EXPECT_TRUE(grid.GetLine(end).isBar);
    EXPECT_TRUE(grid.GetLine(end).isEndBar);
    EXPECT_DOUBLE_EQ(grid.GetLine(end).basePos, songLength_ / 25.0);
    EXPECT_TRUE(grid.IsShown(end));
}

// The lines are drawn by one item however long the song: the bar row holds its three audio boxes and
// the grid, nothing per bar or beat.
TEST_F(TimelineTest, BarRowIsOneItemWhateverTheSongLength)
{
    for (std::uint32_t bars : {12U, 300U}) {
        SCOPED_TRACE(bars);
        songLength_ = bars * kBar;
        std::vector<TL::BarsBeats> beats;
        for (std::uint32_t bar = 0; bar < bars; ++bar) {
            for (std::uint32_t beat = 0; beat < 4; ++beat)
                beats.emplace_back(bar * kBar + beat * kBeat, bar + 1, beat + 1);
        }
        song_.barsBeats = TL::TimelineSequence<TL::BarsBeats>(std::move(beats));
        controller_.reset();
        CreateTimeline();
        controller_->LoadSong("1");
        auto* row = qobject_cast<QQuickItem*>(Find("barsRegion"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->childItems().size(), 4);
        EXPECT_EQ(controller_->GetBarsBeatsView().GetGrid()->GetLineCount(), bars * 4 + 1);
    }
}

// On a long song the grid draws only the lines around the view, so a zoom or scroll step touches a
// view's worth of lines, not the song's: every line in view (or whose label reaches into it) is drawn
// wherever the view goes and at any scale, and a scroll step changes no node.
TEST_F(TimelineTest, BarRowDrawsTheLinesAroundTheView)
{
    constexpr std::uint32_t bars = 600;
    songLength_ = bars * kBar;
    audioEnd_ = songLength_;
    std::vector<TL::BarsBeats> beats;
    for (std::uint32_t bar = 0; bar < bars; ++bar) {
        for (std::uint32_t beat = 0; beat < 4; ++beat)
            beats.emplace_back(bar * kBar + beat * kBeat, bar + 1, beat + 1);
    }
    song_.barsBeats = TL::TimelineSequence<TL::BarsBeats>(std::move(beats));
    CreateTimeline();
    controller_->LoadSong("1");
    const BarsBeatsGrid& grid = *controller_->GetBarsBeatsView().GetGrid();
    QQuickItem* timeline = TimelineItem();
    constexpr int kMiddle = bars / 2 * kBar / 25;
    constexpr int kEnd = bars * kBar / 25;
    struct Case {
        const char* name;
        double scale;
        int viewStart;  // unscaled pixels
    } const cases[] = {
        {"the song's start", 1.0, 0},       {"the middle", 1.0, kMiddle},        {"zoomed out", 0.15, kMiddle},
        {"zoomed in", 4.0, kMiddle + 333}, {"the song's end", 1.0, kEnd - 500}, {"back at the start", 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeline->setProperty("viewScale", c.scale);
        QMetaObject::invokeMethod(timeline, "setViewStart", Q_ARG(int, c.viewStart));
        const double start = Prop(timeline, "viewStart");
        const double end = Prop(timeline, "viewEnd");
        // A label reaches at most 40 pixels to the right of its line.
        const double reach = 40 / c.scale;
        std::size_t inView = 0;
        for (std::size_t i = 0; i < grid.GetLineCount(); ++i) {
            const double pos = grid.GetLine(i).basePos;
            if (pos < start - reach || pos > end)
                continue;
            ++inView;
            EXPECT_TRUE(i >= grid.GetFirstDrawnLine() && i < grid.GetLastDrawnLine())
                << "line " << i << " at " << pos << " in the view " << start << "-" << end << " is not drawn";
        }
        EXPECT_GT(inView, 0U);
        EXPECT_LT(grid.GetLastDrawnLine() - grid.GetFirstDrawnLine(), grid.GetLineCount() / 2);

        const std::size_t first = grid.GetFirstDrawnLine();
        const std::size_t last = grid.GetLastDrawnLine();
        QMetaObject::invokeMethod(timeline, "scrollBy", Q_ARG(double, 25.0));
        EXPECT_EQ(grid.GetFirstDrawnLine(), first) << "a scroll step changes no node";
        EXPECT_EQ(grid.GetLastDrawnLine(), last);
    }
}

// Below scale 1.0 the beat lines fade out over 500 ms and are then hidden; at 1.0 they fade in again.
// Bar lines stay. The fades run on a clock the test steps, so no check depends on how fast it runs.
TEST_F(TimelineTest, BeatLinesFadeOutBelowScaleOneAndIn)
{
    CreateTimeline();
    controller_->LoadSong("1");
    BarsBeatsGrid& grid = *controller_->GetBarsBeatsView().GetGrid();
    qint64 now = 0;
    grid.SetClock([&now] { return now; });
    const std::size_t beat = 1;  // bar 1's second beat
    const std::size_t bar = 4;   // bar 2
    ASSERT_FALSE(grid.GetLine(beat).isBar);
    ASSERT_TRUE(grid.GetLine(bar).isBar);
    ASSERT_TRUE(grid.IsShown(beat));

    controller_->GetQmlObject()->setProperty("viewScale", 0.5);
    now += BarsBeatsGrid::kFadeMs / 2;
    EXPECT_TRUE(grid.IsFading());
    EXPECT_TRUE(grid.IsShown(beat)) << "shown while it fades";
    EXPECT_DOUBLE_EQ(grid.GetOpacity(beat), 0.5);
    now += BarsBeatsGrid::kFadeMs / 2;
    EXPECT_FALSE(grid.IsFading());
    EXPECT_FALSE(grid.IsShown(beat));
    EXPECT_EQ(grid.GetOpacity(beat), 0.0);
    EXPECT_TRUE(grid.IsShown(bar));
    EXPECT_EQ(grid.GetOpacity(bar), 1.0);

    now += 1000;
    controller_->GetQmlObject()->setProperty("viewScale", 1.0);
    EXPECT_TRUE(grid.IsShown(beat)) << "shown from the start of its fade in";
    EXPECT_EQ(grid.GetOpacity(beat), 0.0);
    now += BarsBeatsGrid::kFadeMs - 1;
    EXPECT_TRUE(grid.IsFading());
    EXPECT_LT(grid.GetOpacity(beat), 1.0);
    now += 1;
    EXPECT_FALSE(grid.IsFading());
    EXPECT_EQ(grid.GetOpacity(beat), 1.0);
    // The grid settles on its own frames as well.
    ASSERT_TRUE(musical_test::WaitFor([&grid, beat] { return grid.IsShown(beat) && !grid.IsFading(); }));
}

TEST_F(TimelineTest, AudioBoxesFollowTheAudioEnd)
{
    struct Case {
        const char* name;
        bool audioFades;
        std::uint32_t audioEnd;
        double fadePos, fadeWidth, outPos, outWidth;
    } const cases[] = {
        {"audio ends early: the out box", true, 8 * kBar, 0, 0, 8 * kBar / 25.0, 4 * kBar / 25.0},
        {"audio runs on, with fades: the fade box", true, 13 * kBar, 12 * kBar / 25.0, kBar / 25.0, 0, 0},
        {"audio runs on, no fades: no out box", false, 13 * kBar, 0, 0, 13 * kBar / 25.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audioEnd_ = c.audioEnd;
        controller_.reset();
        CreateTimeline(false, 1000, c.audioFades);
        controller_->LoadSong("1");
        QObject* region = Find("barsRegion");
        EXPECT_DOUBLE_EQ(Prop(region, "audioFadeRegionPos"), c.fadePos);
        EXPECT_DOUBLE_EQ(Prop(region, "audioFadeRegionWidth"), c.fadeWidth);
        EXPECT_DOUBLE_EQ(Prop(region, "audioOutRegionPos"), c.outPos);
        EXPECT_DOUBLE_EQ(Prop(region, "audioOutRegionWidth"), c.outWidth);
        EXPECT_LT(Prop(Find("audioFadeBox"), "z"), controller_->GetBarsBeatsView().GetGrid()->z());
    }
}

// No two labels of the bar row that are shown may overlap, whatever the scale. Where they would, a
// bar's number wins over the pickup's before it: with a one-beat pickup, bar 2's number is drawn at
// every scale, the pickup's "1" only where it leaves room.
TEST_F(TimelineTest, BarLabelsNeverOverlapAndABarsNumberWinsOverThePickups)
{
    // A one-beat pickup, bar 1, counted as the bar's first beat (as a show folder's pickup is) or as
    // its fourth, then 4/4 bars 2-12.
    const auto pickup = [](std::uint32_t pickupBeat) {
        std::vector<TL::BarsBeats> records{TL::BarsBeats(0, 1, pickupBeat)};
        for (std::uint32_t bar = 2; bar <= 12; ++bar) {
            for (std::uint32_t beat = 0; beat < 4; ++beat)
                records.emplace_back(kBeat + (bar - 2) * kBar + beat * kBeat, bar, beat + 1);
        }
        return TL::TimelineSequence<TL::BarsBeats>(std::move(records));
    };
    struct Case {
        const char* what;
        TL::TimelineSequence<TL::BarsBeats> bars;
        QString alwaysShown;  // a bar label shown at every scale; empty: none
    };
    const Case cases[] = {
        {"bars from the song's start", song_.barsBeats, QString()},
        {"a one-beat pickup on its bar's first beat", pickup(1), QStringLiteral("2")},
        {"a one-beat pickup on its bar's fourth beat", pickup(4), QStringLiteral("2")},
    };
    CreateTimeline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        song_.barsBeats = c.bars;
        controller_->LoadSong("1");
        // The least and the greatest zoom, the default and a wheel step in from it, the buttons' steps.
        for (double scale : {0.15, 0.3, 0.6, 1.0, 1.05, 1.6, 4.0}) {
            SCOPED_TRACE(scale);
            controller_->GetQmlObject()->setProperty("viewScale", scale);
            const BarsBeatsGrid& grid = *controller_->GetBarsBeatsView().GetGrid();
            ASSERT_TRUE(musical_test::WaitFor([&grid] { return !grid.IsFading(); })) << "the fades end";
            int shownBars = 0;
            int lastRight = -1000;
            int shownBeats = 0;
            std::vector<QString> shownLabels;
            for (std::size_t i = 0; i < grid.GetLineCount(); ++i) {
                if (!grid.IsShown(i) || !grid.IsLabelShown(i) || grid.GetLine(i).label.isEmpty())
                    continue;
                EXPECT_GT(grid.GetX(i), lastRight) << "label " << grid.GetLine(i).label.toStdString()
                                                   << " overlaps the one before";
                lastRight = grid.GetRightEdge(i);
                (grid.GetLine(i).isBar ? shownBars : shownBeats) += 1;
                if (grid.GetLine(i).isBar)
                    shownLabels.push_back(grid.GetLine(i).label);
            }
            EXPECT_GT(shownBars, 0);
            if (scale >= 1.0) {
                EXPECT_GT(shownBeats, 0);
            }
            if (!c.alwaysShown.isEmpty()) {
                EXPECT_NE(std::find(shownLabels.begin(), shownLabels.end(), c.alwaysShown), shownLabels.end())
                    << "bar " << c.alwaysShown.toStdString() << "'s number is not drawn";
            }
        }
    }
}

}  // namespace

namespace {

// The pointer on the timeline's empty rows: a click seeks, a left drag selects, a right drag pans.
TEST_F(TimelineTest, PointerClickSeeksDragSelectsRightDragPans)
{
    CreateTimeline(true, 600);
    controller_->LoadSong("1");
    auto* window = qobject_cast<QQuickWindow*>(host_.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem* content = qobject_cast<QQuickItem*>(Find("timelineContent"));
    ASSERT_NE(content, nullptr);
    // A point of the markers row clear of its labels, 100 unscaled pixels into the song.
    const auto at = [content](double x) {
        return content->mapToScene(QPointF(x, content->property("height").toDouble() * 0.6)).toPoint();
    };

    EXPECT_CALL(*engine_, Seek(2400U));
    QTest::mouseClick(window, Qt::LeftButton, {}, at(100));
    ::testing::Mock::VerifyAndClearExpectations(engine_.get());

    EXPECT_CALL(*engine_, Seek(_)).Times(0);
    QTest::mousePress(window, Qt::LeftButton, {}, at(100));
    QTest::mouseMove(window, at(150));
    QTest::mouseMove(window, at(200));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(200));
    QQuickItem* timeline = TimelineItem();
    EXPECT_TRUE(timeline->property("selectionActive").toBool());
    EXPECT_DOUBLE_EQ(Prop(timeline, "selectionStart"), 100);
    EXPECT_DOUBLE_EQ(Prop(timeline, "selectionEnd"), 200);

    QObject* flick = Find("timelineFlickable");
    QTest::mousePress(window, Qt::RightButton, {}, at(300));
    QTest::mouseMove(window, at(250));
    QTest::mouseMove(window, at(200));
    QTest::mouseRelease(window, Qt::RightButton, {}, at(200));
    EXPECT_GT(Prop(flick, "contentX"), 0);
    EXPECT_TRUE(timeline->property("selectionActive").toBool()) << "panning keeps the selection";
}

}  // namespace

namespace {

// The main window deletes the timeline while it tears a show down: the controller's items go without
// asking the engine anything.
TEST_F(TimelineTest, DestroyingTheControllerAsksTheEngineNothing)
{
    CreateTimeline();
    controller_->LoadSong("1");
    QPointer<QObject> region = controller_->GetRegions()[0]->GetQmlObject();
    ::testing::Mock::VerifyAndClearExpectations(engine_.get());
    EXPECT_CALL(*engine_, GetSongLength(_)).Times(0);
    EXPECT_CALL(*engine_, GetSongAudioEndTick(_)).Times(0);
    EXPECT_CALL(*engine_, GetSongLog()).Times(0);
    controller_.reset();
    musical_test::RunDeferredDeletes();
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(region.isNull());
}

}  // namespace
