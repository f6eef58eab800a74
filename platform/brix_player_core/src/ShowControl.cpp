/*
 * Tracks where playback stands in the loaded song (tick_) and which flow-control events lie ahead.
 * It uses road_, built from the song's change-log entry, to resolve ticks and find caesuras, jumps
 * and skip ranges. State sits under one recursive mutex_, so a method that holds the lock can call
 * other locking methods. Loading, seeking and advancing fill result_, which the engine reads with
 * GetControlEventResult; exits from skips are queued as loop events and carried out later by
 * ProcessLoopEventsAtCurrentTickIndex. Flow-control state changes are recorded under the lock and
 * sent to the user interface only afterwards by PublishFlowControlState_, so no notice goes out
 * while mutex_ is held.
 */
#include <brix_player_core/ShowControl.h>

#include <brix_player_core/BrixExt.h>
#include <brix_player_core/GuiUpdate.h>

#include <brix_core/GuiDispatcher.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

// Throws when the list is empty; callers check GetSize first.
LoopEvent& LoopEventList::GetFirstLoopEvent() {
    if (events_.empty()) {
        throw std::out_of_range("LoopEventList::GetFirstLoopEvent: the list is empty");
    }
    return events_.front();
}

const LoopEvent& LoopEventList::GetFirstLoopEvent() const {
    // Casting away const only reuses the lookup; nothing is modified.
    return const_cast<LoopEventList*>(this)->GetFirstLoopEvent();
}

void LoopEventList::RemoveFirst() {
    if (!events_.empty()) {
        events_.pop_front();
    }
}

ShowControl::ShowControl(ActiveSongNumber& activeSongNumber, brix_midi::ShowData& showData)
    : activeSongNumber_(activeSongNumber), showData_(showData) {}

ShowControl::~ShowControl() = default;

// Returns false and changes nothing when no song is loaded.
bool ShowControl::FullReset() {
    {
        std::lock_guard lock(mutex_);
        if (!song_) {
            return false;
        }
        GoToRoadStart_();
    }
    PublishFlowControlState_();
    return true;
}

// Runs with mutex_ held. Flags are reset first, then the seek lands on the song start; because it
// is a user seek to the resolved start, no caesura becomes pending there. result_ is cleared after
// use so the engine does not read it as a fresh seek.
void ShowControl::GoToRoadStart_() {
    ResetControlVariables();
    FindNextControlEventOnSeek(songStartTick_, true);
    tick_ = result_.eventTick;
    lastSeekTick_ = tick_;
    result_ = {};
    UpdateFlowControlState_();
}

unsigned int ShowControl::GetEndTickIndex() {
    std::lock_guard lock(mutex_);
    return songEndTick_;
}

unsigned int ShowControl::GetStartTickIndex() {
    std::lock_guard lock(mutex_);
    return road_.Resolve(songStartTick_);
}

// Throws out_of_range, changing nothing, when the active number is not in the show. If reading the
// bounds or the change log throws, the previous song, log, road and positions are restored before
// rethrowing, so no half-loaded song remains. Bounds load before the log because the road is built
// from them.
void ShowControl::LoadSong() {
    {
        std::lock_guard lock(mutex_);
        const std::string number = activeSongNumber_.Get();
        const auto found = showData_.GetSongs().find(number);
        if (found == showData_.GetSongs().end()) {
            throw std::out_of_range("the show has no song \"" + number + "\"");
        }
        const LoadedSongState previous = GetLoadedSongState_();
        try {
            song_ = found->second;
            LoadStartAndEndTickIndices();
            FinishLoadingSongLog_();
        } catch (...) {
            RestoreLoadedSongState_(previous);
            throw;
        }
        GoToRoadStart_();
    }
    PublishFlowControlState_();
}

ShowControl::LoadedSongState ShowControl::GetLoadedSongState_() const {
    std::lock_guard lock(mutex_);
    return {song_, songLog_, road_, songStartTick_, songEndTick_, tick_, lastSeekTick_};
}

void ShowControl::RestoreLoadedSongState_(const LoadedSongState& state) {
    std::lock_guard lock(mutex_);
    song_ = state.song;
    songLog_ = state.songLog;
    road_ = state.road;
    songStartTick_ = state.songStartTick;
    songEndTick_ = state.songEndTick;
    tick_ = state.tick;
    lastSeekTick_ = state.lastSeekTick;
}

