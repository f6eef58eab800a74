/*
 * Turns a song's voice tracks into MIDI buffer events, fill by fill, while keeping for each track
 * the state it holds sounding (notes, switches, controllers, pitch bend, program) as
 * PersistentMIDI. InitializePersistenceData builds per-bar snapshots of that state once. Seek
 * rebuilds currentState from the nearest snapshot plus a replay, and leaves in nextEvents the
 * cursor each track's fills continue from. Each fill takes the buffer's lock, sends releases
 * carried over from a full buffer, then held state as the case needs, then the track events before
 * the tick. Mute and program settings only set flags or sets that the next fill consumes. Tracks
 * are indexed by their position in the song's voice-data map, an order that snapshots, nextEvents
 * and the track loops all follow.
 */
#include "MidiStream.h"
#include "MidiStatus.h"

#include <fennic/CoutBuffer.h>

#include <algorithm>
#include <iterator>

namespace {

unsigned char PortOf(unsigned short trackId)
{
    return static_cast<unsigned char>(trackId >> 4);
}

bool IsProgramChange(const brix_midi::VoiceEvent& event)
{
    return (event.message.status & 0xF0) == midi_status::kProgramChange;
}

// The position of the first event at or after tickIndex.
std::size_t FirstEventAtOrAfter(const std::vector<brix_midi::VoiceEvent>& events, std::uint32_t tickIndex)
{
    const auto found = std::lower_bound(events.begin(), events.end(), tickIndex,
                                        [](const brix_midi::VoiceEvent& e, std::uint32_t tick) { return e.tick < tick; });
    return static_cast<std::size_t>(std::distance(events.begin(), found));
}

}  // namespace

MidiStream::MidiStream(const brix_midi::SongData& songData) : song(songData) {}

MidiStream::~MidiStream() = default;

// ---------------------------------------------------------------------------------------------------
// Snapshots and seeking

void MidiStream::InitializePersistenceData()
{
    std::vector<std::uint32_t> barStarts;
    for (const TL::BarsBeats& beat : song.GetTimeline().GetBarsBeats()) {
        // Beats numbered 1 after tick 0 start bars; one is kept only when strictly later than the
        // last, so repeated beats at one tick give one bar.
        if (beat.beat == 1 && beat.tick > 0 && (barStarts.empty() || beat.tick > barStarts.back())) {
            barStarts.push_back(beat.tick);
        }
    }
    const auto& voiceData = song.GetVoiceData();
    // Snapshot 0 keeps the default Snapshot, for the span before the first bar start; bar starts
    // 384 and 768 give three snapshots.
    snapshots.assign(barStarts.size() + 1, Snapshot{});
    for (std::size_t bar = 0; bar < barStarts.size(); ++bar) {
        snapshots[bar + 1].tick = barStarts[bar];
    }
    for (Snapshot& snapshot : snapshots) {
        snapshot.tracks.reserve(voiceData.size());
    }

    // Each track adds one entry to every snapshot, in map order, so a track's entry sits at its
    // map position in all of them.
    for (const auto& [id, track] : voiceData) {
        auto initial = std::make_shared<PersistentMIDI>();
        SetPersistentTrackRange(*initial, *track);
        std::shared_ptr<const PersistentMIDI> held = std::move(initial);
        snapshots.front().tracks.push_back(held);

        const auto& events = track->GetEvents();
        std::size_t cursor = 0;
        // The cursor only moves forward. Bars at 384 and 768, events at 100 and 800: snapshot 1
        // gets a copy holding the event at 100, snapshot 2 shares that copy, and the event at 800
        // is left for Seek to replay.
        for (std::size_t bar = 1; bar < snapshots.size(); ++bar) {
            const std::uint32_t barStart = snapshots[bar].tick;
            if (cursor < events.size() && events[cursor].tick < barStart) {
                // The bar changed the track: a record of its own. Otherwise the previous one is shared.
                auto changed = std::make_shared<PersistentMIDI>(*held);
                for (; cursor < events.size() && events[cursor].tick < barStart; ++cursor) {
                    changed->AddEvent(events[cursor]);
                }
                held = std::move(changed);
            }
            snapshots[bar].tracks.push_back(held);
        }
    }
    // Sized before Seek, which writes each cursor through a reference.
    nextEvents.assign(voiceData.size(), 0);
    Seek(song.GetSongStartTickIndex());
}

