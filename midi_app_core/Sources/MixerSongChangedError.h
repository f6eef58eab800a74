#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// A change of one song's mix refused because the player had loaded another song: the change was
// meant for the song a mixer showed, and the player had moved on (an attacca, a song step).
class MixerSongChangedError : public std::runtime_error {
public:
    MixerSongChangedError(std::string shownSong, std::string loadedSong)
        : std::runtime_error("The mixer change was not made: song " + loadedSong +
                             " was loaded while the mixer showed song " + shownSong + "."),
          shownSong_(std::move(shownSong)), loadedSong_(std::move(loadedSong))
    {
    }

    const std::string& ShownSong() const { return shownSong_; }
    const std::string& LoadedSong() const { return loadedSong_; }

private:
    std::string shownSong_;
    std::string loadedSong_;
};
