/*
 * Builds the engine's MIDI side for one show folder and answers the front end's queries about it.
 * The constructor loads the show and the newest readable change log, then the player, mixer, MIDI
 * command handling and event reporter, and finally registers the learned MIDI commands. Change
 * logs are repaired on load (inverted vamps and repeats are turned round, clicks the meters cannot
 * hold get the largest value that fits) and edited through an editor. A snapshot of the editor's
 * log becomes the played log, kept under playedMutex_ and published to ActiveChangeLogShared. Bar,
 * beat, page and click queries read the current song's timeline; mixer and MIDI command calls are
 * forwarded.
 */
#include <brix_tarnwick/TarnwickInterface.h>

#include "EngineEventReporter.h"
#include "TarnwickPlayer.h"

#include "BrixMidiError.h"
#include "HowToPlay.h"
#include "LearnedCommand.h"
#include "MidiCommandTables.h"
#include "MidiCommands.h"
#include "MidiEndPoint.h"
#include "MidiMessageDispatcher.h"
#include "MidiOutput.h"
#include "TarnwickMixer.h"
#include "TimelineSequence.h"

#include <brix_core/BrixLog.h>
#include <brix_core/CallbackDispatcher.h>
#include <brix_core/Directories.h>
#include <brix_core/LogDataFile.h>
#include <brix_core/NotifyNames.h>

#include <fennic/Path.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace {

// Passed to the player as its port count.
constexpr unsigned char kOutputPortCount = 2;

