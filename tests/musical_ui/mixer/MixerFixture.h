#pragma once

// The mixer controller's tests run the real engine of a copy of the demo show on a virtual MIDI output
// device, with the mixer view created from the program's compiled QML.

#include "EngineFixture.h"
#include "QmlTest.h"

#include <MixerControllerTW.h>
#include <MixerModel.h>
#include <MixerTracksModel.h>
#include <guarded_slot.h>

#include <brix_tarnwick2/Tarnwick2Interface.h>
#include <winmm_virtual/VirtualMidi.h>

#include <QList>
#include <QPoint>
#include <QSignalSpy>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace mixer_test {

// One short MIDI message as the device received it.
struct Message {
    int status;
    int data1;
    int data2;
    bool operator==(const Message&) const = default;
};

// The demo show's engine, recording the tempo scale and transposition it is given. While `failing`,
// those calls, the current song's number and every mixer change and read throw, as an engine that
// fails does. `beforeMixerChange`, when set, runs once as a mixer change reaches the engine, before the
// engine takes it. `whileMixerReads`, when set, runs once as the mixer reads the engine's values: right
// after the engine has answered which song is loaded (a mixer asks that before it reads), or as a
// song's mix is asked for, before the engine reads it.
class RecordingEngine : public brix::Tarnwick2Interface {
public:
    RecordingEngine(const std::string& showFolder, const std::string& dataFolder)
        : Tarnwick2Interface(showFolder, dataFolder, nullptr)
    {
    }
    std::string GetCurrentSongNumber() override
    {
        FailWhenAsked("GetCurrentSongNumber");
        std::string song = Tarnwick2Interface::GetCurrentSongNumber();
        MixerRead();
        return song;
    }
    SongMix GetSongMix(const std::string& song) override
    {
        FailWhenAsked("GetSongMix");
        MixerRead();
        return Tarnwick2Interface::GetSongMix(song);
    }
    void SetTempoScale(double tempoScale) override
    {
        FailWhenAsked("SetTempoScale");
        calls.push_back("tempo scale " + std::to_string(tempoScale));
        Tarnwick2Interface::SetTempoScale(tempoScale);
    }
    void SetTransposition(int semitones) override
    {
        FailWhenAsked("SetTransposition");
        calls.push_back("transposition " + std::to_string(semitones));
        Tarnwick2Interface::SetTransposition(semitones);
    }
    void UpdateOnce() override
    {
        FailWhenAsked("UpdateOnce");
        calls.push_back("update");
        Tarnwick2Interface::UpdateOnce();
    }

    void SetTracksAreMuted(const std::string& song, const std::vector<std::uint16_t>& ids, bool muted) override
    {
        MixerChange("SetTracksAreMuted");
        Tarnwick2Interface::SetTracksAreMuted(song, ids, muted);
    }
    void SetTracksAreSoloed(const std::string& song, const std::vector<std::uint16_t>& ids, bool soloed) override
    {
        MixerChange("SetTracksAreSoloed");
        Tarnwick2Interface::SetTracksAreSoloed(song, ids, soloed);
    }
    void SetTrackPan(const std::string& song, std::uint16_t id, std::uint8_t pan) override
    {
        MixerChange("SetTrackPan");
        Tarnwick2Interface::SetTrackPan(song, id, pan);
    }
    void SetTrackVolume(const std::string& song, std::uint16_t id, std::uint8_t volume) override
    {
        MixerChange("SetTrackVolume");
        Tarnwick2Interface::SetTrackVolume(song, id, volume);
    }
    void SetTrackProgramId(const std::string& song, std::uint16_t id, std::uint8_t program) override
    {
        MixerChange("SetTrackProgramId");
        Tarnwick2Interface::SetTrackProgramId(song, id, program);
    }
    void ResetMixerToDefaultSettings(const std::string& song) override
    {
        MixerChange("ResetMixerToDefaultSettings");
        Tarnwick2Interface::ResetMixerToDefaultSettings(song);
    }

    std::vector<std::string> calls;
    bool failing = false;
    std::function<void()> beforeMixerChange;
    std::function<void()> whileMixerReads;

private:
    void MixerRead()
    {
        if (whileMixerReads)
            std::exchange(whileMixerReads, nullptr)();
    }
    void MixerChange(const char* call)
    {
        FailWhenAsked(call);
        if (beforeMixerChange)
            std::exchange(beforeMixerChange, nullptr)();
    }
    void FailWhenAsked(const char* call) const
    {
        if (failing)
            throw std::runtime_error(std::string(call) + ": the engine failed");
    }
};

