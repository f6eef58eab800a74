#pragma once

#include "edit_list_items.h"
#include "qml_controller.h"
#include "timeline_items.h"

#include <brix_core/BrixEvent.h>
#include <brix_core/ChangeLog.h>

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Interface;
class QQmlEngine;
class QQuickItem;

namespace brix {
class ShowManager;
}

namespace brix::qt {

class BarsBeatsViewController;
class EditModel;

// TimelineController: the song timeline of the edit view (TimeLine.qml, an item of the main window
// that it wraps and never deletes). It turns the current song's timeline (bars and beats, keys,
// tempos, meters) and change log into item controllers on the rows of the item, keeps the view scale
// and scroll position in step with the item, moves the playhead, seeks when the operator clicks the
// timeline, and passes selection, double-click and drag of change-log items on to the edit controller.
// Units: one unscaled pixel is 25 ticks; QML multiplies unscaled pixels by the view scale. Items and
// bar and beat lines are placed at their tick's own position and drawn at its whole screen pixel.
// Owner: the main window controller (unique pointer). Items exist from a Rebuild or Update to the next
// ClearItems, Rebuild or Update, which retire them through the event loop, so an item whose drag or
// click handler ends in a rebuild is not deleted under its own handler.
// Thread: GUI thread only; the marker-list notification is sent on the GUI thread.
class TimelineController : public QmlController {
    Q_OBJECT

public:
    static constexpr double kTicksPerPixel = 25.0;

    TimelineController(QQmlEngine* engine, QQuickItem* timeline, std::shared_ptr<Interface> player,
                       std::shared_ptr<brix::ShowManager> showManager, std::shared_ptr<EditModel> editModel,
                       bool audioFades, bool enableOsc);
    ~TimelineController() override;

    void LoadSong(const std::string& songNumber);
    // Makes every item anew from the engine's song log and timeline (and the bar row).
    void Rebuild();
    // Brings the items in line with the engine's song log and timeline as Rebuild does, but keeps the
    // item of every event that the log still holds unchanged (and the key, tempo and meter labels
    // while the timeline's stay the same): after an edit only what it changed is made anew. A kept
    // item is unselected, as a new one is; an item the operator dragged is never kept.
    void Update();
    void ClearItems();
    // Moves the playhead (and the timeline's "playheadTick", where new edits start without a
    // selection), scrolling it into view when it left the view.
    void SetPlayheadPosition(std::uint32_t tick);
    // Edit mode: the change-log items can be dragged and resized only while it is on (on at start).
    void SetEditMode(bool on);
    bool GetEditMode() const { return editMode_; }
    // Marks the item of the list row's event (and no other item) and scrolls the view to it, also
    // during a scroll hold. The row's event is the one the edit model selected for it: rows of equal
    // records stay apart, and a row the model refused (an OSC cue while OSC is off) marks nothing.
    void SelectEvent(const EventInfoItem& item);
    void SelectMarker(const MarkerInfoItem& item);
    // Holds the view where it is for ms milliseconds: SetViewStart_ does not move it meanwhile. A hold
    // asked for during a hold changes nothing.
    void HoldScroll(int ms);

    double GetViewScale() const { return viewScale_; }
    // The first and last tick the view shows (never below 0).
    std::uint32_t GetViewStartTick() const;
    std::uint32_t GetViewEndTick() const;