// Strips spaces, tabs, CR and LF from both ends; "  12 \n" gives "12", and an empty or all-blank
// text gives "".
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A song number as users may type it: letters in upper case, leading zeros gone.
std::string NormalSongNumber(const std::string& text)
{
    std::string normal = Trimmed(text);
    std::transform(normal.begin(), normal.end(), normal.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Keeps one character when the text is all zeros, so "000" becomes "0" rather than "", while "
    // 07b" becomes "7B" and "" stays "".
    const auto digits = normal.find_first_not_of('0');
    normal.erase(0, digits == std::string::npos ? (normal.empty() ? 0 : normal.size() - 1) : digits);
    return normal;
}

using Beats = std::vector<TL::BarsBeats>;

// The binary searches below rely on these beats being sorted by tick.
const Beats& BeatsOf(const brix_midi::SongData& song)
{
    return song.GetTimeline().GetBarsBeats();
}

// The beat at or before tick; the first beat before it; a default one without beats.
TL::BarsBeats BeatAtOrBefore(const Beats& beats, unsigned int tick)
{
    if (beats.empty()) {
        return {};
    }
    // upper_bound finds the first beat after tick, and the one before it is at or before tick;
    // with beats at 0, 480 and 960, tick 500 or 480 gives 480, and a tick before the first beat
    // gives the first beat.
    const auto after = std::upper_bound(beats.begin(), beats.end(), tick,
                                        [](unsigned int t, const TL::BarsBeats& beat) { return t < beat.tick; });
    return after == beats.begin() ? beats.front() : *(after - 1);
}

// The beat at or after tick; the last beat past it; a default one without beats.
TL::BarsBeats BeatAtOrAfter(const Beats& beats, unsigned int tick)
{
    if (beats.empty()) {
        return {};
    }
    // lower_bound finds the first beat at or after tick; with beats at 0, 480 and 960, tick 500
    // gives 960, tick 480 gives 480, and a tick past 960 gives the last beat.
    const auto found = std::lower_bound(beats.begin(), beats.end(), tick,
                                        [](const TL::BarsBeats& beat, unsigned int t) { return beat.tick < t; });
    return found == beats.end() ? beats.back() : *found;
}

TL::BarsBeats BeatLeftOf(const brix_midi::SongData& song, unsigned int tick)
{
    return BeatAtOrBefore(BeatsOf(song), tick);
}

// The meters in force somewhere in [startTick, endTick) (the first meter at least).
std::vector<TL::Meter> MetersInForce(const brix_midi::SongData& song, unsigned int startTick, unsigned int endTick)
{
    std::vector<TL::Meter> inForce;
    const auto& meters = song.GetTimeline().GetMeters();
    for (std::size_t i = 0; i < meters.size(); ++i) {
        // A meter has ended before the range when the next meter starts at or before startTick.
        // With meters at 0, 1920 and 3840 and the range [2000, 3000), only the meter at 1920 is
        // kept. The first meter is kept even when it starts at or after endTick. Meters with a
        // zero denominator are dropped, so BarIn32nds never divides by zero.
        const bool endsBefore = i + 1 < meters.size() && meters[i + 1].tick <= startTick;
        if (!endsBefore && (meters[i].tick < endTick || i == 0) && meters[i].denominator > 0) {
            inForce.push_back(meters[i]);
        }
    }
    return inForce;
}

// A bar of the meter in notated 32nd notes.
int BarIn32nds(const TL::Meter& meter)
{
    // Integer division, so 4/4 gives 32, and 3/4 and 6/8 both give 24.
    return meter.numerator * 32 / meter.denominator;
}

// The click values (notated 32nds per click) that divide the bar of every meter in force in
// [startTick, endTick), ascending.
std::vector<int> ClickValuesOf(const brix_midi::SongData& song, unsigned int startTick, unsigned int endTick)
{
    // A candidate is kept only if it divides every bar length in force. For 4/4 (32) and 3/4 (24)
    // that leaves 1, 2, 4 and 8. With no meters in force, all_of over nothing is true, so every
    // candidate is returned.
    static constexpr int kNoteValues[] = {1, 2, 3, 4, 6, 7, 8, 12, 14, 16, 24, 28, 30, 31, 32};
    const std::vector<TL::Meter> meters = MetersInForce(song, startTick, endTick);
    std::vector<int> values;
    for (const int value : kNoteValues) {
        if (std::all_of(meters.begin(), meters.end(), [&](const TL::Meter& meter) { return BarIn32nds(meter) % value == 0; })) {
            values.push_back(value);
        }
    }
    return values;
}

// Turns round the vamps and repeats of the log whose end lies before their start, and gives every
// click edit whose click the meters in force cannot hold the largest value that fits.
TarnwickInterface::ChangeLogRepairs RepairChangeLog(CL::ChangeLog& changeLog, const brix_midi::ShowData& show)
{
    TarnwickInterface::ChangeLogRepairs repairs;
    std::ostringstream clickLog;
    std::ostringstream inverted;
    // The numbers are gathered before any song log is edited, so the edits below never run while
    // GetSongLogs() is being walked.
    std::vector<std::string> songNumbers;
    for (const CL::SongLog& songLog : changeLog.GetSongLogs()) {
        songNumbers.push_back(songLog.GetSongNumber());
    }
    for (const std::string& number : songNumbers) {
        CL::SongLog& songLog = changeLog.GetSongLog(number);
        const auto found = show.GetSongs().find(number);
        // A song missing from the show still has its loops turned, but positions print as ticks
        // and its clicks are left alone.
        const brix_midi::SongData* song = found == show.GetSongs().end() ? nullptr : &*found->second;
        const auto position = [&](unsigned int tick) {
            return song != nullptr ? TL::as_string(BeatLeftOf(*song, tick)) : "tick " + std::to_string(tick);
        };
        // Vamps and repeats are copied into one list first, because each turned loop is removed
        // and added again in the same song log.
        std::vector<cmn::BrixEvent> loops;
        for (const CL::Vamp& vamp : songLog.GetVamps()) {
            loops.push_back(vamp);
        }
        for (const CL::Repeat& repeat : songLog.GetRepeats()) {
            loops.push_back(repeat);
        }
        for (cmn::BrixEvent loop : loops) {
            // Only a loop whose end lies strictly before its start is turned; a loop with equal
            // start and end stays as it is.
            if (loop.end() >= loop.start()) {
                continue;
            }
            // The loop is removed by id and added back with its ends swapped; a loop from 1920 to
            // 960 now runs from 960 to 1920, and the count goes up by one.
            songLog.RemoveEvent(loop.EventId());
            const unsigned int start = loop.end();
            const unsigned int end = loop.start();
            loop.SetStart(start);
            loop.SetEnd(end);
            songLog.AddEvent(loop);
            ++repairs.invertedLoopEventCount;
            inverted << "Song " << number << ": " << codes::EditName(loop.code()) << " " << loop.EventId()
                     << " ended at " << position(start) << ", before its start at " << position(end)
                     << "; it now runs from " << position(start) << " to " << position(end) << ".\n";
        }
        if (song == nullptr) {
            continue;
        }
        // A copy of the clicks is taken, since each repaired click is removed and added back while
        // this list is walked.
        const std::vector<CL::Click> clicks = songLog.GetClicks();
        for (CL::Click click : clicks) {
            const std::vector<int> offered = ClickValuesOf(*song, click.start(), click.end());
            const int value = click.int_value();
            // A click is left alone when nothing is offered or its value is already offered.
            if (offered.empty() || std::find(offered.begin(), offered.end(), value) != offered.end()) {
                continue;
            }
            // fitting is the largest offered value not above the click's value; with {1, 2, 4, 8}
            // offered, 6 becomes 4 and 12 becomes 8. A value below every offer, such as 0, gets
            // the smallest offer.
            int fitting = offered.front();
            for (const int candidate : offered) {
                if (candidate <= value) {
                    fitting = candidate;
                }
            }
            // Names the first meter in force that cannot hold the value for the log text. The
            // value <= 0 test runs before the modulo, so nothing is divided by zero. meterText
            // stays "" when every meter divides the value.
            std::string meterText;
            for (const TL::Meter& meter : MetersInForce(*song, click.start(), click.end())) {
                if (value <= 0 || BarIn32nds(meter) % value != 0) {
                    meterText = TL::as_string(meter);
                    break;
                }
            }
            // The message that follows quotes the id and range of this edited copy.
            songLog.RemoveEvent(click.EventId());
            click.SetIntValue(fitting);
            songLog.AddEvent(click);
            clickLog << "Song " << number << ": the click " << click.EventId() << " from " << position(click.start())
                     << " to " << position(click.end()) << " sounded every " << value
                     << " notated 32nds, which the meter " << meterText << " cannot hold; it now sounds every "
                     << fitting << ".\n";
        }
    }
    repairs.modifiedClickEditLog = clickLog.str();
    repairs.invertedLoopEventDescription = inverted.str();
    return repairs;
}

// Each event is copied with CL::CopyBrixEvent into its own unique_ptr, so the list the caller gets
// does not point into any change log.
Interface::EventList Copies(const std::vector<cmn::BrixEvent>& events)
{
    Interface::EventList copies;
    for (const cmn::BrixEvent& event : events) {
        copies.push_back(std::make_unique<cmn::BrixEvent>(CL::CopyBrixEvent(event)));
    }
    return copies;
}

// Markers are left out here; GetMarkers and GetMarkersForAllSongs serve them through MarkersOf.
std::vector<cmn::BrixEvent> PanelEventsOf(const CL::SongLog& log)
{
    std::vector<cmn::BrixEvent> events = log.GetAllEvents();
    std::erase_if(events, [](const cmn::BrixEvent& event) { return event.code() == CL::Marker::evt_code; });
    return events;
}

// What the show manager tells the user when the newest change-log files could not be read; "" when
// none was passed over.
std::string UnreadChangeLogNotice(const CL::LoadedLogData& loaded)
{
    // No notice is given when every newer file could be read.
    if (loaded.unread.empty()) {
        return {};
    }
    std::ostringstream notice;
    // The first unread entry is called the newest, and each later one gets " either". With two
    // unread files the notice has one line for each, and both lines come before the sentence
    // naming the version the show opened on.
    for (const CL::UnreadLogDataFile& unread : loaded.unread) {
        notice << (&unread == &loaded.unread.front() ? "The newest change log \"" : "The change log \"")
               << unread.file.filename().string() << "\" could not be read"
               << (&unread == &loaded.unread.front() ? "" : " either") << ": " << unread.reason << "\n";
    }
    // Names the version and file the show fell back to, or says that it opened without saved edits
    // when no file was read.
    if (loaded.file) {
        notice << "The show opened on version " << loaded.log.GetVersion().GetAsString() << " (\""
               << loaded.file->filename().string() << "\").";
    } else {
        notice << "The show opened without saved edits (version " << loaded.log.GetVersion().GetAsString()
               << ").";
    }
    // The closing sentence is singular or plural by the count of unread files.
    notice << (loaded.unread.size() == 1 ? " The unreadable file was left in the show folder."
                                         : " The unreadable files were left in the show folder.");
    return notice.str();
}

// Copies the markers of the song log's marker list into plain event values.
std::vector<cmn::BrixEvent> MarkersOf(const CL::SongLog& log)
{
    const auto& markers = log.GetMarkers().GetMarkers();
    return {markers.begin(), markers.end()};
}

}  // namespace

