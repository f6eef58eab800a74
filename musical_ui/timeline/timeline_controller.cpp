#include "timeline_controller.h"

#include "EditModel.h"
#include "bars_beats_view_controller.h"
#include "timeline_items.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/ChangeLog.h>
#include <brix_core/Editor.h>
#include <brix_core/EventCodes.h>
#include <brix_core/Keys.h>
#include <brix_core/NotifyNames.h>
#include <brix_core/Timeline.h>
#include <brix_player_core/Interface.h>

#include <QLoggingCategory>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <unordered_map>

// Every playhead position with its screen x, for measuring how the playhead moves (off unless the
// logging rules turn it on: "brix.timeline.playhead.debug=true").
Q_LOGGING_CATEGORY(lcPlayhead, "brix.timeline.playhead", QtInfoMsg)

namespace brix::qt {

namespace {

// The region rows' colour keys.
constexpr int kCutColour = 0;
constexpr int kSkipColour = 1;
constexpr int kRepeatColour = 2;
constexpr int kVampColour = 3;
constexpr int kTempoScaleColour = 4;
constexpr int kTranspositionColour = 5;
constexpr int kClickColour = 6;

const QString kOscGlyph = QStringLiteral("qrc:/images/lan.svg");

QQuickItem* RowItem(QObject* timeline, const char* name)
{
    return timeline == nullptr ? nullptr : timeline->property(name).value<QQuickItem*>();
}

// A tick's position on the rows, in unscaled pixels.
double BasePos(std::uint32_t ticks)
{
    return ticks / TimelineController::kTicksPerPixel;
}

// The tick an edge of an item lands on: drawn at the screen pixel of `basePos` (the unscaled pixels
// of `tick`) and dropped at `dropped` (unscaled pixels) at the view scale. Released on the pixel where
// it is drawn, it keeps its tick. On the pixel of a bar, beat or end line drawn at this scale it takes
// the line's tick. Elsewhere its tick moves by the distance dragged, to the nearest tick drawn at that
// pixel: the edge is drawn where it was dropped, on the side of a line it was dropped on.
long DroppedTick(std::uint32_t tick, double basePos, double dropped, double scale, const BarsBeatsViewController& bars)
{
    const int from = BarsBeatsGrid::DrawnPixel(basePos, scale);
    const int to = BarsBeatsGrid::DrawnPixel(dropped, scale);
    if (to == from)
        return tick;
    if (const std::optional<std::uint32_t> line = bars.LineTickAt(to))
        return *line;
    const double exact = tick + (to - from) * TimelineController::kTicksPerPixel / scale;
    const double nearest = std::round(exact);
    if (BarsBeatsGrid::DrawnPixel(nearest / TimelineController::kTicksPerPixel, scale) == to)
        return std::lround(nearest);
    // Rounded over the pixel's edge: the tick on the other side of the exact one is in the pixel.
    return std::lround(nearest > exact ? std::floor(exact) : std::ceil(exact));
}

std::string TempoLabel(const TL::Tempo& tempo)
{
    char text[32];
    std::snprintf(text, sizeof text, " %.2f", tempo.bpm(24));
    return text;
}

std::string MeterLabel(const TL::Meter& meter)
{
    return " " + std::to_string(meter.numerator) + "/" + std::to_string(meter.denominator);
}

// The change-log items of an update's old vector, which the events of the new log take back: an
// event takes the item of an equal event (of the old log, by id first) that was not dragged. The items
// no event took are retired with the pool.
template <class Item>
class KeptItems {
public:
    explicit KeptItems(std::vector<std::unique_ptr<Item>>& items)
    {
        for (auto& item : items) {
            if (item->GetEvent() != nullptr && !item->WasDragged())
                byId_.emplace(item->GetEvent()->EventId(), std::move(item));
            else
                item.release()->Retire();
        }
        items.clear();
    }
    ~KeptItems()
    {
        for (auto& entry : byId_)
            entry.second.release()->Retire();
    }
    KeptItems(const KeptItems&) = delete;
    KeptItems& operator=(const KeptItems&) = delete;

