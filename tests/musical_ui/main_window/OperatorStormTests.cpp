// The main window on the real engine of the demo show, driven through a seeded random sequence of what
// an operator can do from it: transport, song, bar and marker steps, seeks, tempo and transposition,
// the edit tools on a random position or on an existing event with OK or Cancel, an existing event's
// tool opened and OK'd without a change (which must change nothing), delete, undo, redo,
// Save, Share (no show server: it fails), an older change-log version, the manager windows, the mixer
// and a new set-up of the show. After every step the window must agree with the engine:
// - no error or warning dialog the step cannot raise (a slot that threw shows "Something Went Wrong");
//   a mixer change is refused only when the engine had left the song the mixer shows, and the refusal
//   is told in the mixer (never in a dialog) naming both songs; an edit is refused for a song load only
//   where the engine and the window parted on the song during the step;
// - the views are compared once the window shows the song the engine has loaded (its work, which waits
//   for the new mixer's rows, has run), bounded from one side only;
// - no Qt or QML warning;
// - the marker and event lists and the timeline's items show the change log the editor holds for the
//   song, and the engine plays that log;
// - Save is on exactly while edits are unsaved;
// - after Stop every note that sounded on the device was ended;
// - a saved log reads back equal to the edited one.
// A failure names the seed, the step and its action. A run also counts how often each of these checks
// found something to check, and fails naming a check that never did: a sequence that never saves
// proves nothing about saving. The seed and the number of steps come from the command line
// (--seed=N --steps=N) or the environment (BRIX_OPERATOR_SEED, BRIX_OPERATOR_STEPS); a value that is
// not a whole number in range fails the test. Without a seed, CTest runs the short sequence of each of
// kCheckedSeeds, each of which reaches every check.
#include "DemoShowWindow.h"
#include "MixerControllerTW.h"
#include "changelog_manager_controller.h"
#include "edit_lists.h"
#include "timeline_controller.h"
#include "timeline_items.h"

#include <brix_core/ChangeLog.h>
#include <brix_core/Editor.h>
#include <brix_core/LogDataFile.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace {

using brix::qt::MusicalMainController;
using musical_test::DemoShowWindow;
using musical_test::QmlTest;
using musical_test::WaitFor;
using std::chrono::seconds;

// Seeds whose sequences of kDefaultSteps reach every check (among them a Save read back and a Stop
// while notes sound); a change to the actions or their weights needs them chosen again.
constexpr std::array<unsigned long long, 3> kCheckedSeeds{3, 6, 7};
constexpr int kDefaultSteps = 60;

// A count the test reads from its command line ("--name=N") or else from an environment variable.
struct Setting {
    const char* name;
    const char* variable;
    unsigned long long low;
    unsigned long long high;
};
constexpr Setting kSeedSetting{"seed", "BRIX_OPERATOR_SEED", 0, std::numeric_limits<unsigned long long>::max()};
constexpr Setting kStepsSetting{"steps", "BRIX_OPERATOR_STEPS", 1,
                                static_cast<unsigned long long>(std::numeric_limits<int>::max())};

// The setting's value from `arguments` (the first "--name=" wins) or else from `environment` (the
// variable's value when it is set); nothing when neither gives one. Throws std::invalid_argument
// naming the setting when the value is not all decimal digits within the setting's range (empty,
// signed, with spaces or other characters after it, or too large).
std::optional<unsigned long long> ReadSetting(const Setting& setting, const QStringList& arguments,
                                              const std::optional<QByteArray>& environment)
{
    const QString flag = QStringLiteral("--%1").arg(QString::fromLatin1(setting.name));
    std::string source;
    std::optional<QByteArray> text;
    for (const QString& argument : arguments) {
        if (argument == flag || argument.startsWith(flag + u'=')) {
            source = argument.toStdString();
            text = argument.mid(flag.size() + 1).toUtf8();
            break;
        }
    }
    if (!text && environment) {
        source = std::string(setting.variable) + "=" + environment->toStdString();
        text = environment;
    }
    if (!text)
        return std::nullopt;
    unsigned long long value = 0;
    const char* end = text->constData() + text->size();
    const auto [stop, error] = std::from_chars(text->constData(), end, value);
    if (error != std::errc() || stop != end || value < setting.low || value > setting.high)
        throw std::invalid_argument("\"" + source + "\" is refused: the " + setting.name +
                                    " must be a whole number from " + std::to_string(setting.low) + " to " +
                                    std::to_string(setting.high));
    return value;
}

std::optional<unsigned long long> ReadSetting(const Setting& setting)
{
    return ReadSetting(setting, QCoreApplication::arguments(),
                       qEnvironmentVariableIsSet(setting.variable) ? std::optional(qgetenv(setting.variable))
                                                                   : std::nullopt);
}

// The change-log code of an OSC cue, which has no tool while the product's OSC is off.
constexpr int kOscCode = 83;

// The error and warning dialogs a step may raise, by title; every other one is a fault.
using Titles = std::set<QString>;
const Titles kNoDialog{};
const Titles kEditRefused{QStringLiteral("Edit Failed")};

// The checks of the header comment, each counted whenever it found something to check.
enum class Check { kDialogs, kQtWarnings, kViewsShowTheLog, kEnginePlaysTheLog, kSaveState, kSilenceAfterStop,
                   kSavedLogReadsBack, kUnchangedOkKeepsTheLog };
constexpr std::array<const char*, 8> kCheckNames{
    "a dialog the step may raise", "no Qt or QML warning", "the lists and timeline show the editor's log",
    "the engine plays the editor's log", "Save is on exactly while edits are unsaved",
    "every note ended after Stop", "a saved log reads back equal",
    "OK on an event's tool without a change keeps the log"};

// A change-log event as the views show it: code, start, end, id.
using Shown = std::tuple<int, std::uint32_t, std::uint32_t, std::string>;

Shown ShownOf(const cmn::BrixEvent& event)
{
    return {event.code(), event.start(), event.end(), event.EventId()};
}