const MidiStream::Snapshot& MidiStream::SnapshotAt_(unsigned int tickIndex) const
{
    // The first snapshot starting after tickIndex is found, and the one before it returned: with
    // snapshots at 0, 384 and 768, both tick 500 and tick 384 give the one at 384.
    const auto after = std::upper_bound(snapshots.begin(), snapshots.end(), tickIndex,
                                        [](unsigned int tick, const Snapshot& s) { return tick < s.tick; });
    return *std::prev(after);
}

PersistentMIDI MidiStream::StateBefore_(std::size_t trackIndex, const brix_midi::VoiceTrack& track,
                                        unsigned int tickIndex, std::size_t& nextEvent) const
{
    const Snapshot& snapshot = SnapshotAt_(tickIndex);
    // Copied, since later snapshots may share the record.
    PersistentMIDI state = *snapshot.tracks[trackIndex];
    const auto& events = track.GetEvents();
    // Replay runs from the snapshot's tick up to tickIndex. Events at 400 and 500, tick 500,
    // snapshot at 384: the event at 400 is replayed and nextEvent ends on the one at 500.
    nextEvent = FirstEventAtOrAfter(events, snapshot.tick);
    for (; nextEvent < events.size() && events[nextEvent].tick < tickIndex; ++nextEvent) {
        state.AddEvent(events[nextEvent]);
    }
    return state;
}

void MidiStream::Seek(unsigned int tickIndex)
{
    // The state sounding at the output is the one a later transition releases. After a seek nothing
    // of the new position sounds until a fill, so a second seek before it keeps the sounding state.
    if (!inForceIsPrevious) {
        previousState = currentState;
        inForceIsPrevious = true;
    }
    currentState.clear();
    std::size_t index = 0;
    for (const auto& [id, track] : song.GetVoiceData()) {
        // Each track's cursor is rewritten through the reference, so fills resume at the new
        // position.
        currentState.emplace(id, StateBefore_(index, *track, tickIndex, nextEvents[index]));
        ++index;
    }
    lastTickIndex = tickIndex;
}

// ---------------------------------------------------------------------------------------------------
// Filling

void MidiStream::EnqueueEvents(unsigned int tickIndex, signed char transposition, MidiBuffer& buffer,
                               bool sendAllNotesOff)
{
    std::lock_guard guard(buffer.GetMutex());
    // Carried releases go first, ahead of anything new on their port.
    SendCarriedReleases_(buffer);
    if (sendAllNotesOff) {
        // The held switches, controllers, pitch bend and program are sent again; notes are left
        // unstruck.
        buffer.SetShouldSendAllNotesOff();
        SendPersistenceData_(currentState, transposition, buffer, HeldNotes::Leave);
    }
    // Does nothing here unless a variant overrides it.
    SendPersistentVolumeForScaledTracks_(buffer);
    Enqueue_(tickIndex, transposition, buffer);
    ReportDroppedEvents_("EnqueueEvents");
}

void MidiStream::EnqueueInitialEvents(unsigned int tickIndex, signed char transposition, MidiBuffer& buffer)
{
    std::lock_guard guard(buffer.GetMutex());
    SendCarriedReleases_(buffer);
    SendPersistenceData_(currentState, transposition, buffer);
    Enqueue_(tickIndex, transposition, buffer);
    ReportDroppedEvents_("EnqueueInitialEvents");
}

void MidiStream::EnqueueAttacca(unsigned int tickIndex, signed char transposition, MidiBuffer& buffer)
{
    // Filled exactly like an initial fill.
    EnqueueInitialEvents(tickIndex, transposition, buffer);
}

