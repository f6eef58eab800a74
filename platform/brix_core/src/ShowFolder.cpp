/*
 * Loads a show folder into a LoadedShow. It first reads and checks all of show.json into plain
 * entries, before any MIDI file is opened. Then, song by song in list order, it reads the named
 * MIDI file and turns it into a timeline of tempo, meter, key, bar/beat and page records, plus one
 * voice track per port and channel. One ShowBudget lives for the whole load and counts beats and
 * voice events across all songs. Faults are thrown with the offending file's path in front, and
 * the first one ends the whole load.
 */
#include <brix_core/ShowFolder.h>

#include <brix_core/smf/StandardMidiFile.h>

#include <fennic/Path.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>

namespace brix_midi {

namespace {

// Bounds that keep a show from filling memory with bars, beats and events: a song longer than this
// many beats is refused, and so is a show whose songs together hold more beats or voice events than
// these (a small show.json may name one long MIDI file in many songs). A real show holds a few tens
// of thousands of beats and a few hundred thousand events in all.
constexpr std::uint64_t kMaxBeatsPerSong = 1000000;
constexpr std::uint64_t kMaxBeatsPerShow = 2000000;
constexpr std::uint64_t kMaxVoiceEventsPerShow = 4000000;
constexpr std::size_t kMaxSongNumberBytes = 255;

// Used at tick 0 when the file has no tempo there: 500000 microseconds per quarter note is
// 60000000 / 500000 = 120 quarter notes per minute.
constexpr std::uint32_t kDefaultMicrosecondsPerQuarter = 500000;

// Every load fault found in this code goes out here as a ShowFolderError reading "file: fault".
[[noreturn]] void Fail(const std::string& file, const std::string& fault) {
    throw ShowFolderError(file + ": " + fault);
}

// ---- show.json ------------------------------------------------------------------------------

struct PageEntry {
    // A bar number as written in show.json. LoadSong checks that the song has this bar and puts
    // the page record at that bar's start tick.
    std::uint32_t bar;
    std::int32_t page;
};

// One song as given in show.json, before its MIDI file is read. A pickup of 0 means the song has
// no pickup bar.
struct SongEntry {
    std::string number;
    std::string name;
    std::string midi;
    bool attacca = false;
    std::uint32_t pickup = 0;
    std::vector<PageEntry> pages;
};

struct ShowEntry {
    std::string name;
    std::string customer;
    std::vector<SongEntry> songs;
    Groups groups;
};

// Only badbit is tested after the copy, so an empty file yields an empty string, and the JSON
// parser then rejects it as an empty document.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw fennic::IoError(path + ": cannot be opened");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw fennic::IoError(path + ": cannot be read");
    }
    return text.str();
}

// Reads the fields of one JSON object, naming the file and the object (context) in every fault.
class JsonFields {
public:
    // Holds a reference to the object, so the rapidjson document must outlive this reader. The
    // context is put in front of each key in messages and ends in ": " or is empty.
    JsonFields(const rapidjson::Value& object, std::string file, std::string context)
        : object_(object), file_(std::move(file)), context_(std::move(context)) {}

    // Returns null for an absent key and checks no type; the typed readers below add the checks.
    const rapidjson::Value* Find(const char* key) const {
        const auto member = object_.FindMember(key);
        return member == object_.MemberEnd() ? nullptr : &member->value;
    }

    const rapidjson::Value& Require(const char* key) const {
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            FailField(key, "is missing");
        }
        return *value;
    }

    // An optional string that is missing comes back empty, so a missing field and an empty one
    // read the same. The length comes from GetStringLength, so embedded NULs are kept for
    // NameField to find.
    std::string String(const char* key, bool required) const {
        const rapidjson::Value* value = required ? &Require(key) : Find(key);
        if (value == nullptr) {
            return {};
        }
        if (!value->IsString()) {
            FailField(key, "must be a string");
        }
        return {value->GetString(), value->GetStringLength()};
    }

    // A missing flag reads as false; a present one must be a JSON boolean, not 0 or 1.
    bool Bool(const char* key) const {
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            return false;
        }
        if (!value->IsBool()) {
            FailField(key, "must be true or false");
        }
        return value->GetBool();
    }

    // Refuses anything rapidjson does not hold as a 32-bit unsigned integer, negatives included.
    // An optional value that is missing reads as 0.
    std::uint32_t Unsigned(const char* key, bool required) const {
        const rapidjson::Value* value = required ? &Require(key) : Find(key);
        if (value == nullptr) {
            return 0;
        }
        if (!value->IsUint()) {
            FailField(key, "must be a whole number of 0 or more");
        }
        return value->GetUint();
    }

    // Always required; negative values are allowed here, for page numbers.
    std::int32_t Int(const char* key) const {
        const rapidjson::Value& value = Require(key);
        if (!value.IsInt()) {
            FailField(key, "must be a whole number");
        }
        return value.GetInt();
    }

    // For example, `show.json: song 2: "midi" is missing`.
    [[noreturn]] void FailField(const char* key, const std::string& fault) const {
        Fail(file_, context_ + "\"" + key + "\" " + fault);
    }