// The events of a song log that the timeline draws as change-log items.
std::vector<Shown> TimelineEventsOf(const CL::SongLog& log)
{
    std::vector<Shown> shown;
    const auto add = [&shown](const auto& events) {
        for (const cmn::BrixEvent& event : events)
            shown.push_back(ShownOf(event));
    };
    add(log.GetFermatas());
    add(log.GetVamps());
    add(log.GetCuts());
    add(log.GetRepeats());
    add(log.GetDisplayCaesurasRef());
    add(log.GetMarkers().GetMarkers());
    add(log.GetTranspositions());
    add(log.GetClicks());
    add(log.GetTempoScales());
    add(log.GetOscs());
    std::sort(shown.begin(), shown.end());
    return shown;
}

std::string Describe(const std::vector<Shown>& events)
{
    std::ostringstream text;
    for (const auto& [code, start, end, id] : events)
        text << " " << id << "(" << code << " " << start << "-" << end << ")";
    return text.str();
}

// Which notes sound on the device, from the events it captured: a note-on with a velocity starts one,
// a note-off or a note-on without velocity ends it, and "all notes off" or "all sound off" ends every
// note of the channel.
class SoundingNotes {
public:
    // Follows the events not seen yet; returns how many notes they started.
    int Follow(const std::vector<winmm_virtual::CapturedEvent>& events)
    {
        int started = 0;
        for (; seen_ < events.size(); ++seen_) {
            const auto& event = events[seen_];
            const int channel = event.status & 0x0F;
            const int kind = event.status & 0xF0;
            if (kind == 0x90 && event.data2 > 0) {
                sounding_.insert({channel, event.data1});
                ++started;
            } else if (kind == 0x80 || kind == 0x90) {
                sounding_.erase({channel, event.data1});
            } else if (kind == 0xB0 && (event.data1 == 123 || event.data1 == 120)) {
                std::erase_if(sounding_, [channel](const auto& note) { return note.first == channel; });
            }
        }
        return started;
    }
    const std::set<std::pair<int, int>>& Sounding() const { return sounding_; }

private:
    std::size_t seen_ = 0;
    std::set<std::pair<int, int>> sounding_;
};

class OperatorStorm : public QmlTest {
protected:
    class Operator;
};

// The operator: one window on the demo show and the random sequence that drives it.
class OperatorStorm::Operator {
public:
    Operator(QQmlEngine* engine, unsigned long long seed)
        : seed_(seed), random_(seed),
          show_(engine, false, {},
                [](QObject* view, QQmlEngine* qml, std::shared_ptr<Interface> engine,
                   std::shared_ptr<brix::AppSettings> settings) {
                    return std::make_unique<brix::qt::MixerControllerTW>(view, qml, std::move(engine),
                                                                         std::move(settings));
                })
    {
        QObject::connect(show_.controller.get(), &MusicalMainController::controllerCreated, show_.controller.get(),
                         [this](const QString& name, QObject* controller) { Announced(name, controller); });
    }

    ~Operator()
    {
        show_.controller.reset();
        musical_test::RunDeferredDeletes();
    }

    // Sets the show up once more so that its controllers are announced, then runs the steps. Returns
    // the first fault, naming the seed, step and action; empty when all steps ran clean.
    std::string Run(int steps)
    {
        if (const ::testing::AssertionResult loaded = show_.WaitForSongShown("1"); !loaded)
            return std::string("the demo show did not load: ") + loaded.message();
        show_.controller->SetupShow();
        if (std::string fault = CheckStep(kNoDialog); !fault.empty())
            return Fault(0, "set-up", fault);
        const std::vector<Action> actions = Actions();
        int totalWeight = 0;
        for (const Action& action : actions)
            totalWeight += action.weight;
        for (int step = 1; step <= steps; ++step) {
            int pick = Uniform(0, totalWeight - 1);
            const Action* chosen = &actions.front();
            for (const Action& action : actions) {
                if (pick < action.weight) {
                    chosen = &action;
                    break;
                }
                pick -= action.weight;
            }
            detail_.clear();
            std::printf("[operator seed %llu] step %d: %s\n", seed_, step, chosen->name);
            std::fflush(stdout);
            Titles allowed = kNoDialog;
            const std::vector<CL::SongLog> before = EditedSongs();
            const std::string shownBefore = show_.controller->GetShownSong();
            const std::string loadedBefore = Engine().GetCurrentSongNumber();
            std::string fault = chosen->run(allowed);
            // Lets playback go on between the operator's moves.
            QTest::qWait(Uniform(0, 150));
            // The window and the engine parted on the song at some moment of the step (the checks
            // leave them agreeing at its start only when no load came meanwhile).
            const bool songsParted = shownBefore != loadedBefore || Engine().GetCurrentSongNumber() != loadedBefore ||
                                     show_.controller->GetShownSong() != shownBefore;
            if (fault.empty())
                fault = CheckStep(allowed, songsParted);
            if (!fault.empty())
                return Fault(step, chosen->name + detail_, fault);
            if (EditedSongs() != before)
                ++changes_;
        }
        if (std::string fault = Stop(); !fault.empty())
            return Fault(steps, "the closing stop", fault);
        std::printf("[operator seed %llu] %d steps clean, %d changed the log, %zu notes played; dialogs:", seed_,
                    steps, changes_, show_.NoteOns());
        for (const auto& [title, count] : dialogTally_)
            std::printf(" \"%s\" %d", qPrintable(title), count);
        std::printf("\n[operator seed %llu] checks run:", seed_);
        for (std::size_t check = 0; check < ran_.size(); ++check)
            std::printf(" \"%s\" %d", kCheckNames[check], ran_[check]);
        std::printf("\n");
        std::fflush(stdout);
        for (std::size_t check = 0; check < ran_.size(); ++check)
            if (ran_[check] == 0)
                return "seed " + std::to_string(seed_) + ", " + std::to_string(steps) + " steps: the check \"" +
                       kCheckNames[check] + "\" never ran";
        return {};
    }

private:
    struct Action {
        const char* name;
        int weight;
        // Runs the step; sets the dialogs it may raise; returns a fault it found itself.
        std::function<std::string(Titles& allowed)> run;
    };
    struct Dialog {
        QString type;
        QString title;
        QString text;
    };

    std::string Fault(int step, const std::string& action, const std::string& fault) const
    {
        std::ostringstream text;
        text << "seed " << seed_ << ", step " << step << " (" << action << "): " << fault
             << "\n  again: musical_ui_operator_tests --seed=" << seed_ << " --steps=" << step;
        return text.str();
    }