    // The items of the rows, for the main window and the tests.
    const std::vector<std::unique_ptr<BrixEventController>>& GetRegions() const { return regions_; }
    const std::vector<std::unique_ptr<BrixEventController>>& GetCaesuras() const { return caesuras_; }
    const std::vector<std::unique_ptr<TimeLineMarkerController>>& GetMarkers() const { return markers_; }
    const std::vector<std::unique_ptr<TimeLineMarkerController>>& GetKeySignatures() const { return keys_; }
    const std::vector<std::unique_ptr<TimeLineMarkerController>>& GetTemposAndMeters() const
    {
        return temposAndMeters_;
    }
    const std::vector<std::unique_ptr<BrixEventController>>& GetOscGlyphs() const { return oscGlyphs_; }
    BarsBeatsViewController& GetBarsBeatsView() const { return *barsBeatsView_; }

signals:
    void SetViewStart_(int val);
    void EditSelectedSignal(const cmn::BrixEvent* event);
    void EditDoubleClickedSignal();
    void EditDraggedSignal(const cmn::BrixEvent* event, int start, int end, bool adjustLeft, bool adjustRight);
    void timelineClicked();

public slots:
    void ViewScaleChanged_(double val, bool initializing);
    void TimelineClicked_(int pos);
    void onEditRegionSelected(const cmn::BrixEvent* event);
    void onEditRegionDoubleClicked();
    // Reports an item dropped at start and end (unscaled pixels) as its new bounds in ticks: an edge
    // dropped on the screen pixel of a bar, beat or end line drawn at the current scale takes the
    // line's tick; any other edge that moved lands on a tick drawn at the pixel it was dropped on.
    void onEditRegionDragged(const cmn::BrixEvent* event, double start, double end, bool adjustLeft,
                             bool adjustRight);

private slots:
    // Tells the bar row the part of the song in view.
    void ViewMoved_();

private:
    // A key, tempo or meter label as the timeline gives it.
    struct Label {
        QQuickItem* row;
        std::uint32_t tick;
        std::string text;
        friend bool operator==(const Label&, const Label&) = default;
    };

    template <class Visit>
    void ForEachChangeLogItem(Visit&& visit) const;
    void RetireItems();
    void UpdateLabelVisibility();
    void ConnectItem(BrixEventController& item);
    std::uint32_t ViewTick(const char* property) const;
    // Marks the change-log items that `matches` accepts, unmarks the others, and scrolls the view to
    // the first one marked.
    void SelectMatching(const std::function<bool(const cmn::BrixEvent&)>& matches);

    std::shared_ptr<Interface> player_;
    QPointer<QQuickItem> keyMarkersBar_;
    QPointer<QQuickItem> tempoMarkersBar_;
    QPointer<QQuickItem> meterMarkersBar_;
    QPointer<QQuickItem> markersBar_;
    QPointer<QQuickItem> editsBar_;
    QPointer<QQuickItem> effectBar_;
    QPointer<QQuickItem> barsRegion_;
    QPointer<QQuickItem> playheadItem_;
    double viewScale_ = 1.0;
    bool enableOsc_;
    bool editMode_ = true;
    ItemDocuments documents_;
    // The song's change log as the last Rebuild or Update read it. The change-log items point into
    // this copy, never into the log the engine plays: the engine replaces that on every reload (an
    // edit, Save, Share, loading a version), and an item clicked after a reload must not read freed
    // memory. Held through a pointer so that the events of the old copy stay where they are while an
    // update compares them with the new one.
    std::unique_ptr<const CL::SongLog> shownLog_;
    // The labels the key row and the tempo and meter rows show, in the order of keys_ and
    // temposAndMeters_.
    std::vector<Label> keyLabels_;
    std::vector<Label> tempoAndMeterLabels_;
    std::vector<std::unique_ptr<BrixEventController>> regions_;
    std::vector<std::unique_ptr<BrixEventController>> caesuras_;
    std::vector<std::unique_ptr<TimeLineMarkerController>> markers_;
    std::vector<std::unique_ptr<TimeLineMarkerController>> keys_;
    std::vector<std::unique_ptr<TimeLineMarkerController>> temposAndMeters_;
    std::vector<std::unique_ptr<BrixEventController>> oscGlyphs_;
    std::unique_ptr<BarsBeatsViewController> barsBeatsView_;
    std::shared_ptr<brix::ShowManager> showManager_;
    std::shared_ptr<EditModel> editModel_;
    QMetaObject::Connection scrollLink_;
    // The running scroll hold's timer; deleted with the controller if it has not fired.
    QPointer<QTimer> holdTimer_;
};

}  // namespace brix::qt