TarnwickInterface::TarnwickInterface(const std::string& showDirectory, const std::string& dataFolder)
    : MidiInterface(showDirectory, dataFolder), loaded_(brix_midi::LoadShowFolder(showDirectory))
{
    // Runs before player_ exists, so LoadChangeLogEditor only activates the editor's log and does
    // not reach LoadNewChangeLog, which needs the player and reporter_.
    LoadChangeLogEditor();
    directories.SetShowDirectory(showDirectory);
    player_ = std::make_unique<brix_tarnwick::TarnwickPlayer>(loaded_.show, kOutputPortCount);
    player_->GetMidiOutput().CreateSynthOutput("");
    // The mixer takes the player, and the reporter takes the player's user controls, so both are
    // built after the player.
    mixer_ = std::make_unique<TarnwickMixer>(player_->GetActiveSongNumber(), loaded_.show, *player_, showDirectory);
    dispatcher_ = std::make_unique<MidiMessageDispatcher>();
    commands_ = std::make_unique<midi_commands::MidiCommands>(
        *dispatcher_, fennic::path::Join(dataFolder, kMidiCommandSettingsFileName));
    reporter_ = std::make_unique<brix_tarnwick::EngineEventReporter>(loaded_.show, player_->GetUserControls());
    RegisterCallbacks_();
    // The first song in the show's map order is loaded; a show without songs loads none.
    if (!loaded_.show.GetSongs().empty()) {
        player_->LoadSong(loaded_.show.GetSongs().begin()->first);
    }
}