private:
    const rapidjson::Value& object_;
    std::string file_;
    std::string context_;
};

// Refuses "", ".", ".." and anything holding "/" or "\\", so Join in LoadSong stays in the folder.
// For example, "songs/a.mid" is refused.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// A string field that names something (a song, a file) cannot hold a NUL: the name would be cut
// there when it is used.
std::string NameField(const JsonFields& fields, const char* key) {
    std::string name = fields.String(key, true);
    if (name.find('\0') != std::string::npos) {
        fields.FailField(key, "must not hold a NUL character");
    }
    return name;
}

// The "pages" list is optional. Each item must be an object with a required unsigned "bar" and
// signed "page". Items are counted from 1 in messages. Whether the bar exists is checked only once
// the song's bars are built.
std::vector<PageEntry> ReadPages(const JsonFields& song, const std::string& file,
                                 const std::string& context) {
    std::vector<PageEntry> pages;
    const rapidjson::Value* list = song.Find("pages");
    if (list == nullptr) {
        return pages;
    }
    if (!list->IsArray()) {
        song.FailField("pages", "must be a list");
    }
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        const std::string pageContext = context + "page " + std::to_string(i + 1) + ": ";
        if (!(*list)[i].IsObject()) {
            Fail(file, pageContext + "must be an object");
        }
        const JsonFields page((*list)[i], file, pageContext);
        pages.push_back(PageEntry{page.Unsigned("bar", true), page.Int("page")});
    }
    return pages;
}

// Each member of "groups" maps a name to a set of track ids; a repeated id in one list collapses
// in the set. A list that is not an array, or that holds a non-integer or a value above 65535,
// fails the group by name.
Groups ReadGroups(const JsonFields& show, const std::string& file) {
    Groups groups;
    const rapidjson::Value* object = show.Find("groups");
    if (object == nullptr) {
        return groups;
    }
    if (!object->IsObject()) {
        show.FailField("groups", "must be an object");
    }
    for (auto member = object->MemberBegin(); member != object->MemberEnd(); ++member) {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        const rapidjson::Value& ids = member->value;
        std::set<unsigned short> trackIds;
        bool valid = ids.IsArray();
        for (rapidjson::SizeType i = 0; valid && i < ids.Size(); ++i) {
            valid = ids[i].IsUint() && ids[i].GetUint() <= std::numeric_limits<unsigned short>::max();
            if (valid) {
                trackIds.insert(static_cast<unsigned short>(ids[i].GetUint()));
            }
        }
        if (!valid) {
            Fail(file, "group \"" + name + "\" must be a list of track ids from 0 to 65535");
        }
        // The count is checked before AddGroup, so the 257th group is the first one refused.
        if (groups.GetGroupCount() > std::numeric_limits<unsigned char>::max()) {
            Fail(file, "more than 256 groups");
        }
        groups.AddGroup(name, std::move(trackIds));
    }
    return groups;
}

