/*
 * Holds at most one engine at a time. SetPlayer takes an engine, caches its song names, show
 * directory and change-log editor, and then shows its load notices. ReleasePlayer shuts the engine
 * down and drops it. Every other engine call goes through Engine(), which throws std::logic_error
 * while none is held. Notices go one at a time, in the order each caller lists, to the optional
 * handler.
 */
#include "ShowManager.h"

#include "guarded_slot.h"

#include <brix_core/Editor.h>

#include <stdexcept>
#include <utility>

namespace brix {

namespace {

// Opens the repaired-loops notice, which adds a blank line and then the engine's description of
// the edits.
constexpr const char* repairedLoopsText =
    "We have detected and automatically fixed some unusual change log edits. Please review the "
    "following changes to ensure that they work as you expect.";

}  // namespace

ShowManager::ShowManager(std::shared_ptr<Interface> engine, NoticeHandler notices) : notices_(std::move(notices))
{
    // A null engine leaves the manager empty, with no notices shown.
    SetPlayer(std::move(engine));
}

ShowManager::~ShowManager() = default;

void ShowManager::SetPlayer(std::shared_ptr<Interface> engine)
{
    if (engine_)
        throw std::runtime_error("You must delete the previous player before instantiating a new one!");
    engine_ = std::move(engine);
    if (!engine_)
        return;

    songNamesBySongNumber_ = engine_->GetSongNamesBySongNumber();
    // The song list is a copy of the number-to-name pairs, in the container's iteration order.
    songList_.assign(songNamesBySongNumber_.begin(), songNamesBySongNumber_.end());
    ReadAttaccaStates();
    showDirectory_ = engine_->GetShowDirectory();
    editor_ = engine_->GetChangeLogEditor();
    ShowNotices({Notice::UnreadChangeLog, Notice::TempoScaleWarnings, Notice::EditedClickLog, Notice::RepairedLoops});
}

void ShowManager::ReleasePlayer()
{
    if (!engine_)
        return;
    try {
        engine_->Shutdown();
    } catch (...) {
        // The engine is let go of whatever its shutdown reports.
    }
    // editor_ is cleared before the engine goes, so GetEditor never hands out the editor of a
    // released engine; afterwards SetPlayer accepts a new engine.
    editor_ = nullptr;
    engine_.reset();
}

void ShowManager::SetChangelogFilename(std::string name)
{
    const auto engine = Engine();
    engine->SetChangelogFilename(name);
    engine->Pause(false);
    // The editor and the attacca states are read again after the file change. The
    // unread-change-log notice is not repeated here.
    editor_ = engine->GetChangeLogEditor();
    ReadAttaccaStates();
    ShowNotices({Notice::EditedClickLog, Notice::TempoScaleWarnings, Notice::RepairedLoops});
}

CL::Editor* ShowManager::PauseAndGetEditor()
{
    Engine()->Pause(false);
    return editor_;
}

std::string ShowManager::GetCurrentSongNumber()
{
    return Engine()->GetCurrentSongNumber();
}

Interface::EventList ShowManager::GetChangeLogPanelEvents()
{
    return Engine()->GetChangeLogPanelEvents();
}

std::string ShowManager::GetLogVersion()
{
    return Engine()->GetLogVersion();
}

unsigned int ShowManager::GetSongLength(const std::string& songName)
{
    return Engine()->GetSongLength(songName);
}

unsigned int ShowManager::GetSongStartTickIndex(const std::string& songName)
{
    return Engine()->GetSongStartTickIndex(songName);
}

std::string ShowManager::GetBarString(unsigned int tick)
{
    const std::shared_ptr<Interface> engine = Engine();
    return engine->GetBarString(tick);
}

void ShowManager::SelectSongLogForEditing(const std::string& songName)
{
    // editor_ is null whenever no engine is held, since ReleasePlayer clears both.
    if (!editor_)
        throw std::logic_error("ShowManager: no change-log editor while no show is loaded.");
    editor_->SelectSongLogForEditing(songName);
}

ShowManager::MarkersWithBarStrings ShowManager::GetMarkersWithBarStrings()
{
    const auto engine = Engine();
    MarkersWithBarStrings markers;
    for (const auto& marker : engine->GetMarkers())
        markers.emplace_back(*marker, engine->GetBarString(marker->start()));
    return markers;
}

std::shared_ptr<Interface> ShowManager::Engine() const
{
    if (!engine_)
        throw std::logic_error("ShowManager: no show is loaded.");
    return engine_;
}

// Uses engine_ unchecked, because both callers run it only once an engine is held. The answers are
// discarded.
void ShowManager::ReadAttaccaStates()
{
    // The engine settles each song's attacca state from the log as it answers.
    for (const auto& [songNumber, name] : songList_)
        engine_->GetAttacca(songNumber);
}

void ShowManager::ShowNotices(const std::vector<Notice>& order)
{
    for (const Notice notice : order) {
        switch (notice) {
        case Notice::UnreadChangeLog:
            // Each notice is shown only when the engine has something to report for it: non-empty
            // text or, for repaired loops, a count above zero.
            if (auto unread = engine_->GetUnreadChangeLogNotice(); !unread.empty()) {
                // A damaged change log is a failure the program survives: it is recorded as well.
                qt::LogShownFailure(kUnreadChangeLogTitle, unread);
                ShowNotice(kUnreadChangeLogTitle, unread);
            }
            break;
        case Notice::TempoScaleWarnings:
            if (auto warnings = engine_->GetTempoScaleWarnings(); !warnings.empty())
                ShowNotice(kTempoScaleWarningsTitle, warnings);
            break;
        case Notice::EditedClickLog:
            if (auto log = engine_->GetModifiedClickEditLog(); !log.empty())
                ShowNotice(kEditedClickLogTitle, log);
            break;
        case Notice::RepairedLoops:
            if (engine_->GetInvertedLoopEventCount() > 0)
                ShowNotice(kRepairedLoopsTitle,
                           std::string(repairedLoopsText) + "\n\n" + engine_->GetInvertedLoopEventDescription());
            break;
        }
    }
}

void ShowManager::ShowNotice(const char* title, const std::string& text) const
{
    if (notices_)
        notices_(title, text);
}

}  // namespace brix