TarnwickInterface::~TarnwickInterface()
{
    // Callbacks go first so no MIDI command reaches parts already torn down. The resets then run
    // in reverse order of building: the reporter and mixer before the player they refer to, and
    // the commands before the dispatcher they were built on.
    RemoveCallbacks();
    reporter_.reset();
    commands_.reset();
    dispatcher_.reset();
    mixer_.reset();
    player_.reset();
}

void TarnwickInterface::RegisterCallbacks_()
{
    namespace names = notify::names;
    // The learned MIDI commands of GetCommandNames(); they fire on the MIDI input's thread.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {names::midiCommandConductBeat, [this] { GetMidiPlayer().ConductBeat(); }},
        {names::midiCommandContinuousMode, [this] { GetMidiPlayer().ContinuousMode(); }},
        {names::midiCommandPlay, [this] { Play(); }},
        {names::midiCommandPause, [this] { Pause(false); }},
        {names::midiCommandStop, [this] { Stop(); }},
        {names::midiCommandNextSong, [this] { NextSong(); }},
        {names::midiCommandPreviousSong, [this] { PrevSong(); }},
        {names::midiCommandNextMarker, [this] { SeekRight(); }},
        {names::midiCommandPreviousMarker, [this] { SeekLeft(); }},
        {names::midiCommandContinue, [this] { Continue(); }},
    };
    for (const auto& [name, command] : commands) {
        // The name and command are copied into each callback because the table is local and ends
        // with this method. The void* argument is ignored.
        notify::callbackDispatcher.AddCallback(this, name, [name = std::string(name), command = command](void*) {
            // An exception from a command is logged with the command's name instead of leaving the
            // callback.
            try {
                command();
            } catch (const std::exception& e) {
                BrixLogException("MIDI command " + name + ": " + e.what(), __FILE__, __LINE__);
            }
        });
    }
}

void TarnwickInterface::SetClickVolume(std::uint8_t volume)
{
    mixer_->SetClickVolume(volume);
}

std::optional<std::uint8_t> TarnwickInterface::GetClickVolume()
{
    return mixer_->GetClickVolume();
}

// Publishes a fixed copy of the editor's log as the played log. Later edits reach playback only at
// the next activation. The lock covers only the swap of played_, and ActiveChangeLogShared is set
// outside it.
void TarnwickInterface::ActivateEditorLog_()
{
    auto played = std::make_shared<const CL::ChangeLog>(editor_->GetChangeLog());
    {
        std::lock_guard lock(playedMutex_);
        played_ = played;
    }
    ActiveChangeLogShared::Set(std::move(played));
}

// Returns nullptr for an unknown number; Song_ below leaves that case to ShowData::GetSong.
const brix_midi::SongData* TarnwickInterface::FindSong_(const std::string& songNumber) const
{
    const auto& songs = loaded_.show.GetSongs();
    const auto found = songs.find(songNumber);
    return found == songs.end() ? nullptr : &*found->second;
}

const brix_midi::SongData& TarnwickInterface::Song_(const std::string& songNumber) const
{
    return loaded_.show.GetSong(songNumber);
}

bool TarnwickInterface::SeekToBar(const std::string& bar)
{
    const brix_midi::SongData* song = FindSong_(GetCurrentSongNumber());
    // The bar text is normalised like a song number, so "012a" matches a bar labelled "12A". Only
    // the first beat of a bar matches, and the first such bar in timeline order is sought.
    const std::string wanted = NormalSongNumber(bar);
    if (song == nullptr || wanted.empty()) {
        return false;
    }
    for (const TL::BarsBeats& beat : BeatsOf(*song)) {
        if (beat.beat == 1 && NormalSongNumber(beat.bar_number()) == wanted) {
            Seek(beat.tick);
            return true;
        }
    }
    return false;
}