    // The kept item of an event equal to `event`, pointed at it; null when there is none.
    std::unique_ptr<Item> Take(const cmn::BrixEvent& event)
    {
        const auto [first, last] = byId_.equal_range(event.EventId());
        for (auto entry = first; entry != last; ++entry) {
            if (*entry->second->GetEvent() == event) {
                std::unique_ptr<Item> item = std::move(entry->second);
                byId_.erase(entry);
                item->SetEvent(&event);
                return item;
            }
        }
        return nullptr;
    }

private:
    std::unordered_multimap<std::string, std::unique_ptr<Item>> byId_;
};

// Puts every new item of `order` just before the next kept item of its row, so that each row stacks
// its items in the order of `order`, as a full rebuild makes them (items of equal z overlap in that
// order). New items after the last kept one of their row are last already, in order.
void StackInOrder(const std::vector<std::pair<QQuickItem*, bool>>& order)
{
    std::vector<QQuickItem*> nextKept(order.size(), nullptr);
    std::unordered_map<QQuickItem*, QQuickItem*> keptAfter;  // row -> its first kept item after i
    for (std::size_t i = order.size(); i-- > 0;) {
        const auto [item, made] = order[i];
        if (item == nullptr)
            continue;
        if (made)
            nextKept[i] = keptAfter[item->parentItem()];
        else
            keptAfter[item->parentItem()] = item;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (nextKept[i] != nullptr)
            order[i].first->stackBefore(nextKept[i]);
    }
}

}  // namespace

TimelineController::TimelineController(QQmlEngine* engine, QQuickItem* timeline, std::shared_ptr<Interface> player,
                                       std::shared_ptr<brix::ShowManager> showManager,
                                       std::shared_ptr<EditModel> editModel, bool audioFades, bool enableOsc)
    : QmlController(timeline, engine),
      player_(std::move(player)),
      keyMarkersBar_(RowItem(timeline, "keyMarkersBar")),
      tempoMarkersBar_(RowItem(timeline, "tempoMarkersBar")),
      meterMarkersBar_(RowItem(timeline, "meterMarkersBar")),
      markersBar_(RowItem(timeline, "markersBar")),
      editsBar_(RowItem(timeline, "editsBar")),
      effectBar_(RowItem(timeline, "effectBar")),
      barsRegion_(RowItem(timeline, "barsRegion")),
      playheadItem_(RowItem(timeline, "playheadItem")),
      enableOsc_(enableOsc),
      documents_(engine),
      barsBeatsView_(std::make_unique<BarsBeatsViewController>(barsRegion_.data(), player_, kTicksPerPixel, editModel,
                                                               audioFades)),
      showManager_(std::move(showManager)),
      editModel_(std::move(editModel))
{
    if (timeline != nullptr) {
        connect(timeline, SIGNAL(timelineScaleChanged(double,bool)), this, SLOT(ViewScaleChanged_(double,bool)));
        connect(timeline, SIGNAL(timelineClicked(int)), this, SLOT(TimelineClicked_(int)));
        scrollLink_ = connect(this, SIGNAL(SetViewStart_(int)), timeline, SLOT(setViewStart(int)));
        connect(timeline, SIGNAL(viewStartChanged()), this, SLOT(ViewMoved_()));
        connect(timeline, SIGNAL(viewEndChanged()), this, SLOT(ViewMoved_()));
        ViewMoved_();
    }
    notify::callbackDispatcher.AddCallback(this, notify::names::editControllerMarkerListSelected, [this](void* data) {
        const auto* selection = static_cast<const notify::MarkerListSelection*>(data);
        if (selection != nullptr && !selection->playing)
            SetPlayheadPosition(selection->tick);
    });
}

TimelineController::~TimelineController()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    delete holdTimer_.data();
    // The bar row goes first, so clearing the items does not rebuild it from an engine that may be
    // shutting down.
    barsBeatsView_.reset();
    ClearItems();
}