// Parses show.json and checks every field it uses. It returns plain entries and opens no MIDI
// file.
ShowEntry ReadShowJson(const std::string& path) {
    const std::string text = ReadText(path);
    rapidjson::Document document;
    // The iterative parser keeps its nesting on the heap: no depth of nesting overflows the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError()) {
        Fail(path, "malformed JSON at byte " + std::to_string(document.GetErrorOffset()) + ": " +
                       rapidjson::GetParseError_En(document.GetParseError()));
    }
    if (!document.IsObject()) {
        Fail(path, "must hold a JSON object");
    }
    const JsonFields show(document, path, "");
    // "format" is required and must be exactly 1; any other number is refused by value.
    const std::uint32_t format = show.Unsigned("format", true);
    if (format != 1) {
        Fail(path, "format " + std::to_string(format) + " is not supported (only 1)");
    }

    ShowEntry entry;
    entry.name = show.String("name", false);
    entry.customer = show.String("customer", false);
    const rapidjson::Value& songs = show.Require("songs");
    if (!songs.IsArray()) {
        show.FailField("songs", "must be a list");
    }
    // Song numbers must be unique, compared byte for byte: "1" and "01" are different numbers.
    std::set<std::string> numbers;
    for (rapidjson::SizeType i = 0; i < songs.Size(); ++i) {
        const std::string context = "song " + std::to_string(i + 1) + ": ";
        if (!songs[i].IsObject()) {
            Fail(path, context + "must be an object");
        }
        const JsonFields fields(songs[i], path, context);
        SongEntry song;
        song.number = NameField(fields, "number");
        if (song.number.empty()) {
            fields.FailField("number", "must not be empty");
        }
        // The show's files keep a song number as a text of at most 255 bytes (the mixer's settings
        // among them): a longer one would be lost there.
        if (song.number.size() > kMaxSongNumberBytes) {
            fields.FailField("number", "must be at most " + std::to_string(kMaxSongNumberBytes) +
                                           " bytes long, not " + std::to_string(song.number.size()));
        }
        if (!numbers.insert(song.number).second) {
            Fail(path, "song number \"" + song.number + "\" is given twice");
        }
        // Unlike "number" and "midi", the name is only required to be a string: it may be empty or
        // hold a NUL.
        song.name = fields.String("name", true);
        song.midi = NameField(fields, "midi");
        if (!IsPlainFileName(song.midi)) {
            fields.FailField("midi", "must name a file in the show folder, not \"" + song.midi + "\"");
        }
        song.attacca = fields.Bool("attacca");
        song.pickup = fields.Unsigned("pickup", false);
        song.pages = ReadPages(fields, path, context);
        entry.songs.push_back(std::move(song));
    }
    entry.groups = ReadGroups(show, path);
    return entry;
}

// What the songs loaded so far hold of the show's bounds. Each song adds its beats and voice events
// as they are built; the first one past a bound stops the load with an error naming show.json.
class ShowBudget {
public:
    // The path of show.json is the one named when a bound is passed, since the bounds are
    // show-wide.
    explicit ShowBudget(std::string showJsonPath) : showJsonPath_(std::move(showJsonPath)) {}

    // Keeps a pointer to the entry for messages. The entry must outlive the song's load, and this
    // must be called before any Take, as LoadSong does first.
    void StartSong(const SongEntry& song) { song_ = &song; }
    void TakeBeat() { Take(beats_, kMaxBeatsPerShow, "beats"); }
    void TakeVoiceEvent() { Take(voiceEvents_, kMaxVoiceEventsPerShow, "MIDI events"); }

private:
    // Counts before comparing, so exactly `bound` items are allowed and item bound + 1 fails.
    void Take(std::uint64_t& count, std::uint64_t bound, const char* what) {
        if (++count > bound) {
            Fail(showJsonPath_, "song \"" + song_->number + "\" (" + song_->midi + ") takes the show past " +
                                    std::to_string(bound) + " " + what + " in all");
        }
    }

    std::string showJsonPath_;
    const SongEntry* song_ = nullptr;
    std::uint64_t beats_ = 0;
    std::uint64_t voiceEvents_ = 0;
};

// ---- MIDI files -------------------------------------------------------------------------------

// Sorts by tick (file order kept within a tick), keeps the last record of each tick, and puts
// fallback at tick 0 when no record is there.
template <class T>
std::vector<T> OnePerTick(std::vector<T> records, const T& fallback) {
    // Stable sort keeps file order within a tick, so the later record in the file wins. For
    // example, tempos at ticks 0, 480, 480 become 0 and the second 480. An empty list yields only
    // fallback, which must have tick 0.
    std::stable_sort(records.begin(), records.end(),
                     [](const T& a, const T& b) { return a.tick < b.tick; });
    std::vector<T> result;
    for (const T& record : records) {
        if (!result.empty() && result.back().tick == record.tick) {
            result.back() = record;
        } else {
            result.push_back(record);
        }
    }
    if (result.empty() || result.front().tick != 0) {
        result.insert(result.begin(), fallback);
    }
    return result;
}

