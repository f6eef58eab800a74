#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// A change of one song's mix, or a read of it, refused because the player had loaded another song:
// it was meant for the song a mixer showed, and the player had moved on (an attacca, a song step).
class MixerSongChangedError : public std::runtime_error {
public:
    // What was refused: a change of the shown song's mix, or the read of it.
    enum class Refused { Change, Read };

    MixerSongChangedError(std::string shownSong, std::string loadedSong, Refused refused = Refused::Change)
        : std::runtime_error(Message(shownSong, loadedSong, refused)), shownSong_(std::move(shownSong)),
          loadedSong_(std::move(loadedSong))
    {
    }

    const std::string& ShownSong() const { return shownSong_; }
    const std::string& LoadedSong() const { return loadedSong_; }

private:
    static std::string Message(const std::string& shownSong, const std::string& loadedSong, Refused refused)
    {
        if (refused == Refused::Read) {
            return "The mixer could not read the mix of song " + shownSong + ": song " + loadedSong +
                   " was loaded meanwhile.";
        }
        return "The mixer change was not made: song " + loadedSong + " was loaded while the mixer showed song " +
               shownSong + ".";
    }

    std::string shownSong_;
    std::string loadedSong_;
};