void TimelineController::LoadSong(const std::string& songNumber)
{
    viewScale_ = 1.0;
    if (QObject* timeline = GetQmlObject())
        timeline->setProperty("viewScale", viewScale_);
    editModel_->SetSongNumber(songNumber);
    if (CL::Editor* editor = player_->GetChangeLogEditor())
        editor->SelectSongLogForEditing(songNumber);
    editModel_->LoadBarsBeats();
    const std::uint32_t end =
        std::max(player_->GetSongAudioEndTick(songNumber), player_->GetSongLength(songNumber));
    if (QObject* timeline = GetQmlObject())
        timeline->setProperty("baseWidth", end / kTicksPerPixel + 200.0);
    Rebuild();
}

void TimelineController::Rebuild()
{
    RetireItems();
    Update();
}

void TimelineController::Update()
{
    if (QObject* timeline = GetQmlObject())
        timeline->setProperty("viewScale", viewScale_);
    if (barsBeatsView_)
        barsBeatsView_->Rebuild();
    auto shown = std::make_unique<const CL::SongLog>(player_->GetSongLog());
    const CL::SongLog& log = *shown;
    const TL::Timeline& timeline = player_->GetTimeline();

    // The labels the timeline gives; the shown ones stay while they are the same.
    std::vector<Label> keyLabels;
    for (const TL::Key& key : timeline.GetKeys())
        keyLabels.push_back({keyMarkersBar_.data(), key.tick, " " + Keys::keyNameFromSig(key.sharpsFlats, key.mode)});
    std::vector<Label> tempoAndMeterLabels;
    for (const TL::Tempo& tempo : timeline.GetTempos())
        tempoAndMeterLabels.push_back({tempoMarkersBar_.data(), tempo.tick, TempoLabel(tempo)});
    for (const TL::Meter& meter : timeline.GetMeters())
        tempoAndMeterLabels.push_back({meterMarkersBar_.data(), meter.tick, MeterLabel(meter)});
    const bool keepKeys = keyLabels == keyLabels_ && keys_.size() == keyLabels_.size();
    const bool keepTemposAndMeters =
        tempoAndMeterLabels == tempoAndMeterLabels_ && temposAndMeters_.size() == tempoAndMeterLabels_.size();

    // Every item in the order a full rebuild makes them, with whether it is new.
    std::vector<std::pair<QQuickItem*, bool>> order;
    const auto place = [&order](const QmlController& item, bool made) {
        order.emplace_back(qobject_cast<QQuickItem*>(item.GetQmlObject()), made);
    };
    // All or nothing: the items made so far point into the new log, which goes with a failure, so a
    // failure retires every item, as a rebuild that fails leaves none.
    try {
        KeptItems<BrixEventController> oldRegions(regions_);
        KeptItems<BrixEventController> oldCaesuras(caesuras_);
        KeptItems<TimeLineMarkerController> oldMarkers(markers_);
        KeptItems<BrixEventController> oldGlyphs(oscGlyphs_);
        std::vector<std::unique_ptr<TimeLineMarkerController>> oldKeys = std::move(keys_);
        std::vector<std::unique_ptr<TimeLineMarkerController>> oldTemposAndMeters = std::move(temposAndMeters_);
        keys_.clear();
        temposAndMeters_.clear();

        // The item of the event, kept or made; a kept one is unselected, as a new one is.
        const auto keepOrMake = [&](auto& items, auto& pool, const cmn::BrixEvent& event, auto&& make) {
            auto item = pool.Take(event);
            const bool made = item == nullptr;
            if (made) {
                item = make();
                ConnectItem(*item);
            } else if (item->IsSelected()) {
                item->SetSelected(false);
            }
            place(*item, made);
            items.push_back(std::move(item));
        };
        const auto addRegions = [&](const auto& events, QQuickItem* row, int colourKey) {
            for (const cmn::BrixEvent& event : events) {
                keepOrMake(regions_, oldRegions, event, [&] {
                    return std::make_unique<TimeRegionController>(&event, editMode_, row, BasePos(event.abs_time()),
                                                                  BasePos(event.GetLengthTicks()), colourKey, documents_);
                });
            }
        };
        const auto addLabels = [&](auto& items, auto& old, bool keep, const std::vector<Label>& labels,
                                   std::size_t first, std::size_t count) {
            for (std::size_t i = first; i < first + count; ++i) {
                if (keep) {
                    place(*old[i], false);
                    items.push_back(std::move(old[i]));
                } else {
                    const Label& label = labels[i];
                    items.push_back(std::make_unique<TimeLineMarkerController>(nullptr, false, label.text,
                                                                               BasePos(label.tick), label.row, documents_));
                    place(*items.back(), true);
                }
            }
        };

        addRegions(log.GetFermatas(), editsBar_.data(), kSkipColour);
        addRegions(log.GetVamps(), editsBar_.data(), kVampColour);
        addRegions(log.GetCuts(), editsBar_.data(), kCutColour);
        addRegions(log.GetRepeats(), editsBar_.data(), kRepeatColour);
        for (const CL::Caesura& caesura : log.GetDisplayCaesurasRef()) {
            keepOrMake(caesuras_, oldCaesuras, caesura, [&] {
                return std::make_unique<TimeLineCaesuraController>(&caesura, editMode_, BasePos(caesura.abs_time()),
                                                                   editsBar_.data(), documents_);
            });
        }
        for (const CL::Marker& marker : log.GetMarkers().GetMarkers()) {
            keepOrMake(markers_, oldMarkers, marker, [&] {
                return std::make_unique<TimeLineMarkerController>(&marker, editMode_, " " + CL::Marker(marker).value(),
                                                                  BasePos(marker.abs_time()), markersBar_.data(), documents_);
            });
        }
        addLabels(keys_, oldKeys, keepKeys, keyLabels, 0, keyLabels.size());
        addRegions(log.GetTranspositions(), keyMarkersBar_.data(), kTranspositionColour);
        const std::size_t tempos = timeline.GetTempos().size();
        addLabels(temposAndMeters_, oldTemposAndMeters, keepTemposAndMeters, tempoAndMeterLabels, 0, tempos);
        addLabels(temposAndMeters_, oldTemposAndMeters, keepTemposAndMeters, tempoAndMeterLabels, tempos,
                  tempoAndMeterLabels.size() - tempos);
        addRegions(log.GetClicks(), meterMarkersBar_.data(), kClickColour);
        addRegions(log.GetTempoScales(), tempoMarkersBar_.data(), kTempoScaleColour);
        for (const CL::Osc& osc : log.GetOscs()) {
            keepOrMake(oscGlyphs_, oldGlyphs, osc, [&] {
                return std::make_unique<TimeLineGlyphController>(&osc, editMode_, BasePos(osc.abs_time()),
                                                                 effectBar_.data(), documents_, kOscGlyph, enableOsc_);
            });
        }
        // Labels not kept go with the items no event took.
        for (auto* old : {&oldKeys, &oldTemposAndMeters}) {
            for (auto& item : *old) {
                if (item)
                    item.release()->Retire();
            }
        }
    } catch (...) {
        RetireItems();
        throw;
    }
    shownLog_ = std::move(shown);
    keyLabels_ = std::move(keyLabels);
    tempoAndMeterLabels_ = std::move(tempoAndMeterLabels);

    StackInOrder(order);
    // A kept marker starts from a shown label, as a new one does, before its neighbours decide.
    for (const auto& marker : markers_) {
        if (!marker->IsLabelVisible())
            marker->SetVisibleLabel(true);
    }
    UpdateLabelVisibility();
    ViewScaleChanged_(viewScale_, false);
}