struct TrackBuild {
    std::string name;
    std::vector<VoiceEvent> events;
};

// Tracks are keyed by port << 4 | channel. lastTick is the greatest tick of any event, meta events
// included.
struct FileContent {
    std::vector<TL::Tempo> tempos;
    std::vector<TL::Meter> meters;
    std::vector<TL::Key> keys;
    std::map<unsigned short, TrackBuild> tracks;
    std::uint32_t lastTick = 0;
};

std::string TickText(const smf::Event& event) {
    return " at tick " + std::to_string(event.tick);
}

// Handles tempo (0x51), time signature (0x58) and key signature (0x59); every other meta type is
// ignored. Each handled type must carry exactly its expected number of data bytes.
void ReadMeta(const smf::Event& event, const std::string& path, FileContent& content) {
    const std::vector<std::uint8_t>& data = event.metaData;
    switch (event.metaType) {
    case 0x51: {
        if (data.size() != 3) {
            Fail(path, "tempo event" + TickText(event) + " has " + std::to_string(data.size()) +
                           " data bytes instead of 3");
        }
        // A 24-bit big-endian value: bytes 0x07 0xA1 0x20 give 500000.
        const std::uint32_t us = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
        if (us == 0) {
            Fail(path, "tempo of 0 microseconds per quarter note" + TickText(event));
        }
        content.tempos.emplace_back(event.tick, us);
        break;
    }
    case 0x58: {
        if (data.size() != 4) {
            Fail(path, "time signature" + TickText(event) + " has " + std::to_string(data.size()) +
                           " data bytes instead of 4");
        }
        const auto [numerator, power, clocks, notated32nds] = std::tuple(data[0], data[1], data[2], data[3]);
        // A zero numerator would give zero-length bars, and zero clocks would give zero-length
        // beats: either would stall AddBarsAndBeats. A power above 6 would give a denominator that
        // does not fit the 8-bit field.
        if (numerator == 0 || power > 6 || clocks == 0 || notated32nds == 0) {
            Fail(path, "time signature" + TickText(event) + " is not usable (" +
                           std::to_string(numerator) + "/2^" + std::to_string(power) + ", " +
                           std::to_string(clocks) + " clocks per click, " +
                           std::to_string(notated32nds) + " 32nds per quarter)");
        }
        // The file stores the denominator as a power of two: power 3 gives 8.
        content.meters.emplace_back(event.tick, numerator, static_cast<std::uint8_t>(1u << power),
                                    clocks, notated32nds);
        break;
    }
    case 0x59: {
        if (data.size() != 2) {
            Fail(path, "key signature" + TickText(event) + " has " + std::to_string(data.size()) +
                           " data bytes instead of 2");
        }
        const auto sharpsFlats = static_cast<std::int8_t>(data[0]);
        // Key signatures allow at most 7 sharps or flats, and mode 0 or 1 only.
        if (sharpsFlats < -7 || sharpsFlats > 7 || data[1] > 1) {
            Fail(path, "key signature" + TickText(event) + " is not usable (" +
                           std::to_string(sharpsFlats) + " sharps, mode " + std::to_string(data[1]) + ")");
        }
        content.keys.emplace_back(event.tick, static_cast<std::int16_t>(data[1]), sharpsFlats);
        break;
    }
    default:
        break;
    }
}

// Two passes per track. The first reads the track's first port and first name event plus the
// tempo, meter and key events. The second files each voice event under port << 4 | channel, so the
// port also applies to events before the port event. A name is set only when an id is first
// created, so when two tracks share an id, the first track's name wins.
FileContent ReadFileContent(const smf::File& file, const std::string& path, ShowBudget& budget) {
    FileContent content;
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        const std::vector<smf::Event>& events = file.tracks[t].events;
        unsigned short port = 0;
        std::string name;
        bool hasPort = false;
        bool hasName = false;
        for (const smf::Event& event : events) {
            content.lastTick = std::max(content.lastTick, event.tick);
            if (event.status != 0xFF) {
                continue;
            }
            // Only the first port and the first name of a track are taken. Later ones fall to
            // ReadMeta, which ignores those types.
            if (event.metaType == 0x21 && !hasPort) {
                if (event.metaData.empty()) {
                    Fail(path, "MIDI port event" + TickText(event) + " in track " +
                                   std::to_string(t + 1) + " has no data");
                }
                // Only the first data byte is used. Port 1, channel 2 gives id (1 << 4) | 2 = 18,
                // and the largest id is (255 << 4) | 15 = 4095.
                port = event.metaData[0];
                hasPort = true;
            } else if (event.metaType == 0x03 && !hasName) {
                name.assign(event.metaData.begin(), event.metaData.end());
                hasName = true;
            } else {
                ReadMeta(event, path, content);
            }
        }
        for (const smf::Event& event : events) {
            if (event.status == 0xFF) {
                continue;
            }
            // Every non-meta event counts against the show's bound before it is stored.
            budget.TakeVoiceEvent();
            const auto id = static_cast<unsigned short>((port << 4) | (event.status & 0x0F));
            auto [track, added] = content.tracks.try_emplace(id);
            if (added) {
                track->second.name = name;
            }
            track->second.events.emplace_back(event.tick, event.status, event.data1, event.data2);
        }
    }
    return content;
}