// Songs are searched in map order and each song's page numbers in timeline order; the first match
// wins.
std::pair<std::string, unsigned int> TarnwickInterface::LookupPage(int page)
{
    for (const auto& [number, song] : loaded_.show.GetSongs()) {
        for (const TL::PageNum& pageNum : song->GetTimeline().GetPageNums()) {
            if (pageNum.page == page) {
                return {number, pageNum.tick};
            }
        }
    }
    // Throws when no song has the page.
    throw std::out_of_range("No song of the show has page " + std::to_string(page) + ".");
}

bool TarnwickInterface::SongExists(const std::string& songNumber)
{
    return FindSong_(songNumber) != nullptr;
}

std::string TarnwickInterface::GetActualSongNumber(const std::string& songNumber)
{
    if (SongExists(songNumber)) {
        return songNumber;
    }
    // When there is no exact match, a normalised one is tried, so "07" finds song "7". The first
    // match in map order wins. Without any match the text comes back unchanged.
    const std::string wanted = NormalSongNumber(songNumber);
    for (const auto& [number, song] : loaded_.show.GetSongs()) {
        if (NormalSongNumber(number) == wanted) {
            return number;
        }
    }
    return songNumber;
}

Interface::SongNames TarnwickInterface::GetSongNamesBySongNumber()
{
    SongNames names;
    for (const auto& [number, song] : loaded_.show.GetSongs()) {
        names.emplace(number, song->GetSongName());
    }
    return names;
}

std::uint8_t TarnwickInterface::GetAttacca(const std::string& songNumber)
{
    // A state set through SetAttacca takes precedence over the song's own flag; an unknown song
    // gives 0.
    const auto set = attacca_.find(songNumber);
    if (set != attacca_.end()) {
        return set->second;
    }
    const brix_midi::SongData* song = FindSong_(songNumber);
    return song != nullptr && song->GetAttacca() ? 1 : 0;
}

void TarnwickInterface::SetAttacca(const std::string& songNumber, std::uint8_t state)
{
    Song_(songNumber);
    attacca_[songNumber] = state;
    GetPlayer().SetAttaccaState(songNumber, state);
}

unsigned int TarnwickInterface::GetCurrentStartTickIndex()
{
    return GetPlayer().GetShowControl().GetStartTickIndex();
}

unsigned int TarnwickInterface::GetSongLength(const std::string& songNumber)
{
    return Song_(songNumber).GetTimeline().GetLastTickIndex();
}

unsigned int TarnwickInterface::GetSongStartTickIndex(const std::string& songNumber)
{
    return Song_(songNumber).GetSongStartTickIndex();
}

// The audio range is the song's start tick up to its last tick, the same values as
// GetSongStartTickIndex and GetSongLength.
unsigned int TarnwickInterface::GetSongAudioStartTick(const std::string& songNumber)
{
    return GetSongStartTickIndex(songNumber);
}

unsigned int TarnwickInterface::GetSongAudioEndTick(const std::string& songNumber)
{
    return GetSongLength(songNumber);
}

TL::TimelineSequence<TL::BarsBeats> TarnwickInterface::GetBarsBeats(const std::string& songNumber)
{
    return TL::TimelineSequence<TL::BarsBeats>(BeatsOf(Song_(songNumber)));
}

TL::BarsBeats TarnwickInterface::GetBarBeatByTick(unsigned int tick)
{
    return CurrentSongBeat_(tick, false);
}

// GetBarBeatByTick takes the beat at or after tick, and GetBarBeatLeftByTick the one at or before
// it. Without a current song both give a default beat.
TL::BarsBeats TarnwickInterface::CurrentSongBeat_(unsigned int tick, bool atOrBefore)
{
    const std::string current = GetCurrentSongNumber();
    if (!SongExists(current)) {
        return {};
    }
    const Beats& beats = BeatsOf(Song_(current));
    return atOrBefore ? BeatAtOrBefore(beats, tick) : BeatAtOrAfter(beats, tick);
}

TL::BarsBeats TarnwickInterface::GetBarBeatLeftByTick(unsigned int tick)
{
    return CurrentSongBeat_(tick, true);
}

std::string TarnwickInterface::GetBarString(unsigned int tick)
{
    return TL::as_string(GetBarBeatLeftByTick(tick));
}

std::string TarnwickInterface::GetBarString(const std::string& songNumber, unsigned int tick)
{
    return TL::as_string(BeatLeftOf(Song_(songNumber), tick));
}