void TimelineController::ClearItems()
{
    RetireItems();
    if (barsBeatsView_)
        barsBeatsView_->Rebuild();
}

void TimelineController::RetireItems()
{
    const auto retire = [](auto& items) {
        for (auto& item : items)
            item.release()->Retire();
        items.clear();
    };
    retire(regions_);
    retire(caesuras_);
    retire(markers_);
    retire(keys_);
    retire(temposAndMeters_);
    retire(oscGlyphs_);
    keyLabels_.clear();
    tempoAndMeterLabels_.clear();
}

void TimelineController::SetPlayheadPosition(std::uint32_t tick)
{
    if (playheadItem_.isNull())
        return;
    const double basePos = static_cast<std::int32_t>(tick - 8U) / kTicksPerPixel;
    playheadItem_->setProperty("basePos", basePos);
    qCDebug(lcPlayhead, "playhead %u x %.2f", tick, basePos * viewScale_);
    if (QObject* timeline = GetQmlObject())
        timeline->setProperty("playheadTick", static_cast<int>(tick));
    const auto signedTick = static_cast<std::int32_t>(tick);
    if (signedTick < static_cast<std::int32_t>(GetViewStartTick()) ||
        signedTick > static_cast<std::int32_t>(GetViewEndTick()))
        emit SetViewStart_(static_cast<int>(tick / kTicksPerPixel));
}

