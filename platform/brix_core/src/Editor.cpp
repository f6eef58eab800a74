/*
 * Edits the change log of one selected song of a show, checks each edit against the rules of its
 * kind, and keeps a separate undo and redo history for each song. A song is chosen with
 * SelectSongLogForEditing; every add, delete or value edit then copies the stored event, checks it
 * with CheckRules, changes the song log and passes Record a copy of the log as it was before. Undo
 * and Redo put those copies back. EditAsOneStep groups several edits into one step and puts
 * everything back when they fail or are dropped. idSongs_ ties each event id ever held to its song
 * so that no id is handed out twice, and editedCodes_ holds the kinds that the last edit touched.
 */
#include <brix_core/Editor.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace CL {

namespace {

// The kind's name in the user's words; "" for a code that is no change-log kind.
std::string KindName(int code) {
    // An empty name is how CheckKind and GetSuggestedEventIdAtTick tell that a code is no
    // change-log kind; Article reads the first letter, so it must only get a name from this
    // switch.
    switch (code) {
    case codes::vamp: return "Vamp";
    case codes::repeat: return "Repeat";
    case codes::cut: return "Cut";
    case codes::transpose: return "Transposition";
    case codes::marker: return "Marker";
    case codes::tempoScale: return "Tempo Scale";
    case codes::click: return "Click";
    case codes::fermata: return "Skip";
    case codes::caesura: return "Caesura";
    case codes::osc: return "OSC Cue";
    default: return "";
    }
}

// Regions whose kind gives each tick a value: two of one kind must not overlap.
bool IsValueRegion(unsigned char code) {
    // Other kinds may overlap their own kind freely; vamps and repeats get the weaker no-crossing
    // rule in CheckOverlaps instead.
    return code == codes::click || code == codes::tempoScale || code == codes::transpose;
}

// Vamps and repeats may nest inside each other or stand apart, but they must not cross.
bool IsLoop(unsigned char code) { return code == codes::vamp || code == codes::repeat; }

// "A Cut", "An OSC Cue".
std::string Article(const std::string& kind) {
    // Looks only at the first letter, so "Transposition" gives "A Transposition" and "OSC Cue"
    // gives "An OSC Cue".
    return (std::string("AEIOU").find(kind.front()) == std::string::npos ? "A " : "An ") + kind;
}

// These tests tell EditValue which value a kind carries, so that an edit of a value the kind lacks
// is refused.
bool HasText(unsigned char code) { return code == codes::marker; }
bool HasIntValue(unsigned char code) {
    // A caesura and every region except the tempo scale carry an int; the tempo scale carries a
    // float instead.
    return code == codes::caesura || (codes::IsRegionCode(code) && code != codes::tempoScale);
}
bool HasFloatValue(unsigned char code) { return code == codes::tempoScale; }
// No kind has a sound effect, so EditEventSFXPropertyValues always throws.
bool HasSoundEffect(unsigned char /*code*/) { return false; }
bool HasOscCue(unsigned char code) { return code == codes::osc; }

// The ranges are half-open, so touching regions do not overlap: for [0,10) and [10,20), the test
// 10 < 10 fails.
bool Overlap(const cmn::BrixEvent& a, const cmn::BrixEvent& b) {
    return a.start() < b.end() && b.start() < a.end();
}

// One of the two starts strictly inside the other and ends strictly after it.
bool Cross(const cmn::BrixEvent& a, const cmn::BrixEvent& b) {
    const auto startsInsideEndsAfter = [](const cmn::BrixEvent& x, const cmn::BrixEvent& y) {
        return y.start() < x.start() && x.start() < y.end() && y.end() < x.end();
    };
    return startsInsideEndsAfter(a, b) || startsInsideEndsAfter(b, a);
}

// The least int value of the kinds whose count or length must be positive.
struct IntMinimum {
    unsigned char code;
    int least;
    const char* message;
};
constexpr IntMinimum kIntMinimums[] = {
    {codes::vamp, 0, "A vamp count cannot be negative (0 vamps until released)."},
    {codes::repeat, 1, "A repeat plays its section at least once."},
    {codes::click, 1, "A click must sound at least every notated 32nd note."},
};

// The range test is negated, so a NaN scale also throws, because it fails both comparisons; only
// tempo scales have their float checked.
void CheckValue(const cmn::BrixEvent& event) {
    const double scale = event.float_value();
    if (event.code() == codes::tempoScale && !(scale >= 0.5 && scale <= 2.0)) {
        throw EditorError("A tempo scale must lie between 50% and 200%.");
    }
    for (const IntMinimum& rule : kIntMinimums) {
        if (rule.code == event.code() && event.int_value() < rule.least) {
            throw EditorError(rule.message);
        }
    }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The last bar or beat at or before tick; null when there is none.
const TL::BarsBeats* LastBeatAtOrBefore(const std::vector<TL::BarsBeats>& beats, std::uint32_t tick) {
    // upper_bound finds the first beat after tick, and the beat before it is the answer; the beats
    // must be sorted by tick. With beats at 0, 480 and 960, tick 700 gives 480, and so does tick
    // 480.
    const auto after = std::upper_bound(beats.begin(), beats.end(), tick,
                                        [](std::uint32_t t, const TL::BarsBeats& b) { return t < b.tick; });
    return after == beats.begin() ? nullptr : &*std::prev(after);
}

}  // namespace

// Collects the code of each before and after event; the set removes duplicates and returns the
// codes in ascending order, and an item with neither event adds nothing.
std::vector<int> GetAffectedCodes(const std::list<HistoryItem>& history) {
    std::set<int> codes;
    for (const HistoryItem& item : history) {
        for (const std::optional<cmn::BrixEvent>& event : {item.before, item.after}) {
            if (event) {
                codes.insert(event->code());
            }
        }
    }
    return std::vector<int>(codes.begin(), codes.end());
}

// Song logs for songs the show lacks are kept as they are; a show song without a log gets an empty
// one under its name. Loading idSongs_ from the existing events makes AddEvent and the suggested
// ids avoid them.
Editor::Editor(brix_midi::ShowData show, ChangeLog changeLog)
    : show_(std::move(show)), changeLog_(std::move(changeLog)) {
    for (const auto& [number, song] : show_.GetSongs()) {
        if (!changeLog_.HasSongLog(number)) {
            changeLog_.AddSongLog(SongLog(number, song->GetSongName()));
        }
    }
    for (const SongLog& log : changeLog_.GetSongLogs()) {
        for (const cmn::BrixEvent& event : log.GetAllEvents()) {
            idSongs_.emplace(event.EventId(), log.GetSongNumber());
        }
    }
}

// Only songs of the show are found here, so a log for a song the show lacks can never be selected
// or measured.
const brix_midi::SongData& Editor::SongOf(const std::string& songNumber) const {
    const auto found = show_.GetSongs().find(songNumber);
    if (found == show_.GetSongs().end()) {
        throw EditorError("The show has no song " + Quoted(songNumber) + ".");
    }
    return *found->second;
}

void Editor::SelectSongLogForEditing(const std::string& songNumber) {
    // The lookup throws before the assignment, so an unknown song leaves the earlier selection in
    // place.
    SongOf(songNumber);  // every song of the show has a log (the constructor sees to it)
    selectedSong_ = songNumber;
}

SongLog& Editor::SelectedLog() {
    if (selectedSong_.empty()) {
        throw EditorError("No song is selected for editing.");
    }
    return changeLog_.GetSongLog(selectedSong_);
}

// The event is found by id alone; the caller's other fields are ignored, and the stored copy is
// what every edit starts from.
const cmn::BrixEvent& Editor::Stored(const cmn::BrixEvent& event) {
    const cmn::BrixEvent* stored = SelectedLog().FindEvent(event.EventId());
    if (stored == nullptr) {
        throw EditorError("Song " + selectedSong_ + " has no event with id " +
                          Quoted(event.EventId()) + "; it may have been deleted.");
    }
    return *stored;
}

// Searches every song, but only the events present now; idSongs_ also covers deleted ones.
bool Editor::IdInShow(const std::string& eventId) const {
    return std::any_of(changeLog_.GetSongLogs().begin(), changeLog_.GetSongLogs().end(),
                       [&](const SongLog& log) { return log.FindEvent(eventId) != nullptr; });
}

void Editor::CheckKind(const cmn::BrixEvent& event) {
    if (KindName(event.code()).empty()) {
        throw EditorError("Events of code " + std::to_string(event.code()) +
                          " cannot be kept in the change log.");
    }
}

// Checks run in this order: kind, region flag, position within the song, value, then clashes with
// other events. With a last tick of 1000, a region [900,1000] passes and [900,1001] is refused; a
// region must also be at least one tick long.
void Editor::CheckRules(const cmn::BrixEvent& event) const {
    CheckKind(event);
    const std::string kind = KindName(event.code());
    if (event.IsPairedEvent() != codes::IsRegionCode(event.code())) {
        throw EditorError("The " + kind + " is damaged: its region flag does not fit its kind.");
    }
    const std::uint32_t songEnd = SongOf(selectedSong_).GetTimeline().GetLastTickIndex();
    if (event.IsPairedEvent()) {
        if (event.end() <= event.start()) {
            throw EditorError("The end of a " + kind + " must come after its start.");
        }
        if (event.end() > songEnd) {
            throw EditorError("The " + kind + " reaches past the end of song " + selectedSong_ + ".");
        }
    } else {
        if (event.end() != event.start()) {
            throw EditorError(Article(kind) + " has one position: its end must equal its start.");
        }
        if (event.start() > songEnd) {
            throw EditorError("The " + kind + " lies past the end of song " + selectedSong_ + ".");
        }
    }
    CheckValue(event);
    CheckOverlaps(event);
}

// The event's own id is skipped, so a Replace is not compared with the version of itself still in
// the log.
void Editor::CheckOverlaps(const cmn::BrixEvent& event) const {
    const std::string kind = KindName(event.code());
    for (const cmn::BrixEvent& other : changeLog_.GetSongLog(selectedSong_).GetAllEvents()) {
        if (other.EventId() == event.EventId()) {
            continue;
        }
        const std::string otherId = " (id " + Quoted(other.EventId()) + ")";
        if (IsValueRegion(event.code()) && other.code() == event.code() && Overlap(event, other)) {
            throw EditorError(Article(kind) + " must not overlap another " + kind + otherId + ".");
        }
        if (IsLoop(event.code()) && IsLoop(other.code()) && Cross(event, other)) {
            throw EditorError(Article(kind) + " must not partly overlap the " + KindName(other.code()) +
                              otherId + ": place it inside, around or apart from it.");
        }
        if (event.code() == codes::caesura && other.code() == codes::caesura &&
            other.start() == event.start()) {
            throw EditorError("There is already a Caesura at this position" + otherId + ".");
        }
    }
}

// histories_ keeps one history per song, keyed by the selected song. Outside an open change, each
// edit becomes a new step holding the log as it was before, and the redo steps are cleared.
void Editor::Record(HistoryItem item, SongLog before) {
    History& history = histories_[selectedSong_];
    if (openChange_ && openChange_->recorded) {
        // A later edit of an open change joins its step, which keeps the log as it was before the
        // change.
        history.undo.back().items.push_back(std::move(item));
        editedCodes_ = GetAffectedCodes(history.undo.back().items);
        return;
    }
    // The first edit of an open change keeps the redo steps it is about to clear, so that putBack
    // can return them.
    if (openChange_) {
        openChange_->recorded = true;
        openChange_->redo = std::move(history.redo);
    }
    history.redo.clear();
    history.undo.push_back(Step{{std::move(item)}, std::move(before)});
    // Past kMaxUndoSteps the oldest step is dropped; within an open change it is kept in forgotten
    // so that putBack can restore it.
    if (history.undo.size() > kMaxUndoSteps) {
        if (openChange_) {
            openChange_->forgotten = std::move(history.undo.front());
        }
        history.undo.pop_front();
    }
    editedCodes_ = GetAffectedCodes(history.undo.back().items);
}

// A nested call runs its edits inside the outer change, and only the outermost call decides what
// is kept. edits returns false to drop everything it did.
bool Editor::EditAsOneStep(const std::function<bool()>& edits) {
    if (openChange_) {
        return edits();
    }
    openChange_.emplace();
    const auto putBack = [this] {
        // The change is moved out and reset first, so that no edit made later is taken as part of
        // it.
        OpenChange change = std::move(*openChange_);
        openChange_.reset();
        editedCodes_.clear();
        if (!change.recorded) {
            return;  // nothing changed the log
        }
        History& history = histories_[selectedSong_];
        // The snapshot in the change's single step is the log as it was before the first edit, so
        // restoring it undoes every edit of the change at once.
        changeLog_.GetSongLog(selectedSong_) = std::move(history.undo.back().songLog);
        history.undo.pop_back();
        if (change.forgotten) {
            history.undo.push_front(std::move(*change.forgotten));
        }
        history.redo = std::move(change.redo);
    };
    bool kept = false;
    // Any exception from the edits puts the log and history back as they were, then passes the
    // exception on.
    try {
        kept = edits();
    } catch (...) {
        putBack();
        throw;
    }
    if (!kept) {
        putBack();
        return false;
    }
    const bool recorded = openChange_->recorded;
    // Compares the whole song log with the snapshot; for example, an add followed by a delete of
    // the same event leaves no step behind.
    if (recorded &&
        histories_[selectedSong_].undo.back().songLog == changeLog_.GetSongLog(selectedSong_)) {
        putBack();  // its edits undid each other: no step, as for an edit that changes nothing
        return true;
    }
    openChange_.reset();
    // The codes of the whole change, also when its last edit changed nothing.
    editedCodes_ = recorded ? GetAffectedCodes(histories_[selectedSong_].undo.back().items) : std::vector<int>();
    return true;
}

// A refused add records nothing, because all checks run before the copy of the log is taken.
cmn::BrixEvent Editor::AddEvent(const cmn::BrixEvent& event) {
    editedCodes_.clear();
    SongLog& log = SelectedLog();
    CheckKind(event);
    cmn::BrixEvent added = event;
    // An empty id is filled with the first free suggestion for the event's kind.
    if (added.EventId().empty()) {
        added.SetEventId(GetSuggestedEventIdAtTick(added.start(), added.code()));
    }
    if (IdInShow(added.EventId())) {
        throw EditorError("An event with id " + Quoted(added.EventId()) + " already exists.");
    }
    // An id once used in this song may be used again after its event is gone; an id used in
    // another song may not, because an undo there could bring back its event.
    const auto owner = idSongs_.find(added.EventId());
    if (owner != idSongs_.end() && owner->second != selectedSong_) {
        throw EditorError("The id " + Quoted(added.EventId()) + " was given to an event of song " +
                          owner->second + ", which Undo or Redo can bring back there; give this event "
                          "another id.");
    }
    CheckRules(added);
    SongLog before = log;
    log.AddEvent(added);
    idSongs_.emplace(added.EventId(), selectedSong_);
    Record(HistoryItem{selectedSong_, std::nullopt, added}, std::move(before));
    return added;
}

// idSongs_ keeps the deleted id, so it is never suggested again and cannot move to another song.
cmn::BrixEvent Editor::DeleteEvent(const cmn::BrixEvent& event) {
    editedCodes_.clear();
    const cmn::BrixEvent deleted = Stored(event);
    SongLog& log = SelectedLog();
    SongLog before = log;
    log.RemoveEvent(deleted.EventId());
    Record(HistoryItem{selectedSong_, deleted, std::nullopt}, std::move(before));
    return deleted;
}

// An unchanged event returns without a step and without clearing editedCodes_, so each caller
// clears it first. The id cannot change, because Stored looked the event up by the changed event's
// id.
cmn::BrixEvent Editor::Replace(const cmn::BrixEvent& changed) {
    SongLog& log = SelectedLog();
    const cmn::BrixEvent before = Stored(changed);
    if (changed == before) {
        return before;
    }
    CheckRules(changed);
    SongLog previous = log;
    log.RemoveEvent(changed.EventId());
    log.AddEvent(changed);
    Record(HistoryItem{selectedSong_, before, changed}, std::move(previous));
    return changed;
}

// For a single-position event the end argument is ignored and both ends take start. For a region,
// equal flags move both ends, and otherwise only the flagged end moves; for example, adjustLeft
// true and adjustRight false set only the start.
cmn::BrixEvent Editor::EditEventStartEndValues(const cmn::BrixEvent& event, std::uint32_t start,
                                               std::uint32_t end, bool adjustLeft, bool adjustRight) {
    editedCodes_.clear();
    cmn::BrixEvent changed = Stored(event);
    if (!changed.IsPairedEvent()) {
        changed.SetStart(start);
        changed.SetEnd(start);
    } else {
        const bool both = adjustLeft == adjustRight;
        if (both || adjustLeft) {
            changed.SetStart(start);
        }
        if (both || adjustRight) {
            changed.SetEnd(end);
        }
    }
    return Replace(changed);
}

// apply changes a copy of the stored event, and Replace checks the rules before the log changes.
cmn::BrixEvent Editor::EditValue(const cmn::BrixEvent& event, bool (*kindHasValue)(unsigned char),
                                 const std::string& valueName,
                                 const std::function<void(cmn::BrixEvent&)>& apply) {
    editedCodes_.clear();
    cmn::BrixEvent changed = Stored(event);
    if (!kindHasValue(changed.code())) {
        throw EditorError(Article(KindName(changed.code())) + " has no " + valueName + " to change.");
    }
    apply(changed);
    return Replace(changed);
}

cmn::BrixEvent Editor::EditEventStringValue(const cmn::BrixEvent& event, const std::string& value) {
    return EditValue(event, HasText, "text", [&](cmn::BrixEvent& e) { e.SetStringValue(value); });
}

cmn::BrixEvent Editor::EditEventIntValue(const cmn::BrixEvent& event, int value) {
    return EditValue(event, HasIntValue, "number", [&](cmn::BrixEvent& e) { e.SetIntValue(value); });
}

cmn::BrixEvent Editor::EditEventFloatValue(const cmn::BrixEvent& event, double value) {
    return EditValue(event, HasFloatValue, "tempo scale",
                     [&](cmn::BrixEvent& e) { e.SetFloatValue(value); });
}

cmn::BrixEvent Editor::EditEventSFXPropertyValues(const cmn::BrixEvent& event,
                                                  const SfxProperties& properties) {
    return EditValue(event, HasSoundEffect, "sound effect",
                     [&](cmn::BrixEvent& e) { e.SetSfxProperties(properties); });
}

cmn::BrixEvent Editor::EditEventOscPropertyValues(const cmn::BrixEvent& event,
                                                  const OscProperties& properties) {
    return EditValue(event, HasOscCue, "OSC command",
                     [&](cmn::BrixEvent& e) { e.SetOscProperties(properties); });
}

// find is used instead of operator[], so asking leaves histories_ unchanged; a song never edited
// has nothing to undo.
bool Editor::CanUndo() const {
    const auto found = histories_.find(selectedSong_);
    return found != histories_.end() && !found->second.undo.empty();
}

bool Editor::CanRedo() const {
    const auto found = histories_.find(selectedSong_);
    return found != histories_.end() && !found->second.redo.empty();
}

std::list<HistoryItem> Editor::Undo() { return Restore(true); }

std::list<HistoryItem> Editor::Redo() { return Restore(false); }

// The step moves from one stack to the other carrying the current log, and the log takes the
// step's snapshot. The moved step keeps its items as recorded, because they are copied before the
// list is taken.
std::list<HistoryItem> Editor::Restore(bool undoing) {
    editedCodes_.clear();
    SongLog& log = SelectedLog();
    History& history = histories_[selectedSong_];
    std::deque<Step>& from = undoing ? history.undo : history.redo;
    std::deque<Step>& to = undoing ? history.redo : history.undo;
    if (from.empty()) {
        throw EditorError(std::string("There is nothing to ") + (undoing ? "undo" : "redo") +
                          " in song " + selectedSong_ + ".");
    }
    Step step = std::move(from.back());
    from.pop_back();
    to.push_back(Step{step.items, std::move(log)});
    log = std::move(step.songLog);
    std::list<HistoryItem> applied = std::move(step.items);
    // On undo the items are reversed and each before and after is swapped, so the list tells what
    // the undo did, in order: for "add A, then change A", it gives "change A back, then delete A".
    if (undoing) {
        applied.reverse();
        for (HistoryItem& item : applied) {
            std::swap(item.before, item.after);
        }
    }
    editedCodes_ = GetAffectedCodes(applied);
    return applied;
}

// The tick is not used. The id is the code as one character followed by the smallest number from 1
// that idSongs_ lacks; the loop ends because idSongs_ is finite.
std::string Editor::GetSuggestedEventIdAtTick(std::uint32_t /*tick*/, int code) const {
    if (KindName(code).empty()) {
        throw EditorError("Code " + std::to_string(code) + " is no kind of change-log event.");
    }
    // idSongs_ holds the id of every event the show has now, and of every one it had.
    const std::string prefix(1, static_cast<char>(code));
    for (std::size_t number = 1;; ++number) {
        std::string id = prefix + std::to_string(number);
        if (idSongs_.count(id) == 0) {
            return id;
        }
    }
}

std::map<std::string, cmn::BrixEvent> Editor::GetEventsByEventId() const {
    std::map<std::string, cmn::BrixEvent> events;
    // With no song selected the result is empty instead of an error.
    if (!selectedSong_.empty()) {
        for (const cmn::BrixEvent& event : changeLog_.GetSongLog(selectedSong_).GetAllEvents()) {
            events.emplace(event.EventId(), event);
        }
    }
    return events;
}

// Duplicate ids are refused before anything changes; the networks are not part of any undo
// history.
void Editor::UpdateNetworks(const NetworkPathVectorT& networks) {
    std::set<std::string> ids;
    for (const NetworkPath& network : networks) {
        if (!ids.insert(network.NetworkId()).second) {
            throw EditorError("Two network destinations have the id " + Quoted(network.NetworkId()) +
                              "; each needs its own.");
        }
    }
    changeLog_.SetNetworks(networks);
}

// A tick before the first beat gives the first beat's tick: with beats at 480 and 960, tick 100
// gives 480.
std::uint32_t Editor::GetBarBeatFloorTick(const std::string& songNumber, std::uint32_t tick) const {
    const std::vector<TL::BarsBeats>& beats = SongOf(songNumber).GetTimeline().GetBarsBeats();
    if (beats.empty()) {
        throw EditorError("Song " + songNumber + " has no bars and beats.");
    }
    const TL::BarsBeats* floor = LastBeatAtOrBefore(beats, tick);
    return floor == nullptr ? beats.front().tick : floor->tick;
}

// Returns 0 when tick lies exactly on a bar or beat, and nullopt when it lies before the first one
// or the song has none.
std::optional<std::uint32_t> Editor::GetLowerBarBeatTickOrZeroIfExact(const std::string& songNumber,
                                                                      std::uint32_t tick) const {
    const TL::BarsBeats* lower =
        LastBeatAtOrBefore(SongOf(songNumber).GetTimeline().GetBarsBeats(), tick);
    if (lower == nullptr) {
        return std::nullopt;
    }
    return lower->tick == tick ? 0 : lower->tick;
}

}  // namespace CL