// A click as one burst of the window system's events: the pointer moves to `at`, presses and releases
// there, each delivered at once, with nothing of the event loop between them (no frame, no queued
// call). `from` is where the pointer was before.
void BurstClick(QQuickWindow* window, QPoint from, QPoint at);
// The pointer moves to `to`, delivered at once.
void MovePointer(QQuickWindow* window, QPoint to);

class MixerFixture : public musical_test::QmlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void StartEngine();
    // Shuts the engine down and lets it go; its mixer writes "mixersettings" into the show folder.
    void StopEngine();
    // Loads the song and waits until the engine's mixer is that song's.
    void LoadSong(const std::string& number);

    std::unique_ptr<brix::qt::MixerControllerTW> MakeController(std::shared_ptr<brix::AppSettings> settings = nullptr);
    brix::qt::MixerControllerTW& Create(std::shared_ptr<brix::AppSettings> settings = nullptr);

    // The model the view shows, and one of its sections' tracks (null when absent).
    brix::qt::MixerModel* ViewModel() const;
    brix::qt::MixerTracksModel* Tracks(const QString& section) const;
    // The row of the track in the section's tracks model (a failed assertion when absent).
    int Row(const QString& section, int trackId) const;

    // The view's asks, as its rows make them: with the song their rows were drawn for (the song of the
    // model the view shows unless given).
    void Mute(int trackId, bool value, const QString& song = {});
    void Solo(int trackId, bool value, const QString& song = {});
    void Volume(int trackId, double volumeScaledDb, const QString& song = {});
    void Pan(int trackId, double pan, const QString& song = {});
    void Program(int trackId, int program, const QString& song = {});
    void SectionMute(int section, bool value, const QString& song = {});
    void SectionSolo(int section, bool value, const QString& song = {});
    void Reset(const QString& song = {});

    // The engine's mix of the song it has loaded, and of one track of it (read past the recording
    // engine's hooks).
    SongMix LoadedMix() const;
    TrackMix LoadedTrack(std::uint16_t trackId) const { return LoadedMix().tracks.at(trackId); }

    // The failures recorded since the test began (the error log's lines), and the mixer's notice.
    const std::vector<std::string>& Failures() const { return failures_; }
    QString Notice() const { return view_->property("notice").toString(); }
    // The last change was refused with that message: told in the mixer and recorded, and no dialog
    // was asked for (`errors` spies on the controller's error signal).
    void ExpectRefused(const std::string& message, const QSignalSpy& errors) const;

    // The window holding the view; the view's visible items of that objectName, in the order they were
    // made (section by section, row by row); whether the window has drawn the rows of the model the view
    // shows (the mixer takes presses on them); an item's centre in the window.
    QQuickWindow* Window() const;
    QList<QQuickItem*> All(const QString& name) const;
    bool RowsDrawn() const;
    static QPoint Centre(QQuickItem* item);

    std::size_t DeviceCount() const { return device_.GetEvents().size(); }
    std::vector<Message> MessagesSince(std::size_t from) const;
    // Waits until the device received the message at or after index `from`.
    bool Receives(std::size_t from, const Message& message) const;
    // Controller messages of that number on the channel, since `from`.
    bool HasController(std::size_t from, int channel, int controller) const;
    // Plays the current song from its start until each channel of `heard` has sounded three notes (a
    // failed assertion after the time-out), stops, and returns the note-ons per channel meanwhile.
    std::map<int, int> PlayUntilHeard(const std::vector<int>& heard);

    engine_test::ShowCopy show_;
    winmm_virtual::VirtualMidiOutput device_{u"mixer test output"};
    std::shared_ptr<RecordingEngine> engine_;
    // A window holding the mixer view, as the main window's edit panel holds it.
    std::unique_ptr<QObject> host_;
    QObject* view_ = nullptr;
    std::unique_ptr<brix::qt::MixerControllerTW> controller_;

private:
    QString SongOr(const QString& song) const;

    std::vector<std::string> failures_;
    brix::qt::GuardedFailureLog previousLog_;
};

}  // namespace mixer_test
