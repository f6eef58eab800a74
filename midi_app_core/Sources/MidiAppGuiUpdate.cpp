/*
 * Gives the GUI updater its positions and the output's heard and sent record for the MIDI player.
 * GetNextTickIndex tries a queued reported tick first, then the heard position while playing and
 * not waiting for the conductor, and otherwise the stored tick. The heard queries read the
 * player's HeardPosition; when the player has none, they give no value or zero.
 */
#include "MidiAppGuiUpdate.h"

#include "HeardPosition.h"
#include "MidiPlayer.h"

namespace gui {

MidiAppGuiUpdate::MidiAppGuiUpdate(MidiPlayer& player)
    : GuiUpdate(player, [this](unsigned int* out) { return GetNextTickIndex(out); }), player(player)
{
}

MidiAppGuiUpdate::~MidiAppGuiUpdate() = default;

bool MidiAppGuiUpdate::GetNextTickIndex(unsigned int* out)
{
    if (GetNextGuiUpdateTickIndex(out)) {
        return true;
    }
    // When UseCurrentPosition holds, the stored tick is given as reached, even while stopped.
    if (!UseCurrentPosition()) {
        if (!player.IsPlaying()) {
            *out = GetTickIndex();
            // Stopped: the stored tick, with false because no new position was reached.
            return false;
        }
        if (!player.IsWaitingForConductor()) {
            *out = HeardAfterShown().value_or(GetTickIndex());
            return true;
        }
    }
    *out = GetTickIndex();
    return true;
}

std::optional<HeardTick> MidiAppGuiUpdate::HeardNow() const
{
    const HeardPosition* heard = player.GetHeardPosition();
    if (heard == nullptr) {
        return std::nullopt;
    }
    const std::optional<HeardPosition::Heard> now = heard->HeardAt();
    if (!now) {
        return std::nullopt;
    }
    return HeardTick{now->tick, now->number};
}

std::optional<std::uint64_t> MidiAppGuiUpdate::SentNumberOf(unsigned int tick) const
{
    const HeardPosition* heard = player.GetHeardPosition();
    if (heard == nullptr) {
        return std::nullopt;
    }
    // A tick no longer recorded was sent long ago: it comes before anything shown.
    return heard->NumberOf(tick).value_or(0);
}

std::uint64_t MidiAppGuiUpdate::SentCount() const
{
    const HeardPosition* heard = player.GetHeardPosition();
    // No output yet means nothing has been sent, so the count is 0.
    return heard == nullptr ? 0 : heard->SentCount();
}

bool MidiAppGuiUpdate::GetNextGuiUpdateTickIndex(unsigned int* out)
{
    return PopQueuedTickIndex(out);
}

}  // namespace gui
