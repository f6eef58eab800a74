#pragma once

#include <cstdint>
#include <map>
#include <string>

// One track of a song's mix as a mixer shows it (TarnwickMixer::GetSongMix).
struct TrackMix {
    std::string name;
    bool isVocalTrack = false;
    std::uint8_t volume = 0;
    std::uint8_t pan = 0;
    // The program in force: the user's when set, else the one the streams last reported for the
    // track, else the track's default.
    std::uint8_t programId = 0;
    bool isMuted = false;
    bool isSoloed = false;
    bool isMutedByOtherSolo = false;
    // Whether programId is the user's own choice (the one sent to the player).
    bool userChoseProgram = false;

    bool operator==(const TrackMix&) const = default;
};

// The whole mix of one song, read in one step: every track under its id (ascending), and whether the
// song's vocal tracks are muted as a group.
struct SongMix {
    std::string songNumber;
    std::map<std::uint16_t, TrackMix> tracks;
    bool vocalTracksAreMuted = false;

    bool operator==(const SongMix&) const = default;
};