    void Announced(const QString& name, QObject* controller)
    {
        announced_[name] = controller;
        ++announcements_[name];
        if (name == QLatin1String("Dialog")) {
            auto* dialog = qobject_cast<brix::qt::QmlController*>(controller);
            QObject* window = dialog == nullptr ? nullptr : dialog->GetQmlObject();
            dialogs_.push_back({window == nullptr ? QString() : window->property("type").toString(),
                                window == nullptr ? QString() : window->property("title").toString(),
                                window == nullptr ? QString() : window->property("text").toString()});
        }
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double UniformReal(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    Interface& Engine() const { return show_.Engine(); }
    QObject* Window() const { return show_.Window(); }
    QObject* Find(const char* name) const { return FindByName(Window(), QString::fromLatin1(name)); }
    void Signal(QObject* target, const char* signal) const { QMetaObject::invokeMethod(target, signal); }

    template <class Controller = brix::qt::QmlController>
    Controller* Latest(const char* name) const
    {
        const auto found = announced_.find(QString::fromLatin1(name));
        return found == announced_.end() ? nullptr : qobject_cast<Controller*>(found->second.data());
    }
    QObject* WindowOf(const char* name) const
    {
        auto* controller = Latest(name);
        return controller == nullptr ? nullptr : controller->GetQmlObject();
    }

    // The song logs the editor holds.
    std::vector<CL::SongLog> EditedSongs() const
    {
        const CL::Editor* editor = Engine().GetChangeLogEditor();
        return editor == nullptr ? std::vector<CL::SongLog>() : editor->GetChangeLog().GetSongLogs();
    }

    std::uint32_t SongLength() const
    {
        return std::max(1u, Engine().GetSongLength(Engine().GetCurrentSongNumber()));
    }
    int RandomTick() { return Uniform(0, static_cast<int>(SongLength()) - 1); }

    // ---- the operator's moves

    std::vector<Action> Actions()
    {
        const auto window = [this](const char* signal) {
            return [this, signal](Titles&) {
                Signal(Window(), signal);
                return std::string();
            };
        };
        const auto menu = [this](const char* signal) {
            return [this, signal](Titles&) {
                Signal(Find("responsiveMenu"), signal);
                return std::string();
            };
        };
        std::vector<Action> actions{
            {"play", 8, window("play")},
            {"pause", 3, window("pause")},
            {"play or pause", 2, menu("playPause")},
            {"stop", 5, [this](Titles&) { return Stop(); }},
            {"continue", 3, menu("continuePlay")},
            {"release the flow", 2, window("continueFlow")},
            {"fade", 2,
             [this](Titles&) {
                 const int ms = Uniform(50, 800);
                 detail_ = " " + std::to_string(ms) + " ms";
                 QMetaObject::invokeMethod(Window(), "fade", Q_ARG(int, ms));
                 return std::string();
             }},
            {"fade to stop", 1,
             [this](Titles&) {
                 show_.controller->FadeToStop_(Uniform(50, 800));
                 return std::string();
             }},
            {"next song", 2, window("nextSong")},
            {"previous song", 2, window("prevSong")},
            {"next bar", 3, menu("nextBar")},
            {"previous bar", 3, menu("previousBar")},
            {"next marker", 2, menu("nextMarker")},
            {"previous marker", 2, menu("previousMarker")},
            {"bar start", 1, menu("jumpToBarStart")},
            {"seek", 4,
             [this](Titles&) {
                 const int tick = Uniform(-100, static_cast<int>(SongLength()) + 2000);
                 detail_ = " to " + std::to_string(tick);
                 show_.controller->SeekToTick_(tick);
                 return std::string();
             }},
            {"jump to bar", 3,
             [this](Titles&) {
                 static const char* const odd[] = {"", "0", "-3", "abc", "99999", "4.5"};
                 const QString bar = Chance(70) ? QString::number(Uniform(1, 60))
                                                : QString::fromLatin1(odd[Uniform(0, 5)]);
                 detail_ = " \"" + bar.toStdString() + "\"";
                 QMetaObject::invokeMethod(Window(), "jumpToBar", Q_ARG(QString, bar));
                 return std::string();
             }},
            {"nudge the playhead", 2,
             [this](Titles&) {
                 show_.controller->JumpPlayheadByTicks_(Uniform(-4000, 4000));
                 return std::string();
             }},
            {"tempo", 3,
             [this](Titles&) {
                 return MixerView("tempoScaleSet", Uniform(-50, 50));
             }},
            {"transposition", 3,
             [this](Titles&) {
                 return MixerView("transposeSet", Uniform(-6, 6));
             }},
            {"mixer track", 4,
             [this](Titles& allowed) {
                 return MixerChange(allowed, MixerSong(), [this] { return MixerTrack(); });
             }},
            {"mixer reset or click volume", 1,
             [this](Titles& allowed) {
                 if (Chance(50)) {
                     // As the button asks: for the song whose rows the mixer has drawn.
                     QObject* view = Find("mixerView");
                     const QString drawn = view == nullptr ? QString() : view->property("drawnSong").toString();
                     return MixerChange(allowed, drawn, [this, view, drawn] {
                         detail_ = " reset";
                         if (view != nullptr)
                             QMetaObject::invokeMethod(view, "resetMixerClicked", Q_ARG(QString, drawn));
                         return std::string();
                     });
                 }
                 return MixerView("clickVolumeSet", UniformReal(-15.0, 0.0));
             }},
            {"new event with a tool", 8, [this](Titles& allowed) { return NewEvent(allowed); }},
            {"edit an event with its tool", 6, [this](Titles& allowed) { return EditEvent(allowed); }},
            {"OK on an event's tool without a change", 5, [this](Titles&) { return OkUnchanged(); }},
            {"OK or Cancel on a tool left open", 3, [this](Titles& allowed) { return OpenTool(allowed); }},
            {"select an event", 4, [this](Titles&) { return SelectSomething(); }},
            {"drag an event on the timeline", 4, [this](Titles& allowed) { return Drag(allowed); }},
            {"delete", 4,
             [this](Titles& allowed) {
                 SelectSomething();
                 allowed = kEditRefused;
                 if (Chance(50))
                     Signal(Find("responsiveMenu"), "deleteSelected");
                 else
                     Signal(Find("editBar"), "deleteButton");
                 return std::string();
             }},
            {"undo", 4, menu("undo")},
            {"redo", 3, menu("redo")},
            {"save", 3, [this](Titles& allowed) { return Save(allowed); }},
            {"share (no server)", 2, [this](Titles& allowed) { return Share(allowed); }},
            {"load an older version", 2, [this](Titles& allowed) { return LoadVersion(allowed); }},
            {"open and close a manager window", 3, [this](Titles&) { return ManagerWindow(); }},
            {"set the show up again", 1,
             [this](Titles&) {
                 show_.controller->SetupShow();
                 return std::string();
             }},
        };
        return actions;
    }

    std::string Stop()
    {
        Signal(Window(), "stop");
        if (!WaitFor([this] { return Engine().IsStopped(); }, seconds(5)))
            return "the engine did not stop";
        // What the player sent before it stopped, and the ends of its notes, reach the device within a
        // while.
        int started = 0;
        const bool silent = WaitFor(
            [this, &started] {
                started += notes_.Follow(show_.device.GetEvents());
                return notes_.Sounding().empty();
            },
            seconds(5));
        if (started > 0)
            Ran(Check::kSilenceAfterStop);
        if (!silent) {
            std::ostringstream text;
            text << notes_.Sounding().size() << " notes still sound after Stop, e.g. channel "
                 << notes_.Sounding().begin()->first + 1 << " note " << notes_.Sounding().begin()->second;
            return text.str();
        }
        return {};
    }

    // The song whose mix the mixer view shows; empty without a mixer.
    QString MixerSong() const
    {
        QObject* view = Find("mixerView");
        QObject* model = view == nullptr ? nullptr : view->property("mixerModel").value<QObject*>();
        return model == nullptr ? QString() : model->property("song").toString();
    }

    // A change of the mix of the song `shown` (the song its control was drawn for). It may be refused
    // only where the engine had loaded another song than that one, before or while the change was made;
    // the refusal names the two, and it is told in the mixer (its notice), never in a dialog.
    std::string MixerChange(Titles& allowed, const QString& shown, const std::function<std::string()>& change)
    {
        allowed = kNoDialog;
        QObject* view = Find("mixerView");
        if (view != nullptr)
            view->setProperty("notice", QString());
        const QString before = QString::fromStdString(Engine().GetCurrentSongNumber());
        std::string fault = change();
        const QString after = QString::fromStdString(Engine().GetCurrentSongNumber());
        detail_ += " (song " + before.toStdString() + " loaded, " + after.toStdString() + " after; the mixer shows " +
                   shown.toStdString() + ")";
        const QString notice = view == nullptr ? QString() : view->property("notice").toString();
        if (!fault.empty() || notice.isEmpty())
            return fault;
        for (const QString& loaded : {before, after}) {
            if (loaded != shown &&
                notice == QStringLiteral("The mixer change was not made: song %1 was loaded while the mixer "
                                         "showed song %2.")
                              .arg(loaded, shown))
                return {};
        }
        return "a mixer change was refused though the engine had not left the song the mixer shows, or the "
               "refusal names other songs: " + notice.toStdString();
    }

    std::string MixerView(const char* signal, double value)
    {
        detail_ = " " + std::to_string(value);
        QObject* view = Find("mixerView");
        if (view == nullptr)
            return "the window has no mixer view";
        QMetaObject::invokeMethod(view, signal, Q_ARG(double, value));
        return {};
    }

    // A move on one track of the mixer: volume, pan, program, mute or solo.
    std::string MixerTrack()
    {
        QObject* view = Find("mixerView");
        if (view == nullptr)
            return "the window has no mixer view";
        const std::vector<QQuickItem*> tracks =
            DemoShowWindow::ItemsBelow(qobject_cast<QQuickItem*>(view), [](QQuickItem* item) {
                return item->metaObject()->indexOfSignal("volumeSet(double)") >= 0;
            });
        if (tracks.empty())
            return {};
        QQuickItem* track = tracks[static_cast<std::size_t>(Uniform(0, static_cast<int>(tracks.size()) - 1))];
        switch (Uniform(0, 4)) {
        case 0:
            detail_ = " volume";
            QMetaObject::invokeMethod(track, "volumeSet", Q_ARG(double, UniformReal(0.0, 1.2)));
            break;
        case 1:
            detail_ = " pan";
            QMetaObject::invokeMethod(track, "panSet", Q_ARG(double, UniformReal(-1.2, 1.2)));
            break;
        case 2:
            detail_ = " program";
            QMetaObject::invokeMethod(track, "instrumentSet", Q_ARG(int, Uniform(-1, 130)));
            break;
        case 3:
            detail_ = " mute";
            Signal(track, "muteClicked");
            break;
        default:
            detail_ = " solo";
            Signal(track, "soloClicked");
            break;
        }
        return {};
    }

    struct ToolKind {
        const char* name;
        const char* button;
        bool range;
    };
    static constexpr std::array<ToolKind, 9> kTools{{
        {"CaesuraTool", "caesuraButtonPressed", false},
        {"MarkerTool", "markerButtonPressed", false},
        {"ClickTool", "clickButtonPressed", true},
        {"CutTool", "cutButtonPressed", true},
        {"RepeatTool", "repeatButtonPressed", true},
        {"SkipTool", "skipButtonPressed", true},
        {"TempoTool", "tempoButtonPressed", true},
        {"TransposeTool", "transposeButtonPressed", true},
        {"VampTool", "vampButtonPressed", true},
    }};

    // OK (the window's values, a marker with a name of its own) or Cancel on the tool's window, or
    // the window left open for a later step (when `mayLeave`).
    void OkOrCancel(const char* tool, Titles& allowed, bool mayLeave = true)
    {
        QObject* window = WindowOf(tool);
        if (window == nullptr || !window->property("visible").toBool())
            return;
        const int choice = Uniform(mayLeave ? 0 : 20, 99);
        if (choice < 20) {
            detail_ += ", left open";
            return;
        }
        if (choice < 40) {
            detail_ += ", Cancel";
            QMetaObject::invokeMethod(window, "close");
            return;
        }
        detail_ += ", OK";
        allowed = kEditRefused;
        if (std::string(tool) == "MarkerTool" && !window->property("isEdit").toBool()) {
            QObject* panel = FindByName(window, QStringLiteral("barAndBeatPanel"));
            const QString bar = panel == nullptr ? QStringLiteral("1") : panel->property("inBar").toString();
            QMetaObject::invokeMethod(window, "createMarkerRequest", Q_ARG(QString, bar), Q_ARG(int, 1),
                                      Q_ARG(QString, QStringLiteral("Mark %1").arg(Uniform(1, 99))));
        } else {
            QMetaObject::invokeMethod(window, "okay");
        }
        // A refused edit leaves the window open; the operator closes it.
        if (QObject* open = WindowOf(tool); open != nullptr && open->property("visible").toBool() && Chance(50))
            QMetaObject::invokeMethod(open, "close");
    }

    // OK or Cancel on a tool window that an earlier step left open, whatever happened since.
    std::string OpenTool(Titles& allowed)
    {
        std::vector<const char*> open;
        for (const ToolKind& tool : kTools)
            if (QObject* window = WindowOf(tool.name); window != nullptr && window->property("visible").toBool())
                open.push_back(tool.name);
        if (open.empty()) {
            detail_ = " (none open)";
            return {};
        }
        const char* tool = open[static_cast<std::size_t>(Uniform(0, static_cast<int>(open.size()) - 1))];
        detail_ = std::string(" ") + tool;
        OkOrCancel(tool, allowed, false);
        return {};
    }

    std::string NewEvent(Titles& allowed)
    {
        const ToolKind& tool = kTools[static_cast<std::size_t>(Uniform(0, static_cast<int>(kTools.size()) - 1))];
        const int start = RandomTick();
        detail_ = std::string(" ") + tool.name + " at " + std::to_string(start);
        if (tool.range) {
            const int end = start + Uniform(1, 8 * 1920);
            QMetaObject::invokeMethod(Window(), tool.button, Q_ARG(int, start), Q_ARG(int, end));
        } else {
            QMetaObject::invokeMethod(Window(), tool.button, Q_ARG(int, start));
        }
        OkOrCancel(tool.name, allowed);
        return {};
    }

    // Selects a random change-log item of the timeline or row of the marker or event list.
    std::string SelectSomething()
    {
        const std::vector<QQuickItem*> items = show_.TimelineItems();
        if (!items.empty() && Chance(60)) {
            QQuickItem* item = items[static_cast<std::size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
            detail_ += " (timeline item at " + std::to_string(std::lround(item->property("basePosition").toDouble() * 25)) + ")";
            QMetaObject::invokeMethod(item, "clicked");
            return {};
        }
        const bool markers = Chance(40);
        QObject* list = Find(markers ? "markerList" : "eventList");
        auto* model = qobject_cast<QAbstractItemModel*>(
            Window()->property(markers ? "markerListModel" : "eventListModel").value<QObject*>());
        if (list == nullptr || model == nullptr || model->rowCount() == 0)
            return {};
        const int row = Uniform(0, model->rowCount() - 1);
        detail_ += std::string(" (") + (markers ? "marker" : "event") + " row " + std::to_string(row) + ")";
        list->setProperty("currentIndex", row);
        if (markers)
            QMetaObject::invokeMethod(list, "itemClicked", Q_ARG(int, row));
        return {};
    }

    // Drags a change-log item of the timeline along its row, or a region's end, as a release reports it
    // (in unscaled pixels of 25 ticks).
    std::string Drag(Titles& allowed)
    {
        const std::vector<QQuickItem*> items = show_.TimelineItems();
        if (items.empty())
            return {};
        QQuickItem* item = items[static_cast<std::size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
        const double from = item->property("basePosition").toDouble();
        const int by = Uniform(-160, 160);
        allowed = kEditRefused;
        detail_ = " from " + std::to_string(std::lround(from * 25)) + " by " + std::to_string(by * 25);
        if (item->metaObject()->indexOfSignal("dragged(double,double,bool,bool)") >= 0) {
            const double width = item->property("baseWidth").toDouble();
            switch (Uniform(0, 2)) {
            case 0:
                QMetaObject::invokeMethod(item, "dragged", Q_ARG(double, from + by), Q_ARG(double, from + width + by),
                                          Q_ARG(bool, false), Q_ARG(bool, false));
                break;
            case 1:
                detail_ += " (left end)";
                QMetaObject::invokeMethod(item, "dragged", Q_ARG(double, std::min(from + by, from + width - 3)),
                                          Q_ARG(double, from + width), Q_ARG(bool, true), Q_ARG(bool, false));
                break;
            default:
                detail_ += " (right end)";
                QMetaObject::invokeMethod(item, "dragged", Q_ARG(double, from),
                                          Q_ARG(double, std::max(from + width + by, from + 3)), Q_ARG(bool, false),
                                          Q_ARG(bool, true));
                break;
            }
        } else {
            QMetaObject::invokeMethod(item, "dragged", Q_ARG(double, from + by), Q_ARG(double, from + by));
        }
        return {};
    }

    std::string EditEvent(Titles& allowed)
    {
        SelectSomething();
        std::set<QString> before;
        for (const ToolKind& tool : kTools)
            if (QObject* window = WindowOf(tool.name))
                before.insert(QString::fromLatin1(tool.name) + QString::number(reinterpret_cast<quintptr>(window)));
        if (Chance(50)) {
            detail_ += ", Edit";
            Signal(Find("editBar"), "editButton");
        } else {
            detail_ += ", double click";
            show_.controller->onEditDoubleClicked();
        }
        for (const ToolKind& tool : kTools) {
            QObject* window = WindowOf(tool.name);
            if (window != nullptr &&
                before.count(QString::fromLatin1(tool.name) + QString::number(reinterpret_cast<quintptr>(window))) == 0) {
                detail_ += std::string(" opened ") + tool.name;
                OkOrCancel(tool.name, allowed);
                break;
            }
        }
        return {};
    }

    // Whether the click tool offers the value of the click of the event list's row.
    bool ClickValueOffered(QObject* window, int row) const
    {
        auto* events = qobject_cast<brix::qt::EventListModel*>(Window()->property("eventListModel").value<QObject*>());
        const std::string song = Engine().GetCurrentSongNumber();
        const CL::ChangeLog& log = Engine().GetChangeLogEditor()->GetChangeLog();
        if (events == nullptr || row >= static_cast<int>(events->Rows().size()) || !log.HasSongLog(song))
            return false;
        const std::uint32_t start = events->Rows()[static_cast<std::size_t>(row)].item.startTick;
        for (const CL::Click& click : log.GetSongLog(song).GetClicks()) {
            if (click.start() == start)
                return window->property("clickCountModel").toList().contains(QVariant(click.int_value()));
        }
        return false;
    }

    // Opens the tool of a random event of the marker or event list from the edit bar and presses OK
    // without changing anything: the event stays as it was, listed where it was, with no step to undo
    // and no edit to save, and no dialog.
    std::string OkUnchanged()
    {
        const bool markers = Chance(30);
        QObject* list = Find(markers ? "markerList" : "eventList");
        auto* model = qobject_cast<QAbstractItemModel*>(
            Window()->property(markers ? "markerListModel" : "eventListModel").value<QObject*>());
        if (list == nullptr || model == nullptr || model->rowCount() == 0) {
            detail_ = " (no event)";
            return {};
        }
        const int row = Uniform(0, model->rowCount() - 1);
        detail_ = std::string(" (") + (markers ? "marker" : "event") + " row " + std::to_string(row) + ")";
        list->setProperty("currentIndex", row);
        if (markers)
            QMetaObject::invokeMethod(list, "itemClicked", Q_ARG(int, row));
        const std::map<QString, int> before = announcements_;
        Signal(Find("editBar"), "editButton");
        const ToolKind* opened = nullptr;
        const auto count = [](const std::map<QString, int>& counts, const char* name) {
            const auto found = counts.find(QString::fromLatin1(name));
            return found == counts.end() ? 0 : found->second;
        };
        for (const ToolKind& tool : kTools) {
            if (count(announcements_, tool.name) != count(before, tool.name))
                opened = &tool;
        }
        if (opened == nullptr) {
            auto* events = qobject_cast<brix::qt::EventListModel*>(model);
            const int code = markers || events == nullptr ? 0 : events->Rows()[static_cast<std::size_t>(row)].item.code;
            if (code == kOscCode) {
                detail_ += ", an OSC cue: no tool while OSC is off";
                return {};
            }
            return "Edit on the selected " + std::string(markers ? "marker" : "event of code " + std::to_string(code)) +
                   " opened no tool";
        }
        detail_ += std::string(" ") + opened->name;
        QObject* window = WindowOf(opened->name);
        if (!window->property("isEdit").toBool())
            return std::string(opened->name) + " opened for a new event";
        // A click whose value its range no longer offers opens on the first value offered.
        if (std::string(opened->name) == "ClickTool" && !ClickValueOffered(window, row)) {
            detail_ += ", its click value not offered: Cancel";
            QMetaObject::invokeMethod(window, "close");
            return {};
        }
        const CL::Editor& editor = *Engine().GetChangeLogEditor();
        const std::vector<CL::SongLog> logs = EditedSongs();
        const bool unsaved = show_.controller->HasUnsavedEdits();
        const bool canUndo = editor.CanUndo();
        const bool canRedo = editor.CanRedo();
        detail_ += ", OK";
        const std::string loaded = Engine().GetCurrentSongNumber();
        QMetaObject::invokeMethod(window, "okay");
        // Where the engine had loaded another song than the window showed, the OK is refused (which
        // the dialog check allows) and its tool stays open.
        if (editor.GetSelectedSongNumber() != loaded || Engine().GetCurrentSongNumber() != loaded) {
            detail_ += ", the engine loaded another song";
            if (QObject* open = WindowOf(opened->name); open != nullptr && open->property("visible").toBool())
                QMetaObject::invokeMethod(open, "close");
            return {};
        }
        if (EditedSongs() != logs)
            return "OK without a change changed the log";
        if (show_.controller->HasUnsavedEdits() != unsaved)
            return "OK without a change marked the edits unsaved";
        if (editor.CanUndo() != canUndo || editor.CanRedo() != canRedo)
            return "OK without a change left a step in the history";
        if (QObject* left = WindowOf(opened->name); left != nullptr && left->property("visible").toBool())
            return std::string(opened->name) + " stayed open after OK";
        Ran(Check::kUnchangedOkKeepsTheLog);
        return {};
    }

    QQuickItem* EditBarButton(const char* control) const
    {
        QObject* bar = Find("editBar");
        return bar == nullptr ? nullptr : bar->property(control).value<QQuickItem*>();
    }

    std::string Save(Titles&)
    {
        QQuickItem* save = EditBarButton("saveControl");
        if (save == nullptr || !save->isEnabled()) {
            detail_ = " (Save is off)";
            return {};
        }
        const std::size_t dialogs = dialogs_.size();
        Signal(Find("editBar"), "saveButton");
        if (dialogs_.size() == dialogs || dialogs_.back().title != QLatin1String("Save Complete"))
            return {};  // the dialog check names what came instead
        // The saved file is the show's latest, which the next start loads, and reads back as the log the
        // editor holds.
        const std::string file = Engine().GetChangelogFilename();
        const auto latest = CL::FindLatestLogDataFile(Engine().GetShowDirectory());
        if (!latest || *latest != std::filesystem::path(file))
            return "Save wrote " + file + " but the show's latest log is " + (latest ? latest->string() : "none");
        try {
            const CL::ChangeLog read = CL::ReadLogDataFile(file);
            const CL::ChangeLog& edited = Engine().GetChangeLogEditor()->GetChangeLog();
            if (read.GetSongLogs() != edited.GetSongLogs())
                return "the saved log " + file + " reads back with other song logs";
            if (read.GetNetworks() != edited.GetNetworks())
                return "the saved log " + file + " reads back with other networks";
            if (!(read.GetVersion() == edited.GetVersion()))
                return "the saved log " + file + " reads back with another version";
        } catch (const std::exception& e) {
            return "the saved log " + file + " does not read back: " + e.what();
        }
        Ran(Check::kSavedLogReadsBack);
        return {};
    }

    std::string Share(Titles& allowed)
    {
        QQuickItem* share = EditBarButton("shareControl");
        if (share == nullptr || !share->isEnabled()) {
            detail_ = " (Share is off)";
            return {};
        }
        allowed = {QStringLiteral("Server Error on Save"), QStringLiteral("Save and Share Failed")};
        Signal(Find("editBar"), "shareButton");
        return {};
    }

    std::string LoadVersion(Titles&)
    {
        Signal(Window(), "changelogManagerOpened");
        auto* manager = Latest<brix::qt::ChangelogManagerController>("ChangelogManager");
        if (manager == nullptr || manager->GetQmlObject() == nullptr)
            return "the Event Log Manager did not open";
        const int rows = manager->LocalModel().rowCount();
        if (rows == 0) {
            detail_ = " (none saved)";
            QMetaObject::invokeMethod(manager->GetQmlObject(), "close");
            return {};
        }
        const int row = Uniform(0, rows - 1);
        detail_ = " " + manager->LocalModel().GetVersionText(row).toStdString();
        QMetaObject::invokeMethod(manager->GetQmlObject(), "loadSelectedLocal", Q_ARG(int, row));
        return {};
    }

    std::string ManagerWindow()
    {
        struct Manager {
            const char* name;
            std::function<void()> open;
        };
        const Manager managers[] = {
            {"MidiManager", [this] { Signal(Find("responsiveMenu"), "midiCommandsClicked"); }},
            {"AudioManager", [this] { Signal(Find("responsiveMenu"), "audioManagerClicked"); }},
            {"OscManager", [this] { Signal(Find("responsiveMenu"), "oscManagerClicked"); }},
            {"OutputPathsManager", [this] { Signal(Window(), "outputPathsOpened"); }},
            {"ChangelogManager", [this] { Signal(Window(), "changelogManagerOpened"); }},
        };
        const Manager& manager = managers[Uniform(0, static_cast<int>(std::size(managers)) - 1)];
        detail_ = std::string(" ") + manager.name;
        manager.open();
        if (QObject* window = WindowOf(manager.name); window != nullptr && Chance(80))
            QMetaObject::invokeMethod(window, "close");
        return {};
    }

    // ---- the checks after every step

    // Whether the dialog refuses an edit because the engine had loaded another song than the window
    // showed (the song's work, which selects that song for editing, had not run).
    static bool RefusedForASongLoad(const Dialog& dialog)
    {
        static const QRegularExpression refusal(
            QStringLiteral("^The edit was not made: song (\\S+) was loaded while the window showed (?:no song|song (\\S+))\\.$"));
        const QRegularExpressionMatch match = refusal.match(dialog.text);
        return kEditRefused.count(dialog.title) > 0 && match.hasMatch() &&
               match.captured(1) != match.captured(2);
    }

    // songsParted: the window and the engine parted on the song during the step, where an edit may be
    // refused for it whatever the step.
    std::string CheckStep(const Titles& allowed, bool songsParted = false)
    {
        for (const Dialog& dialog : dialogs_) {
            ++dialogTally_[dialog.title];
            Ran(Check::kDialogs);
            // Notes and confirmations may come with any step; an error or warning only where allowed.
            if (dialog.type != QLatin1String("info") && allowed.count(dialog.title) == 0 &&
                !(songsParted && RefusedForASongLoad(dialog)))
                return "an " + dialog.type.toStdString() + " dialog \"" + dialog.title.toStdString() +
                       "\" was shown: " + dialog.text.toStdString();
        }
        dialogs_.clear();
        QStringList warnings = musical_test::TakeQtWarnings();
        Ran(Check::kQtWarnings);
        if (!warnings.isEmpty())
            return "Qt warned: " + warnings.join(QStringLiteral(" | ")).toStdString();

        // A song change reaches the views through the song's work, which waits until the new mixer's
        // rows are drawn: they are compared with the engine once the window shows the song it has
        // loaded (the engine may load another meanwhile), and must agree within the bound of that work.
        std::string mismatch;
        std::set<Check> reached;
        if (!WaitFor(
                [&] {
                    reached.clear();
                    mismatch = show_.SongNotShown();
                    if (mismatch.empty())
                        mismatch = Disagreement(reached);
                    return mismatch.empty();
                },
                musical_test::kSongWorkWait))
            return "after " + std::to_string(musical_test::kSongWorkWait.count()) + " s, " + mismatch;
        for (Check check : reached)
            Ran(check);
        return {};
    }

    void Ran(Check check) { ++ran_[static_cast<std::size_t>(check)]; }

    // The first way the window disagrees with the editor or the engine; adds to `reached` the checks it
    // got to.
    std::string Disagreement(std::set<Check>& reached) const
    {
        CL::Editor* editor = Engine().GetChangeLogEditor();
        if (editor == nullptr)
            return "the engine has no change-log editor";
        const std::string song = Engine().GetCurrentSongNumber();
        if (editor->GetSelectedSongNumber() != song)
            return "the editor edits song " + editor->GetSelectedSongNumber() + " while song " + song + " is loaded";
        const CL::ChangeLog& log = editor->GetChangeLog();
        if (!log.HasSongLog(song))
            return {};
        const CL::SongLog& edited = log.GetSongLog(song);
        reached.insert(Check::kEnginePlaysTheLog);
        if (!(Engine().GetSongLog() == edited))
            return "the engine plays another log of song " + song + " than the editor holds";

        // The event list: a row for each panel event of the song, in its order.
        auto* events = qobject_cast<brix::qt::EventListModel*>(Window()->property("eventListModel").value<QObject*>());
        auto* markers =
            qobject_cast<brix::qt::MarkerListModel*>(Window()->property("markerListModel").value<QObject*>());
        if (events == nullptr || markers == nullptr)
            return "the window has no event or marker list";
        std::vector<brix::qt::EventInfoItem> expectedEvents;
        for (const auto& event : Engine().GetChangeLogPanelEvents())
            expectedEvents.push_back(brix::qt::EventInfoItem::FromEvent(*event));
        std::vector<brix::qt::EventInfoItem> shownEvents;
        for (const auto& row : events->Rows())
            shownEvents.push_back(row.item);
        if (shownEvents != expectedEvents)
            return "the event list shows " + std::to_string(shownEvents.size()) + " rows for " +
                   std::to_string(expectedEvents.size()) + " events of song " + song + " (or other values)";
        std::vector<std::pair<std::string, std::uint32_t>> expectedMarkers;
        for (const auto& marker : Engine().GetMarkers())
            expectedMarkers.emplace_back(CL::Marker(*marker).value(), marker->start());
        std::vector<std::pair<std::string, std::uint32_t>> shownMarkers;
        for (const auto& row : markers->Rows())
            shownMarkers.emplace_back(row.name, row.tick);
        if (shownMarkers != expectedMarkers)
            return "the marker list shows " + std::to_string(shownMarkers.size()) + " rows for " +
                   std::to_string(expectedMarkers.size()) + " markers of song " + song + " (or other values)";

        // The timeline: an item for each change-log event of the song.
        auto* timeline = Latest<brix::qt::TimelineController>("Timeline");
        if (timeline == nullptr)
            return "no timeline was announced";
        std::vector<Shown> items;
        const auto add = [&items](const auto& controllers) {
            for (const auto& item : controllers)
                if (item->GetEvent() != nullptr)
                    items.push_back(ShownOf(*item->GetEvent()));
        };
        add(timeline->GetRegions());
        add(timeline->GetCaesuras());
        add(timeline->GetMarkers());
        add(timeline->GetOscGlyphs());
        std::sort(items.begin(), items.end());
        const std::vector<Shown> expectedItems = TimelineEventsOf(edited);
        if (items != expectedItems)
            return "the timeline shows" + Describe(items) + "\n  the editor holds" + Describe(expectedItems);
        reached.insert(Check::kViewsShowTheLog);

        // Save is on exactly while there are unsaved edits (in edit mode).
        QQuickItem* save = EditBarButton("saveControl");
        if (save == nullptr || !show_.controller->GetAdminPermission())
            return {};
        reached.insert(Check::kSaveState);
        if (save->isEnabled() != show_.controller->HasUnsavedEdits())
            return std::string("Save is ") + (save->isEnabled() ? "on" : "off") + " while the edits are " +
                   (show_.controller->HasUnsavedEdits() ? "unsaved" : "saved");
        return {};
    }

    const unsigned long long seed_;
    std::mt19937_64 random_;
    DemoShowWindow show_;
    std::map<QString, QPointer<QObject>> announced_;
    std::map<QString, int> announcements_;
    std::vector<Dialog> dialogs_;
    std::map<QString, int> dialogTally_;
    std::array<int, kCheckNames.size()> ran_{};
    int changes_ = 0;
    SoundingNotes notes_;
    // What the current step chose, for the report.
    std::string detail_;
};

// One test per checked seed, so that CTest runs them side by side, each well within its time limit
// under the sanitizers. A seed given on the command line runs once, in the first of them.
class OperatorStormSeed : public OperatorStorm, public ::testing::WithParamInterface<unsigned long long> {};

TEST_P(OperatorStormSeed, RandomOperatorStepsKeepTheWindowTheEngineAndTheDeviceInStep)
{
    unsigned long long seed = GetParam();
    int steps = kDefaultSteps;
    try {
        if (const auto given = ReadSetting(kSeedSetting)) {
            if (seed != kCheckedSeeds.front())
                GTEST_SKIP() << "the seed given runs once";
            seed = *given;
        }
        steps = static_cast<int>(ReadSetting(kStepsSetting).value_or(kDefaultSteps));
    } catch (const std::invalid_argument& e) {
        FAIL() << e.what();
    }
    std::printf("[operator] seed %llu, %d steps\n", seed, steps);
    std::string fault;
    {
        Operator op(Engine(), seed);
        fault = op.Run(steps);
    }
    if (!fault.empty())
        ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(CheckedSeeds, OperatorStormSeed, ::testing::ValuesIn(kCheckedSeeds));

// The seed and the number of steps are read whole, or refused: a typo never runs another sequence
// than the one asked for.
TEST(OperatorSettings, ReadsAWholeNumberInRangeOrRefusesIt)
{
    const auto none = std::nullopt;
    const QByteArray empty;
    struct Case {
        const char* what;
        const Setting& setting;
        QStringList arguments;
        std::optional<QByteArray> environment;
        std::optional<unsigned long long> expected;  // nothing: not given
        bool refused;
    };
    const Case cases[] = {
        {"neither given", kStepsSetting, {}, none, none, false},
        {"on the command line", kStepsSetting, {"--seed=3", "--steps=400"}, none, 400, false},
        {"in the environment", kStepsSetting, {}, QByteArray("250"), 250, false},
        {"the command line wins", kStepsSetting, {"--steps=7"}, QByteArray("9"), 7, false},
        {"the first of two", kStepsSetting, {"--steps=7", "--steps=8"}, none, 7, false},
        {"another flag that starts alike", kSeedSetting, {"--seeds=4"}, none, none, false},
        {"seed 0", kSeedSetting, {"--seed=0"}, none, 0, false},
        {"the largest seed", kSeedSetting, {"--seed=18446744073709551615"}, none,
         std::numeric_limits<unsigned long long>::max(), false},
        {"the most steps", kStepsSetting, {"--steps=2147483647"}, none, 2147483647, false},
        {"no value", kStepsSetting, {"--steps="}, none, none, true},
        {"no '='", kSeedSetting, {"--seed", "5"}, none, none, true},
        {"an empty variable", kSeedSetting, {}, empty, none, true},
        {"negative", kStepsSetting, {"--steps=-5"}, none, none, true},
        {"a plus sign", kStepsSetting, {"--steps=+5"}, none, none, true},
        {"a space before", kSeedSetting, {}, QByteArray(" 12"), none, true},
        {"trailing garbage", kStepsSetting, {"--steps=12x"}, none, none, true},
        {"a fraction", kSeedSetting, {"--seed=4.5"}, none, none, true},
        {"not a number", kSeedSetting, {}, QByteArray("abc"), none, true},
        {"zero steps", kStepsSetting, {"--steps=0"}, none, none, true},
        {"more steps than an int holds", kStepsSetting, {"--steps=2147483648"}, none, none, true},
        {"a seed beyond 64 bits", kSeedSetting, {"--seed=18446744073709551616"}, none, none, true},
        {"a bad command line over a good variable", kStepsSetting, {"--steps=1e3"}, QByteArray("5"), none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const auto value = ReadSetting(c.setting, c.arguments, c.environment);
            EXPECT_FALSE(c.refused) << "read as " << value.value_or(0);
            EXPECT_EQ(value, c.expected);
        } catch (const std::invalid_argument& e) {
            EXPECT_TRUE(c.refused) << e.what();
            // The message names where the refused value came from.
            const std::string source =
                c.arguments.isEmpty() ? std::string(c.setting.variable) + "=" : std::string("--") + c.setting.name;
            EXPECT_NE(std::string(e.what()).find(source), std::string::npos) << e.what();
        }
    }
}

}  // namespace