// After a change-log update the road is rebuilt and tick_ is resolved again against it, then the
// flags are reset, so no state from the old road remains.
void ShowControl::NotifyNewChangeLog() {
    {
        std::lock_guard lock(mutex_);
        if (!song_) {
            return;
        }
        FinishLoadingSongLog_();
        tick_ = road_.Resolve(tick_);
        ResetControlVariables();
        UpdateFlowControlState_();
    }
    PublishFlowControlState_();
}

// A pending caesura becomes held, with playback placed on it; without one, only the flow state is
// refreshed.
void ShowControl::OnCaesuraStop() {
    {
        std::lock_guard lock(mutex_);
        if (pendingCaesura_) {
            tick_ = caesuraTick_;
            pendingCaesura_ = false;
            heldAtCaesura_ = true;
        }
        UpdateFlowControlState_();
    }
    PublishFlowControlState_();
}

void ShowControl::ResetGuiUpdate() {
    // Read before resetting the updater, which then drops queued ticks and treats every buffer
    // sent so far as shown.
    const unsigned int tick = GetTickIndex();
    if (gui::HasGuiUpdate()) {
        gui::GetGuiUpdate().ResetAndSeekToTickIndex(tick);
    }
}

// Returns false when the landing made a caesura pending, for example a seek onto a caesura other
// than the song start. The GUI updater gets the landed tick, not the requested one, and is called
// after the lock is released.
bool ShowControl::Seek(unsigned int tick) {
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        FindNextControlEventOnSeek(tick, true);
        tick_ = result_.eventTick;
        lastSeekTick_ = tick_;
        tick = tick_;
        jump_ = false;
        jumpFrom_.reset();
        restart_ = false;
        pending = pendingCaesura_;
        UpdateFlowControlState_();
    }
    PublishFlowControlState_();
    if (gui::HasGuiUpdate()) {
        gui::GetGuiUpdate().Seek(tick);
    }
    return !pending;
}

void ShowControl::ResetControlVariables() {
    std::lock_guard lock(mutex_);
    // Lands the road again at tick_ as a user seek would, then drops queued exits, the last result
    // and every jump and caesura flag.
    road_.Land(tick_, true);
    road_.ForgetReachedCaesura();
    loopEvents_.Clear();
    result_ = {};
    jump_ = false;
    jumpByVampRepeatOrCut_ = false;
    jumpFrom_.reset();
    pendingCaesura_ = false;
    heldAtCaesura_ = false;
    fermataCanceledCaesura_ = false;
    restart_ = false;
}

int ShowControl::GetCaesuraCountdown() {
    std::lock_guard lock(mutex_);
    const auto ticks = road_.GetCaesuraTicksFrom(tick_);
    // -1 when no caesura lies ahead; otherwise the distance in ticks, so tick_ 1000 with the first
    // caesura at 1960 gives 960.
    return ticks.empty() ? -1 : static_cast<int>(ticks.front() - tick_);
}

void ShowControl::FinishLoadingSongLog_() {
    std::lock_guard lock(mutex_);
    if (!song_) {
        return;
    }
    const auto changeLog = ActiveChangeLogShared::Get();
    const auto& logs = changeLog->GetSongLogs();
    const auto found = std::find_if(logs.begin(), logs.end(), [&](const CL::SongLog& log) {
        return log.GetSongNumber() == song_->GetSongNumber();
    });
    // A song missing from the change log gets a fresh empty log with its number and name. The road
    // is built from the log and the current bounds, so the bounds must be loaded first.
    songLog_ = found != logs.end() ? *found : CL::SongLog(song_->GetSongNumber(), song_->GetSongName());
    road_.Load(songLog_, songStartTick_, songEndTick_);
}

void ShowControl::LoadStartAndEndTickIndices() {
    std::lock_guard lock(mutex_);
    if (!song_) {
        return;
    }
    songStartTick_ = song_->GetSongStartTickIndex();
    // The end never falls before the start: start 480 with a timeline ending at 0 gives end 480.
    songEndTick_ = std::max(songStartTick_, song_->GetTimeline().GetLastTickIndex());
}