// Events from all tracks sharing an id are sorted stably by tick. The default program is the data
// byte of the earliest program change (status 0xC0 to 0xCF), or 0 when there is none. Channel
// index 9 gets kNoNoteRange; every other channel gets the full range 0 to 127.
std::shared_ptr<VoiceTrack> BuildVoiceTrack(unsigned short id, TrackBuild build) {
    std::stable_sort(build.events.begin(), build.events.end(),
                     [](const VoiceEvent& a, const VoiceEvent& b) { return a.tick < b.tick; });
    const auto program = std::find_if(build.events.begin(), build.events.end(), [](const VoiceEvent& e) {
        return (e.message.status & 0xF0) == 0xC0;
    });
    const std::uint8_t defaultProgram = program == build.events.end() ? 0 : program->message.data1;
    const auto range = (id & 0x0F) == 9 ? VoiceTrack::kNoNoteRange
                                        : std::pair<std::uint8_t, std::uint8_t>{0, 127};
    return std::make_shared<VoiceTrack>(id, std::move(build.name), std::move(build.events),
                                        defaultProgram, range);
}

// Adds a bars/beats record per beat up to the last tick index; returns the start tick of each bar.
// A pickup of p > 0 makes bar 1 last p notes of the first meter's denominator.
std::map<std::uint32_t, std::uint32_t> AddBarsAndBeats(TL::Timeline& timeline, std::uint32_t pickup,
                                                       std::uint16_t division, const std::string& path,
                                                       ShowBudget& budget) {
    // Walks bars from tick 0 to the last tick; that end is at least 1, so an empty song still gets
    // bar 1 with one beat. A meter change cuts the running bar short, and the next bar starts at
    // the change. With division 480, a 4/4 bar with 24 clocks per click is 1920 ticks with beats
    // every 480. A 6/8 bar with 36 clocks is 1440 ticks with beats every 720, so two beats. A
    // pickup of 1 in 4/4 makes bar 1 480 ticks long.
    const std::vector<TL::Meter>& meters = timeline.GetMeters();
    const std::uint64_t end = std::max<std::uint32_t>(timeline.GetLastTickIndex(), 1);
    std::map<std::uint32_t, std::uint32_t> barStarts;
    std::uint64_t beats = 0;
    std::uint64_t tick = 0;
    std::size_t m = 0;
    for (std::uint32_t bar = 1; tick < end; ++bar) {
        while (m + 1 < meters.size() && meters[m + 1].tick <= tick) {
            ++m;
        }
        const TL::Meter& meter = meters[m];
        const std::uint64_t nextMeter =
            m + 1 < meters.size() ? meters[m + 1].tick : std::numeric_limits<std::uint64_t>::max();
        // Since division is at least 24 and clocks at least 1, clickTicks is at least 1. noteTicks
        // is at least 96 / 64 = 1. So both loops always advance.
        const std::uint64_t clickTicks = std::uint64_t{meter.clocks_per_click} * division / 24;
        const std::uint64_t noteTicks = std::uint64_t{4} * division / meter.denominator;
        const std::uint64_t barTicks = (bar == 1 && pickup > 0 ? pickup : meter.numerator) * noteTicks;
        const std::uint64_t barEnd = std::min(tick + barTicks, nextMeter);
        barStarts[bar] = static_cast<std::uint32_t>(tick);
        std::uint32_t beat = 1;
        // Beats are numbered from 1 again in each bar; a beat is never placed at or past the end
        // tick.
        for (std::uint64_t beatTick = tick; beatTick < barEnd && beatTick < end; beatTick += clickTicks) {
            // The per-song bound is checked apart from the show budget, so one long song fails
            // with the MIDI file's path.
            if (++beats > kMaxBeatsPerSong) {
                Fail(path, "song is longer than " + std::to_string(kMaxBeatsPerSong) + " beats");
            }
            budget.TakeBeat();
            timeline.Add(TL::BarsBeats(static_cast<std::uint32_t>(beatTick), bar, beat++));
        }
        tick = barEnd;
    }
    return barStarts;
}

