#pragma once

#include <brix_player_core/GuiUpdate.h>

class MidiPlayer;

namespace gui {

// MidiAppGuiUpdate: the GUI updater of the MIDI player. The ticks the output reports are shown as they
// come, in the output's sending order (the base). The positions its source gives come, in this order,
// from reported ticks queued (none while the output keeps its order), from what the listener hears
// while playing (the output's heard position, when it comes after the position shown), or from the
// stored tick while stopped, while a seek asks to keep showing it, while the player waits for the
// conductor, and while nothing new is heard. It gives the base the output's heard position and
// sending order, so UpdateHeard follows the music between the reports.
// Owner: the process (installed by the MIDI player, which outlives it). Threads: any; the output's
// delayed-GUI thread reports ticks.
class MidiAppGuiUpdate : public GuiUpdate {
public:
    explicit MidiAppGuiUpdate(MidiPlayer& player);
    ~MidiAppGuiUpdate() override;

    // The base's position source: the tick to show in *out; true when it is a position reached now.
    bool GetNextTickIndex(unsigned int* out);

protected:
    std::optional<HeardTick> HeardNow() const override;
    std::optional<std::uint64_t> SentNumberOf(unsigned int tick) const override;
    std::uint64_t SentCount() const override;

private:
    bool GetNextGuiUpdateTickIndex(unsigned int* out);

    MidiPlayer& player;
};

}  // namespace gui
