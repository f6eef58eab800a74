#pragma once

#include <brix_player_core/Interface.h>

#include <brix_core/BrixEvent.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CL {
class Editor;
}

namespace brix {

// ShowManager: the one holder of the loaded show's engine. The controllers reach the engine, its
// change-log editor, song lengths and bar texts through it. Taking over an engine, and choosing
// another change-log file, hands the engine's notices about edits it repaired on load to the notice
// handler, one title and text each; taking over an engine first tells of newer change-log files the
// engine could not read, which is recorded among the failures too (brix::qt::LogShownFailure). Showing
// them is the handler's (the windows belong to the features above the show's state).
// Threads: the GUI thread only.
class ShowManager {
public:
    using SongList = std::vector<std::pair<std::string, std::string>>;
    using MarkersWithBarStrings = std::vector<std::pair<cmn::BrixEvent, std::string>>;

    // The titles of the notices. A change log that could not be read is recorded among the failures
    // under its title too.
    static constexpr const char* kUnreadChangeLogTitle = "Change Log Could Not Be Read";
    static constexpr const char* kTempoScaleWarningsTitle = "Tempo Scales Out of Range";
    static constexpr const char* kEditedClickLogTitle = "Click Edits Repaired";
    static constexpr const char* kRepairedLoopsTitle = "Change Log Edits Repaired";

    // Given the title and text of one notice; without a handler the notices go nowhere.
    using NoticeHandler = std::function<void(const std::string& title, const std::string& text)>;

    explicit ShowManager(std::shared_ptr<Interface> engine, NoticeHandler notices = {});
    ~ShowManager();

    ShowManager(const ShowManager&) = delete;
    ShowManager& operator=(const ShowManager&) = delete;

    // Throws std::runtime_error while an engine is held.
    void SetPlayer(std::shared_ptr<Interface> engine);
    // Shuts the engine down (whatever its shutdown throws is swallowed) and lets go of it.
    void ReleasePlayer();

    // Loads another change-log file: pauses playback, takes the new editor and shows the notices of
    // the new log.
    void SetChangelogFilename(std::string name);

    std::shared_ptr<Interface> GetInterface() const { return engine_; }
    CL::Editor* GetEditor() const { return editor_; }
    CL::Editor* PauseAndGetEditor();
    std::string GetCurrentSongNumber();
    Interface::EventList GetChangeLogPanelEvents();
    std::string GetLogVersion();
    unsigned int GetSongLength(const std::string& songName);
    unsigned int GetSongStartTickIndex(const std::string& songName);
    // Holds its own reference to the engine for the call, so a release meanwhile cannot pull the
    // engine from under it.
    std::string GetBarString(unsigned int tick);
    void SelectSongLogForEditing(const std::string& songName);
    // The current song's markers in order, each with the bar text of its position.
    MarkersWithBarStrings GetMarkersWithBarStrings();

    const Interface::SongNames& GetSongNamesBySongNumber() const { return songNamesBySongNumber_; }
    const SongList& GetSongList() const { return songList_; }
    const std::filesystem::path& GetShowDirectory() const { return showDirectory_; }

private:
    enum class Notice { UnreadChangeLog, TempoScaleWarnings, EditedClickLog, RepairedLoops };

    std::shared_ptr<Interface> Engine() const;
    void ReadAttaccaStates();
    void ShowNotices(const std::vector<Notice>& order);
    void ShowNotice(const char* title, const std::string& text) const;

    std::shared_ptr<Interface> engine_;
    Interface::SongNames songNamesBySongNumber_;
    SongList songList_;
    std::filesystem::path showDirectory_;
    CL::Editor* editor_ = nullptr;
    NoticeHandler notices_;
};

}  // namespace brix