void MidiStream::EnqueueEventsWithPersistence(unsigned int tickIndex, signed char transposition,
                                              signed char previousTransposition, MidiBuffer& buffer, bool afterJump)
{
    std::lock_guard guard(buffer.GetMutex());
    SendCarriedReleases_(buffer);
    // target is the state at the new position; left is what sounds at the output, which after a
    // jump is the state Seek saved.
    TrackStates target = currentState;
    const TrackStates& left = afterJump ? previousState : currentState;
    // Every note, switch and controller left holds starts as a release; each entry target's
    // FilterNotes, FilterSwitches or FilterCCs returns is dropped from it.
    Releases releases = CollectReleases_(left);
    for (const auto& [id, held] : left) {
        PersistentMIDI& to = target[id];
        // Notes are spared only when the transposition is unchanged: otherwise the same held note
        // would sound at another pitch, so it is released and struck again.
        if (transposition == previousTransposition) {
            for (const auto& [note, off] : to.FilterNotes(releases.noteOffs[id])) {
                releases.noteOffs[id].erase(note);
            }
        }
        for (const auto& [note, off] : to.FilterSwitches(releases.switchOffs[id])) {
            releases.switchOffs[id].erase(note);
        }
        for (const auto& [controller, reset] : to.FilterCCs(releases.ccResets[id])) {
            releases.ccResets[id].erase(controller);
        }
    }
    // Releases use the previous transposition, the one the notes were struck at; the target state
    // follows with the new one.
    SendReleases_(left, releases, previousTransposition, buffer);
    SendPersistenceData_(std::move(target), transposition, buffer);
    Enqueue_(tickIndex, transposition, buffer);
    ReportDroppedEvents_("EnqueueEventsWithPersistence");
}

void MidiStream::AllNotesOff(signed char transposition, MidiBuffer& buffer)
{
    std::lock_guard guard(buffer.GetMutex());
    SendCarriedReleases_(buffer);
    const TrackStates& held = InForceState_();
    // Every note, switch and controller of the state in force is released with the given
    // transposition.
    SendReleases_(held, CollectReleases_(held), transposition, buffer);
}

void MidiStream::Enqueue_(unsigned int tickIndex, signed char transposition, MidiBuffer& buffer)
{
    // Order within a fill: resets for muted tracks, refreshes of unmuted ones, the track events,
    // then a pending program resend.
    SendResetsForMutedTracks_(buffer);
    RefreshUnmutedTracks_(transposition, buffer);
    EnqueueTrackEvents_(tickIndex, transposition, buffer);
    if (resendProgramChanges) {
        resendProgramChanges = false;
        SendPersistentProgramChanges(currentState, buffer);
    }
    // RefreshUnmutedTracks_ rebuilds an unmuted track at this tick.
    lastTickIndex = tickIndex;
    buffer.DoneAddingEventsToBuffer();
    // After a fill the new position sounds, so the next Seek saves currentState as previousState
    // again.
    inForceIsPrevious = false;
}

void MidiStream::SendResetsForMutedTracks_(MidiBuffer& buffer)
{
    if (!sendAllNotesOffForMuted) {
        return;
    }
    // Cleared first, so the resets go into one fill only; each muted track gets All Notes Off and
    // Reset All Controllers, carried over when the buffer is full.
    sendAllNotesOffForMuted = false;
    for (unsigned short id : mutedTracks) {
        AddRelease_(id, brix_midi::VoiceEvent(0, midi_status::kControlChange, id, midi_status::kAllNotesOff, 0),
                    buffer);
        AddRelease_(id,
                    brix_midi::VoiceEvent(0, midi_status::kControlChange, id, midi_status::kResetAllControllers, 0),
                    buffer);
    }
}