void ShowControl::SetJump(unsigned int tick, const fennic::LockInterface& lock, bool userSeek) {
    (void)lock;  // held by the caller; the base makes no call out that must run without it
    std::lock_guard guard(mutex_);
    // preJumpTick_ takes the jump origin recorded by a scan or a fermata exit, otherwise tick_;
    // the origin is used up here. A user seek also becomes the last seek and clears the vamp,
    // repeat or cut flag.
    preJumpTick_ = jumpFrom_.value_or(tick_);
    jumpFrom_.reset();
    tick_ = tick;
    jump_ = true;
    lastJumpTarget_ = tick;
    if (userSeek) {
        lastSeekTick_ = tick;
        jumpByVampRepeatOrCut_ = false;
    }
    UpdateFlowControlState_();
}

unsigned int ShowControl::GetTickIndex() const {
    std::lock_guard lock(mutex_);
    return tick_;
}

unsigned int ShowControl::GetMinStartTickIndex() const {
    std::lock_guard lock(mutex_);
    return songStartTick_;
}

unsigned int ShowControl::GetListenerTickIndex() const {
    // Returns the GUI updater's position when one is installed, which is what the user sees,
    // otherwise tick_.
    return gui::HasGuiUpdate() ? gui::GetGuiUpdate().GetTickIndex() : GetTickIndex();
}

unsigned int ShowControl::GetSeekLeft() const {
    const unsigned int listener = GetListenerTickIndex();
    std::lock_guard lock(mutex_);
    // Returns the last marker before the listener in list order, or the resolved song start if
    // there is none. Example: markers 960, 1920 and 2880 with the listener at 2000 give 1920.
    unsigned int left = road_.Resolve(songStartTick_);
    for (const CL::Marker& marker : songLog_.GetMarkers().GetMarkers()) {
        if (marker.abs_time() < listener) {
            left = marker.abs_time();
        }
    }
    return left;
}

unsigned int ShowControl::GetSeekRight() const {
    const unsigned int listener = GetListenerTickIndex();
    std::lock_guard lock(mutex_);
    // Returns the first marker after the listener in list order; with none, it throws
    // NoNextMarker.
    for (const CL::Marker& marker : songLog_.GetMarkers().GetMarkers()) {
        if (marker.abs_time() > listener) {
            return marker.abs_time();
        }
    }
    throw brix_ext::NoNextMarker();
}

std::optional<unsigned int> ShowControl::GetNextMeasureTickIndex(unsigned int tick) const {
    std::lock_guard lock(mutex_);
    if (!song_) {
        return std::nullopt;
    }
    for (const TL::BarsBeats& beat : song_->GetTimeline().GetBarsBeats()) {
        // Finds the first downbeat strictly after tick, so a tick that sits on a downbeat moves to
        // the next one.
        if (beat.beat == 1 && beat.tick > tick) {
            return beat.tick;
        }
    }
    return std::nullopt;
}

std::optional<unsigned int> ShowControl::GetPreviousMeasureTickIndex(unsigned int tick) const {
    std::lock_guard lock(mutex_);
    std::optional<unsigned int> previous;
    if (!song_) {
        return previous;
    }
    for (const TL::BarsBeats& beat : song_->GetTimeline().GetBarsBeats()) {
        // Keeps the last downbeat strictly before tick, so from a downbeat it goes back a whole
        // measure.
        if (beat.beat == 1 && beat.tick < tick) {
            previous = beat.tick;
        }
    }
    return previous;
}

double ShowControl::ConvertTickIndexToSeconds(unsigned int tick) const {
    std::lock_guard lock(mutex_);
    if (!song_) {
        return 0.0;
    }
    const auto& tempos = song_->GetTimeline().GetTempos();
    // The default-constructed tempo applies before the first tempo change.
    const TL::Tempo defaultTempo;
    double seconds = 0.0;
    unsigned int from = 0;
    const TL::Tempo* inForce = &defaultTempo;
    // Sums each span at the tempo in force during it. Example: with changes at 0 and 960 and tick
    // 1440, span 0..0 uses the default, 0..960 the first change and 960..1440 the second. A change
    // exactly at tick starts there and adds nothing.
    for (const TL::Tempo& tempo : tempos) {
        if (tempo.tick >= tick) {
            break;
        }
        seconds += (tempo.tick - from) * inForce->tick_time(song_->GetResolution());
        from = tempo.tick;
        inForce = &tempo;
    }
    return seconds + (tick - from) * inForce->tick_time(song_->GetResolution());
}

double ShowControl::VolumeAtTick(unsigned int tick) { return VolumeAtTick(tick, GetListenerTickIndex()); }

