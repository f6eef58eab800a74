#pragma once

#include <filesystem>
#include <fstream>

namespace brix_test {

// Empties the song list of a copy of the demo show: its show.json names the show and lists no songs,
// while its change log (with the logs of the songs that are gone), score and artwork stay.
inline void EmptyTheSongList(const std::filesystem::path& showFolder)
{
    std::ofstream(showFolder / "show.json", std::ios::trunc)
        << R"({"format": 1, "name": "Lanterns on the Quay", "customer": "Brix Demo Company", "songs": []})";
}

}  // namespace brix_test