void MidiStream::RefreshUnmutedTracks_(signed char transposition, MidiBuffer& buffer)
{
    if (tracksToRefresh.empty()) {
        return;
    }
    TrackStates refreshed;
    const auto& voiceData = song.GetVoiceData();
    for (unsigned short id : tracksToRefresh) {
        const auto found = voiceData.find(id);
        if (found == voiceData.end()) {
            fennic::CoutBuffer() << "WARNING: MidiStream: song " << song.GetSongNumber() << " has no track " << id
                                 << "; its unmute sends nothing." << fennic::endl;
            continue;
        }
        // The map position is the track's index into the snapshots.
        const auto index = static_cast<std::size_t>(std::distance(voiceData.begin(), found));
        std::size_t nextEvent = 0;
        // The cursor found here is discarded: while muted, the track's own cursor kept pace in
        // EnqueueTrackEvents_.
        PersistentMIDI state = StateBefore_(index, *found->second, lastTickIndex, nextEvent);
        // Stored, so that later transitions and releases know what the refresh strikes.
        currentState[id] = state;
        refreshed.emplace(id, std::move(state));
    }
    // A track is refreshed once, on the first fill after its unmute.
    tracksToRefresh.clear();
    SendPersistenceData_(std::move(refreshed), transposition, buffer);
}

