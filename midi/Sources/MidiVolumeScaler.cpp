/*
 * Keeps one volume scale per track under a single lock, and remembers which tracks had a trim set
 * since the last GetRecentlyAffectedTrackIds. That call hands over the set and empties it in one
 * step.
 */
#include "MidiVolumeScaler.h"

#include <utility>

void MidiVolumeScaler::SetTrackTrim(unsigned short trackId, unsigned char trim)
{
    std::lock_guard guard(mutex);
    recentlyAffected.insert(trackId);
    scales[trackId].SetScale(trim);
}

void MidiVolumeScaler::SetAllTracksTrim(const std::map<unsigned short, unsigned char>& trims)
{
    std::lock_guard guard(mutex);
    for (const auto& [trackId, trim] : trims) {
        SetTrackTrim(trackId, trim);
    }
}

unsigned char MidiVolumeScaler::GetScale(unsigned short trackId)
{
    std::lock_guard guard(mutex);
    // Reading an unknown track adds a default scale for it.
    return scales[trackId].GetScale();
}

unsigned char MidiVolumeScaler::GetScaledMidiValue(unsigned short trackId, unsigned char value)
{
    std::lock_guard guard(mutex);
    return scales[trackId].GetScaledMidiValue(value);
}

bool MidiVolumeScaler::GetHasRecentlyAffectedTrackIds()
{
    std::lock_guard guard(mutex);
    return !recentlyAffected.empty();
}

std::set<unsigned short> MidiVolumeScaler::GetRecentlyAffectedTrackIds()
{
    std::lock_guard guard(mutex);
    return std::exchange(recentlyAffected, {});
}