// Returns how far a beat at beatTick can move right and stay strictly before the limit. The limit
// is the song's last tick, or the next beat when withinBeat is set. With beats at 0 and 480,
// beatTick 0 within its beat gives 479. A beatTick at or after the last beat, or an unknown song,
// gives 0.
unsigned int TarnwickInterface::GetAvailableShiftAfterBarBeat(unsigned int beatTick, bool withinBeat)
{
    const brix_midi::SongData* song = FindSong_(GetCurrentSongNumber());
    if (song == nullptr) {
        return 0;
    }
    unsigned int limit = song->GetTimeline().GetLastTickIndex();
    if (withinBeat) {
        const auto& beats = BeatsOf(*song);
        const auto next = std::upper_bound(beats.begin(), beats.end(), beatTick,
                                           [](unsigned int t, const TL::BarsBeats& beat) { return t < beat.tick; });
        limit = next == beats.end() ? beatTick : next->tick;
    }
    return limit > beatTick ? limit - beatTick - 1 : 0;
}

// Without a current song, no click values are offered.
std::vector<int> TarnwickInterface::GetClickValues(unsigned int startTick, unsigned int endTick)
{
    const brix_midi::SongData* song = FindSong_(GetCurrentSongNumber());
    return song == nullptr ? std::vector<int>() : ClickValuesOf(*song, startTick, endTick);
}

// The static empty timeline lets a reference be returned even when there is no current song.
const TL::Timeline& TarnwickInterface::GetTimeline()
{
    static const TL::Timeline none;
    const brix_midi::SongData* song = FindSong_(GetCurrentSongNumber());
    return song == nullptr ? none : song->GetTimeline();
}

// Reads the played log, not the editor's, and gives a static empty log when the current song has
// none.
const CL::SongLog& TarnwickInterface::GetSongLog()
{
    static const CL::SongLog none;
    const std::string current = GetCurrentSongNumber();
    std::lock_guard lock(playedMutex_);
    return played_->HasSongLog(current) ? played_->GetSongLog(current) : none;
}

// Saves a copy of the editor's log with the new version. Its output paths are replaced by this
// interface's map, and the editor's own log keeps its paths.
std::string TarnwickInterface::SaveChangelog(std::uint16_t major, std::uint16_t minor)
{
    CL::ChangeLog log = editor_->GetChangeLog();
    log.SetVersion(cmn::BRIXVersion(major, minor));
    for (const auto& [id, path] : editor_->GetChangeLog().GetOutputPaths()) {
        log.RemoveOutputPath(id);
    }
    for (const auto& [id, path] : outputPaths_) {
        log.SetOutputPath(path);
    }
    // The file is keyed by the show folder's last path name, or by "show" when the path has none,
    // as with a trailing separator.
    const std::string showKey = std::filesystem::path(GetShowDirectory()).lexically_normal().filename().string();
    const std::filesystem::path written =
        CL::WriteLogDataFile(GetShowDirectory(), showKey.empty() ? "show" : showKey, log);
    editor_->SetVersion(log.GetVersion());
    changeLogFile_ = written.string();
    // Only the file name is returned, while changeLogFile_ keeps the whole path.
    return written.filename().string();
}

void TarnwickInterface::LoadNewChangeLog()
{
    // The log is activated first, because the show control and the reporter read the active log
    // when they are told of the change.
    ActivateEditorLog_();
    GetMidiShowControl().NotifyNewChangeLog();
    reporter_->ChangeLogChanged();
    // The road is taken anew from what the listener hears now; a show without songs has none.
    if (!GetCurrentSongNumber().empty()) {
        GetPlayer().Seek(GetTickIndex());
    }
}

std::string TarnwickInterface::GetChangelogFilename()
{
    return changeLogFile_;
}

void TarnwickInterface::SetChangelogFilename(const std::string& path)
{
    // Nothing is assigned before the read, so a read that throws leaves the current editor and
    // file as they were.
    CL::ChangeLog read = CL::ReadLogDataFile(path);
    repairs_ = RepairChangeLog(read, loaded_.show);
    outputPaths_ = read.GetOutputPaths();
    editor_ = std::make_unique<CL::Editor>(loaded_.show, std::move(read));
    changeLogFile_ = path;
    // A log chosen by path clears the notice about unread files left from opening the show.
    unreadChangeLogNotice_.clear();
    LoadNewChangeLog();
}

void TarnwickInterface::LoadChangeLogEditor()
{
    // Falls back to the show's own change log when no newer file can be read.
    CL::LoadedLogData loaded = CL::LoadNewestReadableLogData(GetShowDirectory(), loaded_.changeLog);
    // The notice is built before loaded.log is moved into the editor, since it reads that log's
    // version.
    std::string notice = UnreadChangeLogNotice(loaded);
    repairs_ = RepairChangeLog(loaded.log, loaded_.show);
    outputPaths_ = loaded.log.GetOutputPaths();
    editor_ = std::make_unique<CL::Editor>(loaded_.show, std::move(loaded.log));
    changeLogFile_ = loaded.file ? loaded.file->string() : std::string();
    unreadChangeLogNotice_ = std::move(notice);
    // player_ is null only during construction, when just the activation is done.
    if (player_) {
        LoadNewChangeLog();
    } else {
        ActivateEditorLog_();
    }
}