double ShowControl::VolumeAtTick(unsigned int tick, unsigned int listenerTick) {
    // Seconds from the listener to tick, held to 0..kVolumeLookAheadSeconds; ticks behind the
    // listener count as 0.
    const double ahead = std::clamp(ConvertTickIndexToSeconds(tick) - ConvertTickIndexToSeconds(listenerTick), 0.0,
                                    kVolumeLookAheadSeconds);
    std::function<double(double)> source;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and called outside it, so the source may call back into this
        // object.
        source = volumeSource_;
    }
    if (!source) {
        return 1.0;
    }
    const double gain = source(ahead);
    // No source means full gain, NaN means silence, and other values are held to 0..1.
    return std::isnan(gain) ? 0.0 : std::clamp(gain, 0.0, 1.0);
}

void ShowControl::SetVolumeSource(std::function<double(double secondsAhead)> source) {
    std::lock_guard lock(mutex_);
    volumeSource_ = std::move(source);
}

std::pair<double, double> ShowControl::GetTimeCodeSecondsPair(unsigned int tick) const {
    // Seconds at tick and one MIDI clock later; at resolution 480 a clock is 20 ticks.
    return {ConvertTickIndexToSeconds(tick), ConvertTickIndexToSeconds(tick + GetTicksPerClockOfSong())};
}

void ShowControl::ResetCaesuraState(unsigned int tick) {
    {
        // Clears both caesura flags and the reached caesura in the road, and sets the caesura tick
        // to tick.
        std::lock_guard lock(mutex_);
        pendingCaesura_ = false;
        heldAtCaesura_ = false;
        caesuraTick_ = tick;
        fermataCanceledCaesura_ = false;
        road_.ForgetReachedCaesura();
        UpdateFlowControlState_();
    }
    PublishFlowControlState_();
}

bool ShowControl::HasPendingCaesura() const {
    std::lock_guard lock(mutex_);
    return pendingCaesura_;
}

std::uint64_t ShowControl::GetPendingCaesuraNumber() const {
    std::lock_guard lock(mutex_);
    // 0 when nothing is pending; otherwise the count of caesuras made pending so far, so each new
    // pending caesura has a larger number than the one before.
    return pendingCaesura_ ? caesurasMadePending_ : 0;
}

// Runs with mutex_ held.
void ShowControl::MakeCaesuraPending_(unsigned int tick) {
    pendingCaesura_ = true;
    caesuraTick_ = tick;
    ++caesurasMadePending_;
}

bool ShowControl::HasCaesuraAtTickIndex(unsigned int tick) const {
    std::lock_guard lock(mutex_);
    return road_.HasCaesuraAt(tick);
}

unsigned int ShowControl::GetCaesuraTickIndex() const {
    std::lock_guard lock(mutex_);
    return caesuraTick_;
}

void ShowControl::ReleaseHeldCaesura() {
    {
        std::lock_guard lock(mutex_);
        heldAtCaesura_ = false;
        UpdateFlowControlState_();
    }
    PublishFlowControlState_();
}

bool ShowControl::IsHeldAtCaesura() const {
    std::lock_guard lock(mutex_);
    return heldAtCaesura_;
}

void ShowControl::ClearPendingCaesura() {
    {
        std::lock_guard lock(mutex_);
        pendingCaesura_ = false;
        heldAtCaesura_ = false;
        UpdateFlowControlState_();
    }
    PublishFlowControlState_();
}

std::vector<CountdownCaesura> ShowControl::GetCaesuraStack() const {
    std::lock_guard lock(mutex_);
    std::vector<CountdownCaesura> stack;
    for (const std::uint32_t tick : road_.GetCaesuraTicksFrom(tick_)) {
        stack.emplace_back(tick);
    }
    return stack;
}

bool ShowControl::GetJump() const {
    std::lock_guard lock(mutex_);
    return jump_;
}

void ShowControl::ClearJump() {
    std::lock_guard lock(mutex_);
    jump_ = false;
}

bool ShowControl::GetJumpForVampRepeatOrCut() const {
    std::lock_guard lock(mutex_);
    return jump_ && jumpByVampRepeatOrCut_;
}

bool ShowControl::GetFermataCanceledCaesura() {
    std::lock_guard lock(mutex_);
    // Read and clear: true only on the first call after a fermata exit cancelled a pending
    // caesura.
    return std::exchange(fermataCanceledCaesura_, false);
}

unsigned int ShowControl::GetLastJumpTargetTickIndex() const {
    std::lock_guard lock(mutex_);
    return lastJumpTarget_;
}