std::uint32_t TimelineController::ViewTick(const char* property) const
{
    QObject* timeline = GetQmlObject();
    if (timeline == nullptr)
        return 0;
    // A view that overscrolls to the left starts below 0: it shows from the song's start.
    const double ticks = timeline->property(property).toInt() * kTicksPerPixel;
    return ticks <= 0.0 ? 0U : static_cast<std::uint32_t>(std::min(ticks, double(std::numeric_limits<std::uint32_t>::max())));
}

std::uint32_t TimelineController::GetViewStartTick() const
{
    return ViewTick("viewStart");
}

std::uint32_t TimelineController::GetViewEndTick() const
{
    return ViewTick("viewEnd");
}

void TimelineController::HoldScroll(int ms)
{
    if (!disconnect(scrollLink_))
        return;
    auto* timer = new QTimer();
    holdTimer_ = timer;
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (QObject* timeline = GetQmlObject())
            scrollLink_ = connect(this, SIGNAL(SetViewStart_(int)), timeline, SLOT(setViewStart(int)));
        timer->stop();
        timer->deleteLater();
    });
    timer->start(ms);
}

void TimelineController::ViewScaleChanged_(double val, bool /*initializing*/)
{
    viewScale_ = val;
    ForEachChangeLogItem([val](BrixEventController& item) { item.ApplyViewScale(val); });
    for (auto* labels : {&keys_, &temposAndMeters_}) {
        for (const auto& item : *labels)
            item->ApplyViewScale(val);
    }
    UpdateLabelVisibility();
    if (!playheadItem_.isNull())
        playheadItem_->setProperty("viewScale", val);
    barsBeatsView_->SetViewScale(val, false);
    emit SetViewStart_(static_cast<int>(GetViewStartTick() / kTicksPerPixel));
}

void TimelineController::ViewMoved_()
{
    // The bar row goes first when the controller is destroyed.
    QObject* timeline = GetQmlObject();
    if (timeline != nullptr && barsBeatsView_)
        barsBeatsView_->SetViewRange(timeline->property("viewStart").toInt(), timeline->property("viewEnd").toInt());
}

void TimelineController::TimelineClicked_(int pos)
{
    emit timelineClicked();
    Guarded("Seek Failed", [&] {
        const double scaled = std::max(0.0, pos * kTicksPerPixel);
        const std::uint32_t length = player_->GetSongLength(player_->GetCurrentSongNumber());
        const std::uint32_t target = std::min(static_cast<std::uint32_t>(scaled), length);
        player_->Seek(editModel_->GetBarsBeats()->Nearest(target));
    });
}

void TimelineController::SetEditMode(bool on)
{
    editMode_ = on;
    ForEachChangeLogItem([on](BrixEventController& item) { item.SetEditable(on); });
}

void TimelineController::SelectMatching(const std::function<bool(const cmn::BrixEvent&)>& matches)
{
    bool shown = false;
    ForEachChangeLogItem([&](BrixEventController& item) {
        const bool selected = item.GetEvent() != nullptr && matches(*item.GetEvent());
        item.SetSelected(selected);
        if (selected && !shown) {
            shown = true;
            // A chosen row is brought into view even while a scroll hold keeps the view after the
            // selection's own notification.
            if (QObject* timeline = GetQmlObject())
                QMetaObject::invokeMethod(timeline, "setViewStart",
                                          Q_ARG(int, static_cast<int>(item.GetEvent()->abs_time() / kTicksPerPixel)));
        }
    });
}