std::string TarnwickInterface::GetUnreadChangeLogNotice()
{
    return unreadChangeLogNotice_;
}

// Reports each tempo scale of the played log that lies outside the range HowToPlay plays, along
// with the clamped value it plays as, to two decimals. The bar is named only when the song is in
// the show.
std::string TarnwickInterface::GetTempoScaleWarnings()
{
    std::ostringstream warnings;
    warnings << std::fixed << std::setprecision(2);
    for (const CL::SongLog& log : GetPlayedChangeLog()->GetSongLogs()) {
        const brix_midi::SongData* song = FindSong_(log.GetSongNumber());
        for (const CL::TempoScale& scale : log.GetTempoScales()) {
            const double factor = scale.float_value();
            const double played = std::clamp(factor, HowToPlay::kMinTempoScale, HowToPlay::kMaxTempoScale);
            if (played == factor) {
                continue;
            }
            warnings << "Song " << log.GetSongNumber();
            if (song != nullptr) {
                warnings << ", bar " << BeatLeftOf(*song, scale.start()).bar_number();
            }
            warnings << ": the tempo scale " << factor << " plays as " << played << ".\n";
        }
    }
    return warnings.str();
}

std::string TarnwickInterface::GetModifiedClickEditLog()
{
    return repairs_.modifiedClickEditLog;
}

int TarnwickInterface::GetInvertedLoopEventCount()
{
    return repairs_.invertedLoopEventCount;
}

std::string TarnwickInterface::GetInvertedLoopEventDescription()
{
    return repairs_.invertedLoopEventDescription;
}

std::string TarnwickInterface::GetLogVersion()
{
    return editor_->GetVersion().GetAsString();
}

CL::Editor* TarnwickInterface::GetChangeLogEditor()
{
    return editor_.get();
}

// Comes from the editor's log, so edits not yet activated are included, and the events are copies.
Interface::EventList TarnwickInterface::GetChangeLogPanelEvents()
{
    const std::string current = GetCurrentSongNumber();
    const CL::ChangeLog& log = editor_->GetChangeLog();
    return log.HasSongLog(current) ? Copies(PanelEventsOf(log.GetSongLog(current))) : EventList();
}

Interface::EventsBySong TarnwickInterface::GetChangeLogPanelEventsForAllSongs()
{
    EventsBySong events;
    for (const CL::SongLog& log : editor_->GetChangeLog().GetSongLogs()) {
        events.emplace(log.GetSongNumber(), Copies(PanelEventsOf(log)));
    }
    return events;
}

Interface::EventsBySong TarnwickInterface::GetMarkersForAllSongs()
{
    EventsBySong markers;
    for (const CL::SongLog& log : editor_->GetChangeLog().GetSongLogs()) {
        markers.emplace(log.GetSongNumber(), Copies(MarkersOf(log)));
    }
    return markers;
}

Interface::EventList TarnwickInterface::GetMarkers()
{
    const std::string current = GetCurrentSongNumber();
    const CL::ChangeLog& log = editor_->GetChangeLog();
    return log.HasSongLog(current) ? Copies(MarkersOf(log.GetSongLog(current))) : EventList();
}

std::map<std::string, CL::OutputPath> TarnwickInterface::GetOutputPathMap()
{
    return outputPaths_;
}

// Keyed by id, so adding a path with an existing id replaces it.
void TarnwickInterface::onAddOutputhPath(const CL::OutputPath& path)
{
    outputPaths_[path.GetId()] = path;
}

void TarnwickInterface::onRemoveOutputhPath(const CL::OutputPath& path)
{
    outputPaths_.erase(path.GetId());
}

std::vector<MidiEndPoint> TarnwickInterface::GetMidiSources()
{
    return GetNonBrixMidiSources();
}

bool TarnwickInterface::HasMidiSource()
{
    return commands_->HasMidiSource();
}

// Turns the command handler's source index into the row of that source in GetMidiSources(); if it
// is not listed, row 0 is returned, the same as the first row.
std::uint8_t TarnwickInterface::GetConnectedSourceIndex()
{
    const int connected = commands_->GetConnectedSourceIndex();
    const std::vector<MidiEndPoint> sources = GetMidiSources();
    for (std::size_t row = 0; row < sources.size(); ++row) {
        if (sources[row].GetSourceIndex() == connected) {
            return static_cast<std::uint8_t>(row);
        }
    }
    return 0;
}