unsigned int ShowControl::GetPreJumpTickIndex() const {
    std::lock_guard lock(mutex_);
    return preJumpTick_;
}

unsigned int ShowControl::GetLastSeekTickIndex() const {
    std::lock_guard lock(mutex_);
    return lastSeekTick_;
}

bool ShowControl::CurrentSongIsAttacca() const {
    std::lock_guard lock(mutex_);
    if (!song_) {
        return false;
    }
    const auto state = attaccaStates_.find(song_->GetSongNumber());
    // An override from SetAttaccaState wins, where 1 means attacca and any other stored value
    // means not; without one, the song's own setting applies.
    return state != attaccaStates_.end() ? state->second == 1 : song_->GetAttacca();
}

void ShowControl::SetAttaccaState(const std::string& songNumber, unsigned char state) {
    std::lock_guard lock(mutex_);
    attaccaStates_[songNumber] = state;
}

std::optional<unsigned int> ShowControl::FlowControlExit(unsigned int tick) {
    // Queues a fermata event at tick when tick lies in a skip; DoExpireFermata jumps once playback
    // reaches it. A user seek clears the queue, so a stopped player that seeks to the returned end
    // leaves nothing behind.
    std::lock_guard lock(mutex_);
    const auto skipEnd = road_.ExitFlowControlRange(tick);
    if (skipEnd) {
        loopEvents_.Add({tick, static_cast<char>(codes::fermata)});
    }
    return skipEnd;
}

FlowControlState ShowControl::GetFlowControlState() const {
    std::lock_guard lock(mutex_);
    return flowState_;
}

void ShowControl::SetOscTrigger(std::function<void(unsigned int, unsigned int, unsigned int)> trigger) {
    std::lock_guard lock(mutex_);
    oscTrigger_ = std::move(trigger);
}

bool ShowControl::GetOscTriggerFlag() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(oscTrigger_);
}

void ShowControl::TriggerOsc_(unsigned int fromTick, unsigned int toTick, unsigned int delayMilliseconds) {
    // The trigger is copied under the lock and called outside it.
    std::function<void(unsigned int, unsigned int, unsigned int)> trigger;
    {
        std::lock_guard lock(mutex_);
        trigger = oscTrigger_;
    }
    if (trigger) {
        trigger(fromTick, toTick, delayMilliseconds);
    }
}

void ShowControl::DoExpireFermata() {
    {
        std::unique_lock lock(mutex_);
        // Cleared first, so restart_ is true only after this call has made a jump.
        restart_ = false;
        if (loopEvents_.GetSize() == 0) {
            return;
        }
        const LoopEvent event = loopEvents_.GetFirstLoopEvent();
        loopEvents_.RemoveFirst();
        // Only a fermata event with tick_ still inside a skip causes a jump; any other event is
        // dropped.
        const auto skipEnd =
            event.kind == static_cast<char>(codes::fermata) ? road_.GetSkipEndAt(tick_) : std::nullopt;
        if (!skipEnd) {
            return;  // playback left the skip before the exit fell due
        }
        // The jump cancels a pending caesura and flags it for GetFermataCanceledCaesura.
        if (pendingCaesura_) {
            pendingCaesura_ = false;
            fermataCanceledCaesura_ = true;
        }
        heldAtCaesura_ = false;
        // Records where the jump leaves from, which SetJump keeps as preJumpTick_. Because the
        // landing is not a user seek, other queued events stay.
        jumpFrom_ = tick_;
        FindNextControlEventOnSeek(*skipEnd, false);
        jumpByVampRepeatOrCut_ = false;
        // Wraps the held lock to fit SetJump's signature; the recursive mutex lets SetJump lock
        // again.
        const fennic::LockReference<std::unique_lock<std::recursive_mutex>> held(lock);
        SetJump(result_.eventTick, held, false);
        restart_ = true;
    }
    PublishFlowControlState_();
}

void ShowControl::ProcessLoopEventsAtCurrentTickIndex() {
    // Each pass removes one due event, so the loop ends. The lock is dropped between passes
    // because DoExpireFermata publishes outside it.
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (loopEvents_.GetSize() == 0 || loopEvents_.GetFirstLoopEvent().tick > tick_) {
                return;
            }
        }
        DoExpireFermata();
    }
}

bool ShowControl::GetRestartFlag() const {
    std::lock_guard lock(mutex_);
    return restart_;
}

LoopEventList ShowControl::GetLoopEvents() const {
    std::lock_guard lock(mutex_);
    return loopEvents_;
}