void TimelineController::SelectEvent(const EventInfoItem& row)
{
    const cmn::BrixEvent* chosen = editModel_->GetSelectedEvent();
    if (chosen != nullptr && !(EventInfoItem::FromEvent(*chosen) == row))
        chosen = nullptr;
    SelectMatching([chosen](const cmn::BrixEvent& event) { return chosen != nullptr && event.EventId() == chosen->EventId(); });
}

void TimelineController::SelectMarker(const MarkerInfoItem& row)
{
    SelectMatching([&row](const cmn::BrixEvent& event) {
        if (event.code() != codes::marker)
            return false;
        const CL::Marker marker(event);
        return marker.value() == row.name && marker.start() == row.tick;
    });
}

void TimelineController::onEditRegionSelected(const cmn::BrixEvent* event)
{
    ForEachChangeLogItem([event](BrixEventController& item) { item.SetSelected(item.GetEvent() == event); });
    emit EditSelectedSignal(event);
}

void TimelineController::onEditRegionDoubleClicked()
{
    emit EditDoubleClickedSignal();
}

void TimelineController::onEditRegionDragged(const cmn::BrixEvent* event, double start, double end, bool adjustLeft,
                                             bool adjustRight)
{
    if (event == nullptr)
        return;
    const std::uint32_t first = event->abs_time();
    const std::uint32_t length = event->GetLengthTicks();
    const BarsBeatsViewController& bars = *barsBeatsView_;
    // The right edge is drawn at the end of the item's width from its position, as the item draws it.
    emit EditDraggedSignal(event, static_cast<int>(DroppedTick(first, BasePos(first), start, viewScale_, bars)),
                           static_cast<int>(DroppedTick(first + length, BasePos(first) + BasePos(length), end,
                                                        viewScale_, bars)),
                           adjustLeft, adjustRight);
    HoldScroll(100);
}

template <class Visit>
void TimelineController::ForEachChangeLogItem(Visit&& visit) const
{
    for (const auto& item : regions_)
        visit(*item);
    for (const auto& item : caesuras_)
        visit(*item);
    for (const auto& item : markers_)
        visit(*item);
    for (const auto& item : oscGlyphs_)
        visit(*item);
}

void TimelineController::ConnectItem(BrixEventController& item)
{
    connect(&item, &BrixEventController::SelectedSignal, this, &TimelineController::onEditRegionSelected);
    connect(&item, &BrixEventController::DoubleClickedSignal, this, &TimelineController::onEditRegionDoubleClicked);
    connect(&item, &BrixEventController::DraggedSignal, this, &TimelineController::onEditRegionDragged);
}

void TimelineController::UpdateLabelVisibility()
{
    // Only neighbours on one row hide each other's labels (tempos and meters share a vector but not a
    // row); the last item of a row keeps its state. Of the items drawn at one place, only the last
    // is drawn: the others' labels or diamonds would run under its label.
    for (auto* labels : {&markers_, &keys_, &temposAndMeters_}) {
        for (std::size_t i = 0; i < labels->size(); ++i) {
            TimeLineMarkerController& item = *(*labels)[i];
            const TimeLineMarkerController* next = i + 1 < labels->size() ? (*labels)[i + 1].get() : nullptr;
            const QObject* row = item.GetQmlObject() == nullptr ? nullptr : item.GetQmlObject()->parent();
            if (next != nullptr && (next->GetQmlObject() == nullptr || next->GetQmlObject()->parent() != row))
                next = nullptr;
            item.SetCovered(next != nullptr && next->GetX() <= item.GetX());
            if (next != nullptr)
                item.SetVisibleLabel(item.GetRightEdge() + 10 < next->GetX());
        }
    }
}

}  // namespace brix::qt
