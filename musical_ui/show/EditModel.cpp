/*
 * Holds the edit state shared by the timeline and the lists, and reaches the engine through the
 * show manager. The row loads rebuild owned copies of the engine's events and clear the selection
 * first. The select calls keep a pointer into those rows, so a selection is valid only until the
 * next load.
 */
#include "EditModel.h"

#include "ShowManager.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/Editor.h>
#include <brix_core/NotifyNames.h>

#include <algorithm>
#include <stdexcept>

namespace brix::qt {

namespace {

// Throws std::logic_error when the show manager holds no engine, so callers never use a null one.
std::shared_ptr<Interface> LoadedEngineOf(const brix::ShowManager& showManager)
{
    std::shared_ptr<Interface> engine = showManager.GetInterface();
    if (!engine)
        throw std::logic_error("EditModel: no show is loaded.");
    return engine;
}

}  // namespace

EditModel::EditModel(std::shared_ptr<brix::ShowManager> showManager)
    : showManager_(std::move(showManager)),
      barsBeats_(std::make_shared<BarsBeatsEventSequence>(TL::TimelineSequence<TL::BarsBeats>()))
{
    const CL::Editor* editor = showManager_->GetEditor();
    needsUpload_ = editor != nullptr && editor->GetVersion().GetMinor() != 0;
    bool announced = needsUpload_;
    // A local copy goes out through the pointer, so a listener writing to it leaves needsUpload_
    // unchanged.
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsUpload, &announced);
}

void EditModel::LoadBarsBeats()
{
    // The new map is built before the assignment, so a throwing build leaves barsBeats_ as it was.
    barsBeats_ = std::make_shared<BarsBeatsEventSequence>(LoadedEngineOf(*showManager_)->GetBarsBeats(songNumber_));
}

std::uint32_t EditModel::GetSongLength() const
{
    return showManager_->GetSongLength(songNumber_);
}

std::uint32_t EditModel::GetSongAudioEndTick() const
{
    return LoadedEngineOf(*showManager_)->GetSongAudioEndTick(songNumber_);
}

void EditModel::LoadEventRows()
{
    // Clearing first drops the pointer into eventRows_, which clear and push_back invalidate.
    ClearSelection();
    eventRows_.clear();
    for (const auto& event : showManager_->GetChangeLogPanelEvents())
        eventRows_.push_back(*event);
}

void EditModel::LoadMarkerRows()
{
    ClearSelection();
    markerRows_ = showManager_->GetMarkersWithBarStrings();
}

bool EditModel::Select(const cmn::BrixEvent* row)
{
    if (row == selected_)
        return false;
    selected_ = row;
    return true;
}

bool EditModel::SelectEvent(const cmn::BrixEvent* event)
{
    if (event == nullptr)
        return ClearSelection();
    // OSC events are matched among the event rows only while OSC is enabled. The match is by id,
    // and the selection points at the row, not at the argument.
    if (event->code() != codes::osc || oscEnabled_) {
        const auto sameId = [event](const cmn::BrixEvent& row) { return row.EventId() == event->EventId(); };
        const auto row = std::find_if(eventRows_.begin(), eventRows_.end(), sameId);
        if (row != eventRows_.end())
            return Select(&*row);
    }
    const int marker = MarkerRowOf(*event);
    if (marker >= 0)
        return Select(&markerRows_[static_cast<std::size_t>(marker)].first);
    return ClearSelection();
}

bool EditModel::SelectEventRow(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= eventRows_.size())
        return false;
    // Goes back through SelectEvent, so an OSC row while OSC is off clears the selection instead
    // of selecting it. An out-of-range row changes nothing.
    return SelectEvent(&eventRows_[static_cast<std::size_t>(row)]);
}

bool EditModel::SelectMarkerRow(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= markerRows_.size())
        return false;
    return Select(&markerRows_[static_cast<std::size_t>(row)].first);
}

bool EditModel::ClearSelection()
{
    return Select(nullptr);
}

int EditModel::MarkerRowOf(const cmn::BrixEvent& event) const
{
    if (event.code() != codes::marker)
        return -1;
    for (std::size_t i = 0; i < markerRows_.size(); ++i) {
        if (markerRows_[i].first.EventId() == event.EventId())
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace brix::qt
