/*
 * Builds one MidiStream per song on a loader thread and hands streams out by song number, blocking
 * callers until their song's stream exists or loading ends. The loader adds each stream under
 * `lock` and wakes waiters; RunLoadStreams_ always sets `loaded` at the end, which releases every
 * wait. GetStream records the current song, and the track mute calls forward to that song's
 * stream.
 */
#include "MidiStreamCollection.h"

#include <brix_core/BrixLog.h>

#include <fennic/ThreadNames.h>

#include <exception>
#include <stdexcept>
#include <utility>

namespace {

const char* const kMissingKey = "invalid map<K, T> key";
const char* const kLogSource = "midi_stream_collection";
constexpr int kCollectionLogLine = 152;

}  // namespace

MidiStreamCollection::MidiStreamCollection(const brix_midi::ShowData& showData) : show(showData) {}

MidiStreamCollection::~MidiStreamCollection()
{
    StopLoadStreamsThread();
}

void MidiStreamCollection::StartLoadStreamsThread()
{
    // The thread uses `this`, so it must start only once the variant's CreateMidiStream is usable.
    loaderThread = std::thread(&MidiStreamCollection::RunLoadStreams_, this);
}

void MidiStreamCollection::StopLoadStreamsThread()
{
    // Requesting the stop before joining keeps the join from waiting for the whole show to build.
    RequestStopLoading();
    JoinLoadStreamsThread();
}

void MidiStreamCollection::RequestStopLoading()
{
    std::lock_guard<std::mutex> guard(lock);
    stopLoading = true;
}

void MidiStreamCollection::JoinLoadStreamsThread()
{
    // Makes a second stop, such as the base destructor after a variant's, a no-op.
    if (loaderThread.joinable()) {
        loaderThread.join();
    }
}

void MidiStreamCollection::RunLoadStreams_()
{
    fennic::threadNames.SetNameOfCurrentThread("run_load_streams");
    try {
        LoadStreams();
    } catch (...) {
        BrixLogCurrentException(kLogSource, kCollectionLogLine);
    }
    // Loading has ended, however the loop ended, so no GetStream waits for a stream never built; and
    // after the log, so a caller refused a song that failed to build finds the failure logged.
    Loaded(true);
}

void MidiStreamCollection::LoadStreams()
{
    for (const auto& [number, songData] : show.GetSongs()) {
        {
            std::lock_guard<std::mutex> guard(lock);
            // Checked once per song before building, so a stop takes effect only between streams.
            if (stopLoading) {
                break;
            }
        }
        // Built outside the lock so that waiting GetStream calls and the mute operations are not
        // held up by a slow build.
        std::shared_ptr<MidiStream> stream(CreateMidiStream(*songData));
        {
            std::lock_guard<std::mutex> guard(lock);
            streams.emplace(number, std::move(stream));
        }
        // Every waiter re-checks its own song, so all are woken for each added stream.
        streamAdded.notify_all();
    }
}

void MidiStreamCollection::Loaded(bool isLoaded)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        loaded = isLoaded;
    }
    streamAdded.notify_all();
}

MidiStream& MidiStreamCollection::FindStream_(const std::string& song, const std::unique_lock<std::mutex>&)
{
    const auto found = streams.find(song);
    if (found == streams.end()) {
        throw std::out_of_range(kMissingKey);
    }
    return *found->second;
}

MidiStream& MidiStreamCollection::GetStream(const std::string& song)
{
    MidiStream* stream = nullptr;
    {
        std::unique_lock<std::mutex> held(lock);
        // Once loading has ended, a song that is still absent makes FindStream_ throw, leaving
        // currentSong unchanged.
        streamAdded.wait(held, [&] { return loaded || streams.contains(song); });
        stream = &FindStream_(song, held);
        // Only a stream handed out becomes the current one: a refused song leaves the mutes acting
        // on the song that is still loaded.
        currentSong = song;
    }
    // Done outside the lock; the reference stays valid because the stream stays owned by
    // `streams`.
    stream->ResetProgramChanges();
    stream->ResetMuteSettings();
    return *stream;
}

MidiStream& MidiStreamCollection::GetCurrentStream()
{
    std::unique_lock<std::mutex> held(lock);
    return FindStream_(currentSong, held);
}

// Group muting has no effect here.
void MidiStreamCollection::MuteGroup(unsigned char) {}

void MidiStreamCollection::UnmuteGroup(unsigned char) {}

void MidiStreamCollection::MuteTrack(unsigned short trackId)
{
    GetCurrentStream().MuteTrack(trackId);
}

void MidiStreamCollection::UnmuteTrack(unsigned short trackId)
{
    GetCurrentStream().UnmuteTrack(trackId);
}

void MidiStreamCollection::UnmuteAll()
{
    GetCurrentStream().UnmuteAll();
}

void MidiStreamCollection::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    GetCurrentStream().SetMutedTracks(muted);
}