// source is a row of GetMidiSources(). A negative row connects nothing but still reaches the base
// class, and a row past the list throws before anything changes.
void TarnwickInterface::SetMidiSource(int source)
{
    if (source >= 0) {
        const std::vector<MidiEndPoint> sources = GetMidiSources();
        if (static_cast<std::size_t>(source) >= sources.size()) {
            throw MidiPortError("Invalid MIDI source.");
        }
        commands_->ConnectSourceByIndex(static_cast<unsigned char>(sources[source].GetSourceIndex()));
    }
    MidiInterface::SetMidiSource(source);
}

bool TarnwickInterface::GetHasConductBeat()
{
    return commands_->GetHasConductBeat();
}

std::map<std::uint8_t, std::string> TarnwickInterface::GetCommandNames()
{
    return midi_commands::gantrymereCommandNames;
}

std::map<std::uint8_t, midi_commands::LearnedCommand> TarnwickInterface::GetLearnedCommands()
{
    return commands_->GetLearnedCommands();
}

bool TarnwickInterface::IsMidiCommandLearning(std::uint8_t commandId)
{
    return commands_->IsMidiCommandLearning(commandId);
}

void TarnwickInterface::LearnMidiCommand(std::uint8_t commandId)
{
    commands_->LearnMidiCommandNoAssign(commandId);
}

void TarnwickInterface::SetMidiCommand(std::uint8_t commandId, std::uint8_t status, std::uint8_t channel,
                                       std::uint8_t note)
{
    commands_->SetMidiCommand(commandId, status, channel, note);
}

// The MIDI status bytes for note on, control change and program change.
std::vector<int> TarnwickInterface::GetAllowedCommandStatuses()
{
    return {0x90, 0xB0, 0xC0};
}

CL::NetworkPathVectorT TarnwickInterface::GetNetworks()
{
    return editor_->GetNetworks();
}

// Searches the played log, while GetNetworks reads the editor's; an unknown id gives a default
// network.
CL::NetworkPath TarnwickInterface::GetNetwork(const std::string& networkId)
{
    for (const CL::NetworkPath& network : GetPlayedChangeLog()->GetNetworks()) {
        if (network.NetworkId() == networkId) {
            return network;
        }
    }
    return {};
}

void TarnwickInterface::Shutdown()
{
    // Callbacks are removed on every call, while the player is stopped and shut down only on the
    // first.
    RemoveCallbacks();
    if (shutDown_) {
        return;
    }
    player_->Stop();
    player_->PrepareForExit();
    player_->Shutdown();
    shutDown_ = true;
}

Player& TarnwickInterface::GetPlayer()
{
    return GetMidiPlayer();
}

// Throws when there is no player, rather than dereferencing a null pointer.
MidiPlayer& TarnwickInterface::GetMidiPlayer()
{
    if (!player_) {
        throw std::logic_error("The engine has no player.");
    }
    return *player_;
}

// The shared pointer keeps the returned log alive even if a later activation replaces played_.
std::shared_ptr<const CL::ChangeLog> TarnwickInterface::GetPlayedChangeLog() const
{
    std::lock_guard lock(playedMutex_);
    return played_;
}

MidiShowControl& TarnwickInterface::GetMidiShowControl()
{
    return GetMidiPlayer().GetMidiShowControl();
}

SongMix TarnwickInterface::GetSongMix(const std::string& songNumber)
{
    return mixer_->GetSongMix(songNumber);
}

void TarnwickInterface::SetTracksAreMuted(const std::string& songNumber, const std::vector<std::uint16_t>& trackIds,
                                          bool muted)
{
    mixer_->SetTracksAreMuted(songNumber, trackIds, muted);
}

void TarnwickInterface::SetTracksAreSoloed(const std::string& songNumber, const std::vector<std::uint16_t>& trackIds,
                                           bool soloed)
{
    mixer_->SetTracksAreSoloed(songNumber, trackIds, soloed);
}

void TarnwickInterface::SetTrackPan(const std::string& songNumber, std::uint16_t trackId, std::uint8_t pan)
{
    mixer_->SetTrackPan(songNumber, trackId, pan);
}

void TarnwickInterface::SetTrackVolume(const std::string& songNumber, std::uint16_t trackId, std::uint8_t volume)
{
    mixer_->SetTrackVolume(songNumber, trackId, volume);
}

void TarnwickInterface::SetTrackProgramId(const std::string& songNumber, std::uint16_t trackId, std::uint8_t program)
{
    mixer_->SetTrackProgramId(songNumber, trackId, program);
}

void TarnwickInterface::ResetMixerToDefaultSettings(const std::string& songNumber)
{
    mixer_->ResetToDefaultSettings(songNumber);
}