void MidiStream::EnqueueTrackEvents_(unsigned int tickIndex, signed char transposition, MidiBuffer& buffer)
{
    // Once a port is full, the remaining tracks wait for the next buffer; muted tracks still keep
    // pace, since they send nothing.
    bool stopped = false;
    std::size_t index = 0;
    for (const auto& [id, track] : song.GetVoiceData()) {
        std::size_t& next = nextEvents[index++];
        const auto& events = track->GetEvents();
        if (mutedTracks.contains(id)) {
            // A muted track's events are skipped, not recorded; a refresh rebuilds its state from
            // the snapshots on unmute.
            for (; next < events.size() && events[next].tick < tickIndex; ++next) {
            }
            continue;
        }
        if (stopped || next >= events.size()) {
            continue;
        }
        const unsigned char port = PortOf(id);
        const bool sendable = HasPort_(buffer, port);
        // A full port stops this track and every unmuted track after it, before any of their
        // events are recorded.
        if (sendable && buffer.GetBufferIsFull(port)) {
            stopped = true;
            continue;
        }
        PersistentMIDI& state = currentState[id];
        for (; next < events.size() && events[next].tick < tickIndex; ++next) {
            brix_midi::VoiceEvent event = state.AddEvent(events[next], transposition);
            if (!sendable) {
                continue;  // recorded, so the state stays true, but the buffer has no such port
            }
            if (IsProgramChange(event)) {
                // Recorded as current even when a user program holds the track; only the send is
                // skipped.
                currentPrograms[id] = event.message.data1;
                if (userPrograms.contains(id)) {
                    continue;
                }
            }
            ScaleVolumeCc(id, &event);
            if (!buffer.AddEventToBuffer(port, event)) {
                break;  // the cursor stays on this event; the next buffer sends it
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Held states

void MidiStream::SendPersistenceData_(TrackStates states, signed char transposition, MidiBuffer& buffer,
                                      HeldNotes notes)
{
    // Taken by value so callers can move a temporary in; muted tracks send nothing.
    for (const auto& [id, state] : states) {
        if (mutedTracks.contains(id)) {
            continue;
        }
        for (const auto& [note, on] : state.GetSwitches()) {
            AddHeldEvent(id, on, buffer);
        }
        for (const auto& [controller, held] : state.GetCCs()) {
            brix_midi::VoiceEvent scaled = held;
            ScaleVolumeCc(id, &scaled);
            AddHeldEvent(id, scaled, buffer);
        }
        // With no pitch bend held, a centred bend (data2 0x40, the MIDI centre) is sent, undoing
        // any bend left from before.
        AddHeldEvent(id,
                     state.GetHasPitchBend() ? state.GetPitchBend()
                                             : brix_midi::VoiceEvent(0, midi_status::kPitchBend, id, 0, 0x40),
                     buffer);
        // A user program holds the track, so the stream's program is neither sent nor recorded as
        // current.
        if (!userPrograms.contains(id) && state.HasProgramChange()) {
            currentPrograms[id] = state.GetProgramChange().message.data1;
            AddHeldEvent(id, state.GetProgramChange(), buffer);
        }
        if (notes == HeldNotes::Strike) {
            for (const auto& [note, on] : state.GetNotes()) {
                AddHeldEvent(id, state.GetTransposedEvent(on, transposition), buffer);
            }
        }
    }
}

void MidiStream::SendPersistentProgramChanges(TrackStates states, MidiBuffer& buffer)
{
    // User programs are not checked: FollowMidiProgramChanges clears them when it asks for this
    // resend.
    for (const auto& [id, state] : states) {
        if (state.HasProgramChange()) {
            AddHeldEvent(id, state.GetProgramChange(), buffer);
        }
    }
}

MidiStream::Releases MidiStream::CollectReleases_(const TrackStates& held)
{
    const PersistentMIDI::EventMap none;
    Releases releases;
    for (const auto& [id, state] : held) {
        // Inverting against an empty map yields a release for everything held.
        releases.noteOffs[id] = state.GetInverseNotes(none);
        releases.switchOffs[id] = state.GetInverseSwitches(none);
        releases.ccResets[id] = state.GetInverseCCs(none);
    }
    return releases;
}

void MidiStream::SendReleases_(const TrackStates& held, const Releases& releases, signed char transposition,
                               MidiBuffer& buffer)
{
    for (const auto& [id, offs] : releases.noteOffs) {
        // Both callers build the releases from the same states they pass, so the lookup finds the
        // track.
        const PersistentMIDI& holder = held.at(id);
        for (const auto& [note, off] : offs) {
            AddRelease_(id, holder.GetTransposedEvent(off, transposition), buffer);
        }
    }
    for (const auto& [id, offs] : releases.switchOffs) {
        for (const auto& [note, off] : offs) {
            AddRelease_(id, off, buffer);
        }
    }
    for (const auto& [id, resets] : releases.ccResets) {
        for (const auto& [controller, reset] : resets) {
            brix_midi::VoiceEvent scaled = reset;
            ScaleVolumeCc(id, &scaled);
            AddRelease_(id, scaled, buffer);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Adding to the buffer

bool MidiStream::HasPort_(MidiBuffer& buffer, unsigned char port)
{
    const unsigned char portCount = buffer.GetPortCount();
    // With 2 ports, ports 0 and 1 are sendable; port 3 is warned about once and dropped each time.
    if (port < portCount) {
        return true;
    }
    if (warnedPorts.insert(port).second) {
        fennic::CoutBuffer() << "WARNING: MidiStream: song " << song.GetSongNumber() << " uses port "
                             << static_cast<int>(port) << " but the output has " << static_cast<int>(portCount)
                             << " ports; nothing is sent to it." << fennic::endl;
    }
    return false;
}

void MidiStream::AddHeldEvent(unsigned short trackId, const brix_midi::VoiceEvent& event, MidiBuffer& buffer)
{
    const unsigned char port = PortOf(trackId);
    // A held event the buffer refuses is counted and lost, not carried.
    if (HasPort_(buffer, port) && !buffer.AddEventToBuffer(port, event)) {
        ++droppedHeldEvents;
    }
}

void MidiStream::AddRelease_(unsigned short trackId, const brix_midi::VoiceEvent& event, MidiBuffer& buffer)
{
    const unsigned char port = PortOf(trackId);
    // A release that does not fit is carried to the next fill, since a lost note off leaves the
    // note sounding.
    if (HasPort_(buffer, port) && !buffer.AddEventToBuffer(port, event)) {
        carriedReleases.emplace_back(port, event);
    }
}

void MidiStream::SendCarriedReleases_(MidiBuffer& buffer)
{
    if (carriedReleases.empty()) {
        return;
    }
    std::vector<std::pair<unsigned char, brix_midi::VoiceEvent>> stillCarried;
    std::set<unsigned char> fullPorts;
    for (const auto& [port, event] : carriedReleases) {
        // Releases for a port the buffer lacks are dropped rather than carried further.
        if (!HasPort_(buffer, port)) {
            continue;
        }
        // Once a port refuses an event, its later releases wait too, so they keep their order.
        if (fullPorts.contains(port) || !buffer.AddEventToBuffer(port, event)) {
            fullPorts.insert(port);
            stillCarried.emplace_back(port, event);
        }
    }
    carriedReleases = std::move(stillCarried);
}

void MidiStream::ReportDroppedEvents_(const char* operation)
{
    if (droppedHeldEvents == 0) {
        return;
    }
    fennic::CoutBuffer() << "WARNING: MidiStream::" << operation << ": the buffer was full; " << droppedHeldEvents
                         << " events of the held state of song " << song.GetSongNumber() << " were not sent."
                         << fennic::endl;
    // Reset, so each warning counts one operation's losses.
    droppedHeldEvents = 0;
}

// ---------------------------------------------------------------------------------------------------
// Variant hooks

void MidiStream::ScaleVolumeCc(unsigned short, brix_midi::VoiceEvent*) {}

void MidiStream::SendPersistentVolumeForScaledTracks_(MidiBuffer&) {}

void MidiStream::SetPersistentTrackRange(PersistentMIDI& state, const brix_midi::VoiceTrack& track)
{
    // The base initial state only gets the track's note range.
    state.SetRange(track.GetNoteRange());
}

// ---------------------------------------------------------------------------------------------------
// Muting and programs

void MidiStream::MuteTrack(unsigned short trackId)
{
    // From the next fill, the track's events are skipped and its held state is not sent.
    mutedTracks.insert(trackId);
}

void MidiStream::UnmuteTrack(unsigned short trackId)
{
    // Only a track that was muted is scheduled for a refresh of its held state.
    if (mutedTracks.erase(trackId) > 0) {
        tracksToRefresh.insert(trackId);
    }
}

void MidiStream::UnmuteAll()
{
    // No held state is refreshed for the tracks this unmutes.
    mutedTracks.clear();
}

void MidiStream::ResetMuteSettings()
{
    // Also drops refreshes not yet sent.
    mutedTracks.clear();
    tracksToRefresh.clear();
}

void MidiStream::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    // Tracks absent from the map keep their setting.
    for (const auto& [id, isMuted] : muted) {
        if (isMuted) {
            MuteTrack(id);
        } else {
            UnmuteTrack(id);
        }
    }
}

void MidiStream::SetMutedTracks(const std::set<unsigned short>& muted)
{
    // Replaces the set wholesale; no refresh is scheduled for tracks it unmutes.
    mutedTracks = muted;
    tracksToRefresh.clear();
}

void MidiStream::SendAllNotesOffForMutedTracks()
{
    // Consumed by the next fill.
    sendAllNotesOffForMuted = true;
}

void MidiStream::SetUserProgramChange(unsigned short trackId, unsigned char program)
{
    // Applies to later events and held-state sends; no program change is sent from here.
    userPrograms[trackId] = program;
}

void MidiStream::SetUserProgramChanges(const std::map<unsigned short, unsigned char>& programs)
{
    // Replaces all user programs; tracks not in the map follow the song again.
    userPrograms = programs;
}

void MidiStream::FollowMidiProgramChanges()
{
    // The song's held programs go out again at the next fill.
    userPrograms.clear();
    resendProgramChanges = true;
}

void MidiStream::ResetProgramChanges()
{
    // Cancels a pending resend and puts currentPrograms back to defaultPrograms.
    userPrograms.clear();
    resendProgramChanges = false;
    currentPrograms = defaultPrograms;
}