void ShowControl::MoveFirstLoopEvent(unsigned int tick) {
    std::lock_guard lock(mutex_);
    if (loopEvents_.GetSize() != 0) {
        loopEvents_.GetFirstLoopEvent().tick = tick;
    }
}

void ShowControl::FindNextControlEventOnAdvance(unsigned int fromTick, unsigned int toTick) {
    {
        std::lock_guard lock(mutex_);
        result_ = {};
        // A loop event already due at fromTick is handled first: rescan tells the engine to call
        // again after handling it.
        if (loopEvents_.GetSize() != 0 && loopEvents_.GetFirstLoopEvent().tick <= fromTick) {
            result_.rescan = true;
            return;
        }
        const SongRoad::Step step = road_.Scan(fromTick, toTick);
        result_.eventTick = step.tick;
        switch (step.kind) {
        // A caesura becomes pending and playback stops there, so tick_ moves to it.
        case SongRoad::StepKind::Caesura:
            result_.caesuraReached = true;
            MakeCaesuraPending_(step.tick);
            tick_ = step.tick;
            UpdateFlowControlState_();
            break;
        case SongRoad::StepKind::Jump:
            result_.jumpReached = true;
            // eventTick is the jump target, and the origin goes to jumpFrom_ for SetJump.
            result_.eventTick = step.target;
            result_.jumpFromTickIndex = step.tick;
            jumpFrom_ = step.tick;
            jumpByVampRepeatOrCut_ = true;
            break;
        case SongRoad::StepKind::Change:
            result_.eventInside = true;
            break;
        case SongRoad::StepKind::None:
            break;
        }
    }
    PublishFlowControlState_();
}

void ShowControl::FindNextControlEventOnSeek(unsigned int tick, bool userSeek) {
    std::lock_guard lock(mutex_);
    result_ = {};
    // The requested tick is resolved through the road before landing.
    const unsigned int landing = road_.Resolve(tick);
    if (userSeek) {
        loopEvents_.Clear();
    }
    const bool caesura = road_.Land(landing, userSeek);
    // A caesura counts unless a user seek landed on the song start: a user seek to the resolved
    // start never holds there, but a landing by the engine there still does.
    result_.caesuraReached = caesura && !(userSeek && landing == road_.Resolve(songStartTick_));
    result_.eventTick = landing;
    if (userSeek) {
        pendingCaesura_ = false;
        heldAtCaesura_ = false;
    }
    if (result_.caesuraReached) {
        MakeCaesuraPending_(landing);
    }
}

ControlEventResult ShowControl::GetControlEventResult() const {
    std::lock_guard lock(mutex_);
    return result_;
}

void ShowControl::SetCurrentTickIndex(unsigned int tick) {
    {
        std::lock_guard lock(mutex_);
        tick_ = tick;
        UpdateFlowControlState_();
    }
    PublishFlowControlState_();
}

void ShowControl::SetCaesuraTickIndex(unsigned int tick) {
    std::lock_guard lock(mutex_);
    caesuraTick_ = tick;
}

std::shared_ptr<const brix_midi::SongData> ShowControl::GetSongData() const {
    std::lock_guard lock(mutex_);
    return song_;
}

unsigned int ShowControl::GetTicksPerClockOfSong() const {
    std::lock_guard lock(mutex_);
    // Resolution divided by 24, at least 1: 480 gives 20 and 12 gives 1.
    return song_ ? std::max(1u, song_->GetResolution() / 24u) : 1u;
}

void ShowControl::UpdateFlowControlState_() {
    // A pending or held caesura overrides the road's state with the label Caesura and value 0.
    FlowControlState state = pendingCaesura_ || heldAtCaesura_ ? FlowControlState{"Caesura", 0}
                                                               : road_.GetFlowControlState(tick_);
    // Only changes are queued for PublishFlowControlState_, so each change is sent once and an
    // unchanged state sends nothing.
    if (state != flowState_) {
        flowState_ = state;
        flowStateToSend_ = std::move(state);
    }
}

void ShowControl::PublishFlowControlState_() {
    std::optional<FlowControlState> state;
    {
        std::lock_guard lock(mutex_);
        // The swap takes and clears the queued state, so two publishers never send the same
        // change.
        state.swap(flowStateToSend_);
    }
    if (state) {
        notify::guiDispatcher.SendStatusFlowControl(state->label, state->value);
    }
}