std::shared_ptr<SongData> LoadSong(const SongEntry& entry, const std::string& folder,
                                   const std::string& showJsonPath, ShowBudget& budget) {
    budget.StartSong(entry);
    const std::string path = fennic::path::Join(folder, entry.midi);
    const smf::File file = smf::ReadFile(path);
    // The division must be at least 24 for the tick spacing in AddBarsAndBeats to stay at 1 tick
    // or more.
    if (file.division < 24) {
        Fail(path, "division of " + std::to_string(file.division) +
                       " ticks per quarter note is below 24");
    }
    FileContent content = ReadFileContent(file, path, budget);

    TL::Timeline timeline;
    // Must come before AddBarsAndBeats, which reads the last tick index back from the timeline.
    timeline.SetLastTickIndex(content.lastTick);
    for (const TL::Tempo& tempo : OnePerTick(content.tempos, TL::Tempo(0, kDefaultMicrosecondsPerQuarter))) {
        timeline.Add(tempo);
    }
    for (const TL::Meter& meter : OnePerTick(content.meters, TL::Meter(0, 4, 4, 24, 8))) {
        timeline.Add(meter);
    }
    for (const TL::Key& key : OnePerTick(content.keys, TL::Key(0, 0, 0))) {
        timeline.Add(key);
    }

    const std::string context = "song \"" + entry.number + "\": ";
    // OnePerTick puts a meter at tick 0, so this is the meter bar 1 uses.
    const TL::Meter& first = timeline.GetMeters().front();
    // The pickup counts notes of the first meter's denominator and must be shorter than a whole
    // bar. For example, in 4/4 a pickup of 4 or more is refused.
    if (entry.pickup >= first.numerator) {
        Fail(showJsonPath, context + "a pickup of " + std::to_string(entry.pickup) +
                               " beats is not shorter than a bar of " + TL::as_string(first));
    }
    const auto barStarts = AddBarsAndBeats(timeline, entry.pickup, file.division, path, budget);
    // A page may name only a bar that AddBarsAndBeats produced; its record goes at that bar's
    // start tick.
    for (const PageEntry& page : entry.pages) {
        const auto start = barStarts.find(page.bar);
        if (start == barStarts.end()) {
            Fail(showJsonPath, context + "page " + std::to_string(page.page) + " is on bar " +
                                   std::to_string(page.bar) + ", which the song does not have");
        }
        timeline.Add(TL::PageNum(start->second, page.page));
    }

    auto song = std::make_shared<SongData>();
    song->SetSongNumber(entry.number);
    song->SetSongName(entry.name);
    song->SetAttacca(entry.attacca);
    song->SetResolution(file.division);
    song->SetTimeline(std::move(timeline));
    // The map is walked in id order, so voice tracks are set in ascending id.
    for (auto& [id, build] : content.tracks) {
        song->SetVoiceTrack(BuildVoiceTrack(id, std::move(build)));
    }
    return song;
}

}  // namespace

// show.json is read in full first. Songs are then loaded in list order, each adding one change-log
// entry. The first throw ends the load, and no partial show is returned.
LoadedShow LoadShowFolder(const std::string& folder) {
    const std::string showJsonPath = fennic::path::Join(folder, "show.json");
    ShowEntry entry = ReadShowJson(showJsonPath);

    LoadedShow loaded;
    ShowBudget budget(showJsonPath);
    loaded.show.SetName(entry.name);
    loaded.show.SetCustomer(entry.customer);
    loaded.show.SetGroups(std::move(entry.groups));
    for (const SongEntry& song : entry.songs) {
        loaded.show.AddSong(LoadSong(song, folder, showJsonPath, budget));
        loaded.changeLog.AddSongLog(CL::SongLog(song.number, song.name));
    }
    return loaded;
}

}  // namespace brix_midi
