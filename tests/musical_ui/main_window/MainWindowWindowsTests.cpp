// The windows the main window opens: the five manager windows and the ten edit tools, each from its
// menu entry or window signal, its OK reaching the engine; a second open replacing the first; the edit
// button choosing the tool by the event's kind; the click tool's notice; a tool deleted once its
// window closes.
#include "AppSettings.h"
#include "HeldKeys.h"
#include "MainWindowFixture.h"
#include "changelog_manager_controller.h"
#include "edit_controller.h"
#include "midi_manager_controller.h"

#include <MidiEndPoint.h>
#include <OscSettings.h>

#include <brix_core/Directories.h>
#include <brix_core/EventObserver.h>
#include <brix_core/LogDataFile.h>
#include <sfx_virtual/InjectedOutputDevices.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace main_window_windows_test {
namespace {

using brix::qt::MusicalMainController;
using musical_test::FakeEngineFactory;
using musical_test::FakeInterface;
using musical_test::MainWindowTest;
using musical_test::WaitFor;
using notify::EngineEvent;
using testing::_;
using testing::NiceMock;
using testing::Return;
using Song = musical_test::TimelineSong;

constexpr int kBar = static_cast<int>(Song::kBar);
constexpr int kBeat = static_cast<int>(Song::kBeat);

// An event of a code that no edit tool handles (a key change of the timeline).
class KeyEvent : public cmn::BrixEvent {
public:
    KeyEvent() : BrixEvent(codes::key, false, Song::kBar, Song::kBar, "k1") {}
};

// One window the main window opens: the name it is announced under, how the user opens it, what the
// opened window shows, how its OK is given (on the window) and what the engine must have got from it.
// An edit tool's window also has a closing signal.
struct WindowRow {
    const char* name;
    std::function<void()> open;
    std::function<void(QObject& controller)> shown;
    std::function<void(QObject& window)> ok;
    std::function<void(QObject& controller)> reached;
    const char* closing = nullptr;
};

// The edit bar's tool buttons and their tools. The cut, skip and caesura windows open with no input
// focused, the others with their own input focused. (The OSC tool's button is off in this product.)
struct ToolButton {
    const char* button;
    const char* tool;
    bool ownInput;  // the window has an input of its own, which opens focused
};
constexpr ToolButton kToolButtons[] = {
    {"caesuraButton", "CaesuraTool", false}, {"clickButton", "ClickTool", true},
    {"cutButton", "CutTool", false},         {"markerButton", "MarkerTool", true},
    {"repeatButton", "RepeatTool", true},    {"skipButton", "SkipTool", false},
    {"tempoButton", "TempoTool", true},      {"transposeButton", "TransposeTool", true},
    {"vampButton", "VampTool", true},
};

// The main window on a fake engine that answers what the tools and managers ask and records what they
// send it; two audio devices on this machine; the show folder is the engine's, as the real engine
// makes it on loading the show.
class MainWindowWindowsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        directories.SetShowDirectory(ShowFolder().toStdString());
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        directories.SetShowDirectory("");
    }

    // The audio manager's menu entry is on; the click tool's notice is off (its own test has it).
    static brix::PlayerFactory::Product Product()
    {
        auto product = FakeEngineFactory::DefaultProduct();
        product.showAudioManager = true;
        product.showClickToolNotice = true;
        return product;
    }

    // Creates the window, records what it announces from then on and loads song 1.
    void Open(const brix::PlayerFactory::Product& product = Product())
    {
        announced_.clear();
        calls_.clear();
        midiSource_ = -1;
        Create(product, [this](NiceMock<FakeInterface>& fake) { Serve(fake); });
        QObject::connect(controller_.get(), &MusicalMainController::controllerCreated, controller_.get(),
                         [this](const QString& name, QObject* controller) {
                             announced_.push_back({name, controller});
                         });
        LoadSong();
        calls_.clear();
    }

    // Sets the show up again, as a reload does: the windows of the set-up are made and announced anew
    // (the first set-up runs inside the constructor, before a test can listen).
    void Reload()
    {
        controller_->SetupShow();
        LoadSong();
    }

    void LoadSong()
    {
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
        ASSERT_TRUE(WaitFor([this] { return MarkerRows() == 3; })) << MarkerRows();
    }

    int MarkerRows() const
    {
        auto* model = qobject_cast<QAbstractItemModel*>(Window()->property("markerListModel").value<QObject*>());
        return model == nullptr ? -1 : model->rowCount();
    }

    void Serve(NiceMock<FakeInterface>& fake)
    {
        // The edit tools: the song's bars, positions by tick, the room after a beat, two destinations
        // and the click values of any range.
        ON_CALL(fake, GetBarsBeats(_)).WillByDefault([this](const std::string&) { return factory_->song.barsBeats; });
        ON_CALL(fake, GetBarBeatByTick(_)).WillByDefault([this](unsigned int tick) { return PositionAt(tick); });
        ON_CALL(fake, GetBarBeatLeftByTick(_)).WillByDefault([this](unsigned int tick) { return PositionAt(tick); });
        ON_CALL(fake, GetAvailableShiftAfterBarBeat(_, _)).WillByDefault(Return(Song::kBeat - 1));
        ON_CALL(fake, GetNetworks())
            .WillByDefault(Return(CL::NetworkPathVectorT{CL::NetworkPath("Lights", "N1", "127.0.0.1", 53000, false),
                                                         CL::NetworkPath("Sound", "N2", "127.0.0.1", 53001, true)}));
        ON_CALL(fake, GetClickValues(_, _)).WillByDefault(Return(std::vector<int>{2, 4, 8}));

        // Audio: the engine plays on the first device at a third of full volume.
        ON_CALL(fake, GetOutputDeviceUid()).WillByDefault(Return(std::string("hw:A")));
        ON_CALL(fake, GetVolume(brix_audio::VolumeType::User)).WillByDefault(Return(0.3));
        ON_CALL(fake, Stop()).WillByDefault([this] { calls_.emplace_back("Stop"); });
        ON_CALL(fake, SetOutputDeviceUid(_)).WillByDefault([this](const std::string& device) {
            calls_.push_back("SetOutputDeviceUid " + device);
        });
        ON_CALL(fake, SetVolume(_, _)).WillByDefault([this](double volume, brix_audio::VolumeType type) {
            calls_.push_back("SetVolume " + QString::number(volume, 'f', 3).toStdString() +
                             (type == brix_audio::VolumeType::User ? " user" : " other"));
        });

        // MIDI: two commands, two sources, none open.
        ON_CALL(fake, GetCommandNames())
            .WillByDefault(Return(std::map<std::uint8_t, std::string>{{2, "Play"}, {5, "Next Song"}}));
        ON_CALL(fake, GetAllowedCommandStatuses()).WillByDefault(Return(std::vector<int>{0x90, 0xB0}));
        ON_CALL(fake, GetMidiSources())
            .WillByDefault(Return(std::vector<MidiEndPoint>{{3, "Keyboard"}, {5, "Foot Pedal"}}));
        ON_CALL(fake, HasMidiSource()).WillByDefault([this] { return midiSource_ >= 0; });
        ON_CALL(fake, GetConnectedSourceIndex()).WillByDefault([this] {
            return static_cast<std::uint8_t>(midiSource_);
        });
        ON_CALL(fake, SetMidiSource(_)).WillByDefault([this](int index) {
            midiSource_ = index;
            calls_.push_back("SetMidiSource " + std::to_string(index));
        });

        // Output paths and change-log files.
        ON_CALL(fake, onAddOutputhPath(_)).WillByDefault([this](const CL::OutputPath& path) {
            calls_.push_back("add " + path.GetName() + " " + path.GetDeviceId());
        });
        ON_CALL(fake, onRemoveOutputhPath(_)).WillByDefault([this](const CL::OutputPath& path) {
            calls_.push_back("remove " + path.GetName());
        });
        ON_CALL(fake, SetChangelogFilename(_)).WillByDefault([this](const std::string& file) {
            calls_.push_back("SetChangelogFilename " + file);
        });
        ON_CALL(fake, LoadSong(_)).WillByDefault([this](const std::string& song) {
            calls_.push_back("LoadSong " + song);
        });
    }

    TL::BarsBeats PositionAt(std::uint32_t tick) const
    {
        TL::BarsBeats found = *factory_->song.barsBeats.begin();
        for (const TL::BarsBeats& record : factory_->song.barsBeats) {
            if (record.tick <= tick)
                found = record;
        }
        return found;
    }

    std::vector<QString> Names() const
    {
        std::vector<QString> names;
        for (const auto& [name, controller] : announced_)
            names.push_back(name);
        return names;
    }

    // The one controller announced under the name; the test fails unless there is exactly one.
    QObject* Only(const char* name) const
    {
        std::vector<QObject*> found;
        for (const auto& [announcedName, controller] : announced_) {
            if (announcedName == QLatin1String(name))
                found.push_back(controller);
        }
        EXPECT_EQ(found.size(), 1u) << name << " was announced " << found.size() << " times";
        return found.size() == 1 ? found.front() : nullptr;
    }

    static QObject* WindowOf(QObject* controller)
    {
        auto* qml = qobject_cast<brix::qt::QmlController*>(controller);
        return qml == nullptr ? nullptr : qml->GetQmlObject();
    }

    static bool Visible(QObject* controller)
    {
        QObject* window = WindowOf(controller);
        return window != nullptr && window->property("visible").toBool();
    }

    static QString Shown(QObject& tool, const char* picker)
    {
        QObject* combo = FindByName(WindowOf(&tool), QString::fromLatin1(picker));
        EXPECT_NE(combo, nullptr) << picker;
        return combo == nullptr ? QString() : combo->property("displayText").toString();
    }

    // Chooses `bar` in a bar picker of a tool's window, as the operator does before OK.
    static void ChooseBar(QObject& window, const char* picker, const QString& bar)
    {
        QObject* combo = FindByName(&window, QString::fromLatin1(picker));
        ASSERT_NE(combo, nullptr) << picker;
        auto* control = combo->property("comboControl").value<QObject*>();
        ASSERT_NE(control, nullptr) << picker;
        int index = combo->property("count").toInt() - 1;
        for (QString text; index >= 0; --index) {
            QMetaObject::invokeMethod(control, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, index));
            if (text == bar)
                break;
        }
        ASSERT_GE(index, 0) << picker << " lists no bar " << bar.toStdString();
        combo->setProperty("currentIndex", index);
        ASSERT_EQ(combo->property("displayText").toString(), bar);
    }

    std::map<std::string, cmn::BrixEvent> Events() const { return factory_->editor->GetEventsByEventId(); }

    // Opens the tool of an edit bar button by a click on it, on the shown main window, and gives the
    // tool's window the keyboard, as the window manager does with a new window.
    void OpenFromItsButton(const ToolButton& row, QPointer<QObject>& tool, QPointer<QQuickWindow>& toolWindow)
    {
        announced_.clear();
        auto* window = qobject_cast<QQuickWindow*>(Window());
        auto* button = qobject_cast<QQuickItem*>(Find(QString::fromLatin1(row.button)));
        ASSERT_NE(button, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::mouseClick(window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        tool = Only(row.tool);
        ASSERT_FALSE(tool.isNull());
        toolWindow = qobject_cast<QQuickWindow*>(WindowOf(tool));
        ASSERT_FALSE(toolWindow.isNull());
        ASSERT_TRUE(toolWindow->isVisible());
        toolWindow->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(toolWindow));
    }

    // Puts the playhead on bar 10, where the tools then open and where their edits overlap nothing.
    static void PlayheadOnBarTen()
    {
        notify::SendEngineEvent(EngineEvent::Playhead, 9 * kBar, "");
        QCoreApplication::processEvents();
    }

    // Ends the range of a range tool's window, opened on bar 10, on bar 11, so that its OK makes an
    // edit; the focus stays where it is.
    static void EndOnBarEleven(QQuickWindow& toolWindow)
    {
        QObject* outBar = FindByName(&toolWindow, QStringLiteral("outBarInput"));
        ASSERT_NE(outBar, nullptr);
        if (outBar->property("visible").toBool())
            ChooseBar(toolWindow, "outBarInput", QStringLiteral("11"));
    }

    // An edit tool opened by `open` on the bar `bar`, whose window's `request` adds one event of `code`
    // over [start, end] to the change log that the engine is then given.
    WindowRow Tool(const char* name, std::function<void()> open, const char* bar,
                   std::function<void(QObject& window)> request, unsigned char code, int start, int end,
                   const char* closing)
    {
        return {name,
                std::move(open),
                [bar](QObject& tool) { EXPECT_EQ(Shown(tool, "inBarInput"), bar); },
                [this, request = std::move(request)](QObject& window) {
                    eventsBefore_ = Events();
                    loadsBefore_ = factory_->served.loads;
                    request(window);
                },
                [this, code, start, end](QObject&) {
                    std::vector<cmn::BrixEvent> added;
                    for (const auto& [id, event] : Events()) {
                        if (eventsBefore_.count(id) == 0)
                            added.push_back(event);
                    }
                    ASSERT_EQ(added.size(), 1u);
                    EXPECT_EQ(added[0].code(), code);
                    EXPECT_EQ(added[0].start(), static_cast<std::uint32_t>(start));
                    EXPECT_EQ(added[0].end(), static_cast<std::uint32_t>(end));
                    EXPECT_GT(factory_->served.loads, loadsBefore_) << "the engine was not given the edited log";
                    EXPECT_EQ(factory_->served.played, factory_->editor->GetChangeLog().GetSongLog("1"));
                },
                closing};
    }

    // Emits the main window's signal of a tool.
    std::function<void()> Press(const char* signal, int start) const
    {
        return [this, signal, start] { QMetaObject::invokeMethod(Window(), signal, Q_ARG(int, start)); };
    }
    std::function<void()> Press(const char* signal, int start, int end) const
    {
        return [this, signal, start, end] {
            QMetaObject::invokeMethod(Window(), signal, Q_ARG(int, start), Q_ARG(int, end));
        };
    }

    // A range tool's request of bar 10 beat 1 to bar 11 beat 2 with a count or value, as the window sends
    // it on OK.
    static std::function<void(QObject&)> RangeRequest(const char* signal, int value)
    {
        return [signal, value](QObject& window) {
            QMetaObject::invokeMethod(&window, signal, Q_ARG(QString, "10"), Q_ARG(int, 1), Q_ARG(QString, "11"),
                                      Q_ARG(int, 2), Q_ARG(int, value));
        };
    }
    static std::function<void(QObject&)> PlainRangeRequest(const char* signal)
    {
        return [signal](QObject& window) {
            QMetaObject::invokeMethod(&window, signal, Q_ARG(QVariant, "10"), Q_ARG(QVariant, 1),
                                      Q_ARG(QVariant, "11"), Q_ARG(QVariant, 2));
        };
    }

    QString LogFile(const char* name) const { return QDir(ShowFolder()).filePath(QString::fromLatin1(name)); }

    std::vector<WindowRow> Rows()
    {
        const auto menuEntry = [this](const char* signal) {
            return [this, signal] { QMetaObject::invokeMethod(Find(QStringLiteral("responsiveMenu")), signal); };
        };
        const int rangeStart = 9 * kBar;
        const int rangeEnd = 10 * kBar + kBeat;
        return {
            {"AudioManager", menuEntry("audioManagerClicked"),
             [](QObject& manager) {
                 QObject* window = WindowOf(&manager);
                 EXPECT_EQ(window->property("outputDeviceModel").toStringList(),
                           (QStringList{"(default)", "Speakers A", "Monitor B"}));
                 EXPECT_EQ(window->property("outputDeviceIndex").toInt(), 1);
             },
             [](QObject& window) {
                 window.setProperty("outputDeviceIndex", 2);
                 QObject* slider = FindByName(&window, QStringLiteral("volumeSlider"));
                 ASSERT_NE(slider, nullptr);
                 slider->setProperty("value", 0.7866278611);  // -6 dB
                 QMetaObject::invokeMethod(slider, "moved");
                 QMetaObject::invokeMethod(&window, "okay");
             },
             [this](QObject&) {
                 EXPECT_EQ(calls_,
                           (std::vector<std::string>{"Stop", "SetOutputDeviceUid hw:B", "SetVolume 0.501 user"}));
                 brix::AppSettings stored(brix::OpenGeneralSettings(DataFolder()));
                 stored.Load();
                 EXPECT_EQ(stored.GetDefaultOutputDeviceString(), "hw:B");
                 EXPECT_NEAR(stored.GetDefaultVolume(), std::pow(10.0, -6.0 / 20.0), 1e-6);
             }},
            {"MidiManager", menuEntry("midiCommandsClicked"),
             [this](QObject& manager) {
                 EXPECT_EQ(WindowOf(&manager)->property("sourceModel").toStringList(),
                           (QStringList{"Keyboard", "Foot Pedal"}));
                 EXPECT_EQ(calls_, std::vector<std::string>{"SetMidiSource 0"}) << "no source was open";
             },
             [](QObject& window) { QMetaObject::invokeMethod(&window, "sourceSelected", Q_ARG(int, 1)); },
             [this](QObject& manager) {
                 EXPECT_EQ(calls_, std::vector<std::string>{"SetMidiSource 1"});
                 EXPECT_EQ(WindowOf(&manager)->property("sourceIndex").toInt(), 1);
                 EXPECT_TRUE(WindowOf(&manager)->property("sourceStatus").toBool());
                 // The engine's learn result reaches the command's row through the main window.
                 emit controller_->MidiLearned(5, 0xB0, 3, 60);
                 auto* midi = qobject_cast<brix::qt::MidiManagerController*>(&manager);
                 ASSERT_NE(midi, nullptr);
                 ASSERT_EQ(midi->GetRows().size(), 2u);
                 const auto& row = *midi->GetRows()[1];
                 EXPECT_EQ(row.GetCommandId(), 5);
                 EXPECT_EQ(row.GetStatus(), 0xB0);
                 EXPECT_EQ(row.GetChannel(), 3);
                 EXPECT_EQ(row.GetNote(), 60);
                 EXPECT_TRUE(row.GetQmlObject()->property("learnedCommand").toBool());
                 EXPECT_EQ(midi->GetRows()[0]->GetStatus(), -1) << "another command's row stays";
             }},
            {"OscManager", menuEntry("oscManagerClicked"),
             [](QObject& manager) {
                 EXPECT_EQ(WindowOf(&manager)->property("oscListenPortString").toString(), "55037");
             },
             [](QObject& window) {
                 window.setProperty("oscListenPortString", "55100");
                 window.setProperty("oscEnabled", false);
                 QMetaObject::invokeMethod(&window, "createNetwork", Q_ARG(QString, "10.0.0.9"), Q_ARG(int, 9000),
                                           Q_ARG(QString, "tcp"), Q_ARG(QString, "Video"));
                 QMetaObject::invokeMethod(&window, "okay");
             },
             [this](QObject&) {
                 const QString file = QDir(DataFolder()).filePath(QStringLiteral("osc_settings.brix"));
                 ASSERT_TRUE(QFile::exists(file));
                 brix::osc::OscSettings stored;
                 stored.Read(file.toStdString());
                 EXPECT_EQ(stored, brix::osc::OscSettings(false, 55100));
                 const CL::NetworkPathVectorT& networks = factory_->editor->GetNetworks();
                 ASSERT_EQ(networks.size(), 3u);
                 EXPECT_EQ(networks[2].Name(), "Video");
                 EXPECT_EQ(networks[2].IpAddress(), "10.0.0.9");
                 EXPECT_EQ(networks[2].Port(), 9000);
                 EXPECT_TRUE(networks[2].IsTcp());
             }},
            {"OutputPathsManager",
             [this] {
                 Reload();
                 QMetaObject::invokeMethod(Window(), "outputPathsOpened");
             },
             {},
             [](QObject& window) {
                 QMetaObject::invokeMethod(&window, "createPathRequest", Q_ARG(QString, "Pit"), Q_ARG(QString, "hw:B"));
                 window.setProperty("currentIndex", 0);
                 QMetaObject::invokeMethod(&window, "deleteOutputPath");
             },
             [this](QObject&) { EXPECT_EQ(calls_, (std::vector<std::string>{"add Pit hw:B", "remove Pit"})); }},
            {"ChangelogManager",
             [this] {
                 for (const char* name : {"lanterns-1.3.logdata", "lanterns-1.2.logdata"}) {
                     QFile file(LogFile(name));
                     ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                     file.write("log");
                 }
                 QMetaObject::invokeMethod(Window(), "changelogManagerOpened");
             },
             [](QObject& manager) {
                 auto* versions = qobject_cast<brix::qt::ChangelogManagerController*>(&manager);
                 ASSERT_NE(versions, nullptr);
                 ASSERT_EQ(versions->LocalModel().rowCount(), 2);
                 EXPECT_EQ(versions->LocalModel().GetVersionText(0), "1.2");
                 EXPECT_EQ(versions->LocalModel().GetVersionText(1), "1.3");
             },
             [](QObject& window) { QMetaObject::invokeMethod(&window, "loadSelectedLocal", Q_ARG(int, 1)); },
             [this](QObject&) {
                 const std::string chosen = LogFile("lanterns-1.3.logdata").toStdString();
                 EXPECT_EQ(calls_, (std::vector<std::string>{"SetChangelogFilename " + chosen, "LoadSong 1"}));
             }},
            Tool("CaesuraTool", Press("caesuraButtonPressed", kBar / 2), "1",
                 [](QObject& window) {
                     QMetaObject::invokeMethod(&window, "createCaesuraRequest", Q_ARG(QVariant, "1"),
                                               Q_ARG(QVariant, 3), Q_ARG(double, 12.7));
                 },
                 codes::caesura, 2 * kBeat + 12, 2 * kBeat + 12, "caesuraToolClosing"),
            Tool("MarkerTool", Press("markerButtonPressed", 8 * kBar + kBeat), "9",
                 [](QObject& window) {
                     QMetaObject::invokeMethod(&window, "createMarkerRequest", Q_ARG(QString, "9"), Q_ARG(int, 2),
                                               Q_ARG(QString, "Bridge"));
                 },
                 codes::marker, 8 * kBar + kBeat, 8 * kBar + kBeat, "markerToolClosing"),
            Tool("OscTool", Press("oscButtonPressed", 3 * kBar), "4",
                 [](QObject& window) {
                     QMetaObject::invokeMethod(&window, "createRequest", Q_ARG(QString, "4"), Q_ARG(int, 1),
                                               Q_ARG(QString, "/brix/fadeout 5"), Q_ARG(QString, "N2"),
                                               Q_ARG(double, 3.9));
                 },
                 codes::osc, 3 * kBar + 3, 3 * kBar + 3, "toolClosing"),
            Tool("ClickTool", Press("clickButtonPressed", rangeStart, rangeEnd), "10",
                 RangeRequest("createClickRequest", 4), codes::click, rangeStart, rangeEnd, "clickToolClosing"),
            Tool("CutTool", Press("cutButtonPressed", rangeStart, rangeEnd), "10",
                 PlainRangeRequest("createCutRequest"), codes::cut, rangeStart, rangeEnd, "cutToolClosing"),
            Tool("RepeatTool", Press("repeatButtonPressed", rangeStart, rangeEnd), "10",
                 RangeRequest("createRepeatRequest", 3), codes::repeat, rangeStart, rangeEnd, "repeatToolClosing"),
            Tool("SkipTool", Press("skipButtonPressed", rangeStart, rangeEnd), "10",
                 PlainRangeRequest("createSkipRequest"), codes::fermata, rangeStart, rangeEnd, "skipToolClosing"),
            Tool("TempoTool", Press("tempoButtonPressed", rangeStart, rangeEnd), "10",
                 RangeRequest("createTempoRequest", 95), codes::tempoScale, rangeStart, rangeEnd, "tempoToolClosing"),
            Tool("TransposeTool", Press("transposeButtonPressed", rangeStart, rangeEnd), "10",
                 RangeRequest("createTransposeRequest", -3), codes::transpose, rangeStart, rangeEnd,
                 "transposeToolClosing"),
            Tool("VampTool", Press("vampButtonPressed", rangeStart, rangeEnd), "10",
                 RangeRequest("createVampRequest", 7), codes::vamp, rangeStart, rangeEnd, "vampToolClosing"),
        };
    }

    struct Announcement {
        QString name;
        QPointer<QObject> controller;
    };
    std::vector<Announcement> announced_;
    // What the fake engine was sent, in order.
    std::vector<std::string> calls_;
    int midiSource_ = -1;
    std::map<std::string, cmn::BrixEvent> eventsBefore_;
    int loadsBefore_ = 0;
    sfx_virtual::InjectedOutputDevices devices_{{{"hw:A", "Speakers A"}, {"hw:B", "Monitor B"}}};
};

TEST_F(MainWindowWindowsTest, EachMenuEntryOrWindowSignalOpensItsWindowAndItsOkReachesTheEngine)
{
    const std::vector<WindowRow> rows = Rows();
    ASSERT_EQ(rows.size(), 15u);
    for (const WindowRow& row : rows) {
        SCOPED_TRACE(row.name);
        Open();
        row.open();
        QPointer<QObject> opened = Only(row.name);
        ASSERT_FALSE(opened.isNull());
        ASSERT_NE(WindowOf(opened), nullptr);
        EXPECT_TRUE(Visible(opened));
        if (row.shown)
            row.shown(*opened);

        calls_.clear();
        announced_.clear();
        row.ok(*WindowOf(opened));
        ASSERT_FALSE(opened.isNull());
        row.reached(*opened);
        EXPECT_EQ(Names(), std::vector<QString>{}) << "an error was shown";
        controller_.reset();
        // The OSC Manager is a dialog of the widget module.
    }
}

TEST_F(MainWindowWindowsTest, ASecondOpenOfAKindReplacesTheFirst)
{
    for (const WindowRow& row : Rows()) {
        // The output paths' window is made once per show and only shown on request.
        if (row.name == std::string("OutputPathsManager"))
            continue;
        SCOPED_TRACE(row.name);
        Open();
        row.open();
        QPointer<QObject> first = Only(row.name);
        QPointer<QObject> firstWindow = WindowOf(first);
        ASSERT_FALSE(firstWindow.isNull());
        announced_.clear();
        row.open();
        QPointer<QObject> second = Only(row.name);
        musical_test::RunDeferredDeletes();
        EXPECT_TRUE(first.isNull());
        EXPECT_TRUE(firstWindow.isNull());
        ASSERT_FALSE(second.isNull());
        EXPECT_TRUE(Visible(second));
        controller_.reset();
    }
}

// An id once given to an event is never given to an event of another song: the click L1 deleted in
// song 1, a click added with the Click tool in song 2, then Undo in song 1 brings L1 back there, and
// the log the program would save still reads back.
TEST_F(MainWindowWindowsTest, AnUndoAfterAnAddInAnotherSongLeavesEveryIdOnceAndTheLogReadsBack)
{
    Open();
    Reload();  // the tools are announced from here on
    const auto menu = [this](const char* entry) { QMetaObject::invokeMethod(Find("responsiveMenu"), entry); };
    const auto loadSong = [this](const char* song, int markerRows) {
        factory_->served.currentSong = song;
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, song);
        ASSERT_TRUE(WaitFor([&] { return MarkerRows() == markerRows; })) << song;
    };

    const cmn::BrixEvent click = Events().at("L1");
    controller_->onBrixEditSelectedExternally(&click);
    menu("deleteSelected");
    ASSERT_EQ(Events().count("L1"), 0u);

    ASSERT_NO_FATAL_FAILURE(loadSong("2", 0));
    announced_.clear();
    Press("clickButtonPressed", 9 * kBar, 10 * kBar + kBeat)();
    QPointer<QObject> tool = Only("ClickTool");
    ASSERT_FALSE(tool.isNull());
    RangeRequest("createClickRequest", 4)(*WindowOf(tool));
    const std::map<std::string, cmn::BrixEvent> song2 = Events();
    ASSERT_EQ(song2.size(), 1u) << "the Click tool added its click to song 2";
    EXPECT_NE(song2.begin()->first, "L1");

    ASSERT_NO_FATAL_FAILURE(loadSong("1", 3));
    menu("undo");
    EXPECT_EQ(Events().count("L1"), 1u) << "Undo brought the click back";

    std::map<std::string, std::string> songOfId;
    for (const CL::SongLog& log : factory_->editor->GetChangeLog().GetSongLogs()) {
        for (const cmn::BrixEvent& event : log.GetAllEvents())
            EXPECT_TRUE(songOfId.emplace(event.EventId(), log.GetSongNumber()).second)
                << event.EventId() << " of song " << log.GetSongNumber() << " is also in song "
                << songOfId[event.EventId()];
    }
    EXPECT_NO_THROW(CL::ReadLogData(CL::WriteLogData(factory_->editor->GetChangeLog()), "saved"));
}

// While a loaded song's work waits for its mixer's rows, the window still shows the song before: its
// lists, timeline and tools. An edit the operator makes then, from a tool, the edit bar, the timeline
// or the menu, is refused with a word and changes no song's log, neither the song shown nor the one
// loaded. Once the work has run, the same edits act on the loaded song.
TEST_F(MainWindowWindowsTest, AnEditWhileTheLoadedSongsWorkWaitsIsRefusedAndChangesNoSong)
{
    ExpectSlotFailures("Edit Failed");
    brix::PlayerFactory::Product product = Product();
    product.showMixer = true;
    Open(product);
    Reload();  // the tools are announced from here on
    // The work waits for the rows the test shows, however slow the machine: the longest wait (for a
    // window that draws nothing) is not what this test is about.
    auto* longestWait = controller_->findChild<QTimer*>(QStringLiteral("songWorkTimer"));
    ASSERT_NE(longestWait, nullptr);
    longestWait->setInterval(3'600'000);
    const auto menu = [this](const char* entry) { QMetaObject::invokeMethod(Find("responsiveMenu"), entry); };
    const auto songLog = [this](const char* song) { return factory_->editor->GetChangeLog().GetSongLog(song); };
    const auto markerTool = [this] {
        announced_.clear();
        Press("markerButtonPressed", 8 * kBar + kBeat)();
        QPointer<QObject> tool = Only("MarkerTool");
        ASSERT_FALSE(tool.isNull());
        QMetaObject::invokeMethod(WindowOf(tool), "createMarkerRequest", Q_ARG(QString, "9"), Q_ARG(int, 2),
                                  Q_ARG(QString, "Bridge"));
    };
    // An edit of song 1 that Undo could take back.
    const cmn::BrixEvent click = Events().at("L1");
    controller_->onBrixEditSelectedExternally(&click);
    menu("deleteSelected");
    ASSERT_EQ(Events().count("L1"), 0u);

    factory_->holdRows = true;
    const int mixers = factory_->mixersMade;
    factory_->served.currentSong = "2";
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "2");
    ASSERT_TRUE(WaitFor([&] { return factory_->mixersMade == mixers + 1; })) << "song 2's mixer was not made";
    ASSERT_EQ(controller_->GetShownSong(), "1");

    const CL::SongLog song1 = songLog("1");
    const CL::SongLog song2 = songLog("2");
    const cmn::BrixEvent vamp = Events().at("@1");
    struct Road {
        const char* what;
        std::function<void()> edit;
    };
    // Delete first: a refused edit reloads the lists, from the engine's song.
    const Road roads[] = {
        {"Delete on the edit bar", [&] {
             controller_->onBrixEditSelectedExternally(&vamp);
             QMetaObject::invokeMethod(Find("editBar"), "deleteButton");
         }},
        {"a new marker from the Marker tool", markerTool},
        {"a drag on the timeline", [&] {
             controller_->onBrixEditDragged(&vamp, static_cast<int>(vamp.start()) + kBeat,
                                            static_cast<int>(vamp.end()) + kBeat, false, false);
         }},
        {"Undo from the menu", [&] { menu("undo"); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        announced_.clear();
        road.edit();
        EXPECT_TRUE(songLog("1") == song1) << "the edit went to the song before";
        EXPECT_TRUE(songLog("2") == song2) << "the edit went to the loaded song";
        const std::vector<QString> shown = Names();
        QObject* dialog = std::count(shown.begin(), shown.end(), "Dialog") == 1 ? WindowOf(Only("Dialog")) : nullptr;
        if (dialog == nullptr) {
            ADD_FAILURE() << "the refusal was not shown";
            continue;
        }
        EXPECT_EQ(dialog->property("title").toString().toStdString(), "Edit Failed");
        EXPECT_EQ(dialog->property("text").toString().toStdString(),
                  "The edit was not made: song 2 was loaded while the window showed song 1.");
        // The operator dismisses it.
        dialog->setProperty("visible", false);
    }

    // Once the window shows song 2, its edits go there.
    factory_->lastMixer->ShowRows();
    ASSERT_TRUE(WaitFor([this] { return controller_->GetShownSong() == "2"; }));
    markerTool();
    ASSERT_EQ(songLog("2").GetAllEvents().size(), 1u);
    EXPECT_EQ(songLog("2").GetAllEvents().front().start(), static_cast<std::uint32_t>(8 * kBar + kBeat));
    menu("undo");
    EXPECT_TRUE(songLog("2") == song2) << "Undo took the marker back";
    EXPECT_TRUE(songLog("1") == song1) << "song 1's edit stays";
}

TEST_F(MainWindowWindowsTest, TheEditButtonOpensTheToolOfTheEventsKindOnThatEvent)
{
    Open();
    Reload();
    auto* edit = qobject_cast<brix::qt::EditController*>(Only("Edit"));
    ASSERT_NE(edit, nullptr);
    struct Case {
        const char* eventId;
        const char* tool;
    };
    const Case cases[] = {
        {"N1", "CaesuraTool"}, {"L1", "ClickTool"},  {"B1", "CutTool"},   {"E3", "MarkerTool"},
        {"S1", "OscTool"},     {"A1", "RepeatTool"}, {"M1", "SkipTool"},  {"F1", "TempoTool"},
        {"C1", "TransposeTool"}, {"@1", "VampTool"},
    };
    // The tools keep the event they were opened on.
    std::deque<cmn::BrixEvent> events;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventId);
        events.push_back(Events().at(c.eventId));
        announced_.clear();
        emit edit->EditButtonSignal(&events.back());
        EXPECT_EQ(Names(), std::vector<QString>{c.tool});
        QObject* window = WindowOf(Only(c.tool));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->property("visible").toBool());
        EXPECT_TRUE(window->property("isEdit").toBool());
        EXPECT_EQ(window->property("eventId").toString(), c.eventId);
    }

    KeyEvent key;
    cmn::BrixEvent none;
    for (cmn::BrixEvent* event : {static_cast<cmn::BrixEvent*>(&key), &none, static_cast<cmn::BrixEvent*>(nullptr)}) {
        SCOPED_TRACE(event == nullptr ? -1 : event->code());
        announced_.clear();
        emit edit->EditButtonSignal(event);
        EXPECT_EQ(Names(), std::vector<QString>{});
    }
}

TEST_F(MainWindowWindowsTest, TheClickToolShowsItsNoticeUnlessTheProductHasTheNoticeSwitchOn)
{
    for (bool productSwitch : {false, true}) {
        SCOPED_TRACE(productSwitch);
        auto product = Product();
        product.showClickToolNotice = productSwitch;
        Open(product);
        Press("clickButtonPressed", 9 * kBar, 10 * kBar)();
        if (productSwitch) {
            EXPECT_EQ(Names(), std::vector<QString>{"ClickTool"});
        } else {
            ASSERT_EQ(Names(), (std::vector<QString>{"ClickTool", "Dialog"}));
            QObject* dialog = WindowOf(announced_[1].controller);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->property("title").toString(), "About Click in Tarn|Wick");
        }
        EXPECT_TRUE(Visible(Only("ClickTool")));
        controller_.reset();
    }
}

TEST_F(MainWindowWindowsTest, ClosingAToolsWindowDeletesTheToolAndTheToolOpensAgain)
{
    int tools = 0;
    for (const WindowRow& row : Rows()) {
        if (row.closing == nullptr)
            continue;
        SCOPED_TRACE(row.name);
        Open();
        ++tools;
        row.open();
        QPointer<QObject> tool = Only(row.name);
        ASSERT_NE(WindowOf(tool), nullptr);
        QMetaObject::invokeMethod(WindowOf(tool), row.closing);
        EXPECT_FALSE(tool.isNull()) << "the tool went while its own signal ran";
        musical_test::RunDeferredDeletes();
        EXPECT_TRUE(tool.isNull());

        announced_.clear();
        row.open();
        QPointer<QObject> again = Only(row.name);
        ASSERT_FALSE(again.isNull());
        EXPECT_TRUE(Visible(again));
        row.ok(*WindowOf(again));
        row.reached(*again);
        controller_.reset();
    }
    EXPECT_EQ(tools, 10);
}

// The edit button hands the tool a row of the edit model's event list, which every edit reloads in
// place: a tool left open while another edit is made must still change its own event (here the row
// would come to hold the skip M1).
TEST_F(MainWindowWindowsTest, AToolOpenedOnAnEventStillChangesThatEventAfterTheListsReload)
{
    Open();
    const cmn::BrixEvent vamp = Events().at("@1");
    controller_->onBrixEditSelectedExternally(&vamp);
    controller_->onEditDoubleClicked();
    QObject* window = WindowOf(Only("VampTool"));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->property("eventId").toString(), "@1");

    // While the tool is open, another event is deleted from the menu.
    const cmn::BrixEvent click = Events().at("L1");
    controller_->onBrixEditSelectedExternally(&click);
    QMetaObject::invokeMethod(Find(QStringLiteral("responsiveMenu")), "deleteSelected");
    ASSERT_EQ(Events().count("L1"), 0u);

    const auto before = Events();
    announced_.clear();
    QMetaObject::invokeMethod(window, "changeVampRequest", Q_ARG(QString, "4"), Q_ARG(int, 1), Q_ARG(QString, "5"),
                              Q_ARG(int, 1), Q_ARG(int, 3));
    const auto after = Events();
    for (const auto& [id, event] : before) {
        if (id != "@1") {
            EXPECT_EQ(after.at(id), event) << id << " changed";
        }
    }
    EXPECT_EQ(after.at("@1").int_value(), 3);
    EXPECT_EQ(Names(), std::vector<QString>{}) << "an error was shown";
}

// The edit bar's tools open where the operator is: at the selection, or without one at the playhead,
// which follows playback and jumps; a click on the timeline that selects nothing leaves no mark of
// its own.
TEST_F(MainWindowWindowsTest, WithoutASelectionAToolOpensAtThePlayheadElseAtTheSelection)
{
    Open();
    auto* window = qobject_cast<QQuickWindow*>(Window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* content = qobject_cast<QQuickItem*>(Find(QStringLiteral("timelineContent")));
    ASSERT_NE(content, nullptr);
    // A point of the timeline's markers row, `tick` into the song (at the view scale 1).
    const auto at = [content](int tick) {
        return content->mapToScene(QPointF(tick / 25.0, content->height() * 0.6)).toPoint();
    };
    const auto press = [&](const char* button) {
        auto* item = qobject_cast<QQuickItem*>(Find(QString::fromLatin1(button)));
        ASSERT_NE(item, nullptr);
        const QPointF centre(item->width() / 2, item->height() / 2);
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(centre).toPoint());
    };
    struct Case {
        const char* what;
        std::function<void()> place;
        const char* button;
        const char* tool;
        const char* inBar;
        const char* outBar;
    };
    const Case cases[] = {
        {"the playhead after a click on the timeline",
         [&] {
             QTest::mouseClick(window, Qt::LeftButton, {}, at(kBar + kBeat));
             notify::SendEngineEvent(EngineEvent::Playhead, 7 * kBar + kBeat, "");
         },
         "caesuraButton", "CaesuraTool", "8", nullptr},
        {"the playhead for both ends of a range",
         [&] { notify::SendEngineEvent(EngineEvent::Playhead, 4 * kBar, ""); }, "cutButton", "CutTool", "5", "5"},
        {"a selection",
         [&] {
             QTest::mousePress(window, Qt::LeftButton, {}, at(2 * kBar + 10));
             QTest::mouseMove(window, at(3 * kBar));
             QTest::mouseMove(window, at(5 * kBar + 10));
             QTest::mouseRelease(window, Qt::LeftButton, {}, at(5 * kBar + 10));
         },
         "skipButton", "SkipTool", "3", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.place();
        QCoreApplication::processEvents();
        announced_.clear();
        press(c.button);
        QObject* tool = Only(c.tool);
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(Visible(tool));
        EXPECT_EQ(Shown(*tool, "inBarInput"), c.inBar);
        if (c.outBar != nullptr) {
            EXPECT_EQ(Shown(*tool, "outBarInput"), c.outBar);
        }
        QMetaObject::invokeMethod(WindowOf(tool), "close");
        musical_test::RunDeferredDeletes();
    }
}

// Closes a tool's window that a key left open and deletes the tool, so the next case starts alone;
// the test fails unless the window was closed and the tool deleted already. (The window goes with the
// tool, which can be as soon as the key's events were handled.)
void ExpectClosedAndGone(const QPointer<QQuickWindow>& toolWindow, QPointer<QObject>& tool)
{
    EXPECT_TRUE(toolWindow.isNull() || !toolWindow->isVisible()) << "the key left the window open";
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(tool.isNull()) << "the tool stayed";
    if (!tool.isNull() && !toolWindow.isNull()) {
        QMetaObject::invokeMethod(toolWindow.data(), "close");
        musical_test::RunDeferredDeletes();
    }
}

// Escape closes each tool's window opened from its edit bar button, as Cancel does: nothing is added
// and the tool goes. The windows with an input of their own keep its focus.
TEST_F(MainWindowWindowsTest, EscapeClosesEachToolsWindowOpenedFromItsButtonAndAddsNothing)
{
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(Window())));
    const auto before = Events();
    for (const ToolButton& row : kToolButtons) {
        SCOPED_TRACE(row.tool);
        QPointer<QObject> tool;
        QPointer<QQuickWindow> toolWindow;
        ASSERT_NO_FATAL_FAILURE(OpenFromItsButton(row, tool, toolWindow));
        if (row.ownInput) {
            const auto* inputs = qobject_cast<QQuickItem*>(FindByName(toolWindow, QStringLiteral("toolInputs")));
            ASSERT_NE(inputs, nullptr);
            EXPECT_TRUE(inputs->isAncestorOf(toolWindow->activeFocusItem())) << "its input lost the focus";
        }

        QTest::keyClick(toolWindow, Qt::Key_Escape);
        ExpectClosedAndGone(toolWindow, tool);
        EXPECT_EQ(Events(), before);
    }
}

// An Escape held on the error dialog over a tool's window, as each window system sends it, closes the
// dialog only: its repeats go to the tool's window, which the window manager activates when the dialog
// goes, and leave it open with what was chosen in it.
TEST_F(MainWindowWindowsTest, AnEscapeHeldOnADialogOverAToolsWindowClosesTheDialogOnly)
{
    ExpectSlotFailures("Edit Failed");
    Open();
    const cmn::BrixEvent repeat = Events().at("A1");  // bars 8-9, twice
    for (const brix_test::KeyRepeats repeats : brix_test::kEveryKeyRepeats) {
        SCOPED_TRACE(brix_test::Name(repeats));
        announced_.clear();
        controller_->onBrixEditSelectedExternally(&repeat);
        controller_->onEditDoubleClicked();
        const QPointer<QObject> tool = Only("RepeatTool");
        const QPointer<QQuickWindow> toolWindow = qobject_cast<QQuickWindow*>(WindowOf(tool));
        ASSERT_FALSE(toolWindow.isNull());
        ChooseBar(*toolWindow, "inBarInput", "10");
        ChooseBar(*toolWindow, "outBarInput", "12");
        // A count of 0 is refused, in a dialog over the tool's window.
        QMetaObject::invokeMethod(toolWindow, "changeRepeatRequest", Q_ARG(QString, "10"), Q_ARG(int, 1),
                                  Q_ARG(QString, "12"), Q_ARG(int, 1), Q_ARG(int, 0));
        ASSERT_EQ(Names(), (std::vector<QString>{"RepeatTool", "Dialog"}));
        const QPointer<QQuickWindow> dialog = qobject_cast<QQuickWindow*>(WindowOf(announced_[1].controller));
        ASSERT_TRUE(musical_test::WaitForExposed(dialog));
        dialog->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QObject::connect(dialog, &QWindow::visibleChanged, toolWindow, [toolWindow](bool visible) {
            if (!visible)
                toolWindow->requestActivate();
        });

        EXPECT_TRUE(brix_test::HoldKey(dialog, Qt::Key_Escape, 5, repeats));
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "the dialog stayed";
        ASSERT_FALSE(tool.isNull()) << "the tool went";
        EXPECT_TRUE(Visible(tool)) << "the tool's window closed";
        EXPECT_EQ(QGuiApplication::focusWindow(), toolWindow.data()) << "the repeats went elsewhere";
        EXPECT_EQ(Shown(*tool, "inBarInput"), "10");
        EXPECT_EQ(Shown(*tool, "outBarInput"), "12");
        QMetaObject::invokeMethod(toolWindow, "close");
        musical_test::RunDeferredDeletes();
    }
}

// Return and Enter on the focused Cancel or OK of each tool's window press that button, not the
// window's OK: Cancel closes the window and adds nothing, OK makes the tool's edit (taken back by an
// undo before the next case). The operator tabs from where the window opens to the button.
TEST_F(MainWindowWindowsTest, ReturnOrEnterOnTheFocusedCancelOrOkOfEachToolsWindowPressesThatButton)
{
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(Window())));
    struct Press {
        const char* button;
        Qt::Key key;
        std::size_t added;
    };
    const Press presses[] = {
        {"cancelButton", Qt::Key_Return, 0}, {"cancelButton", Qt::Key_Enter, 0}, {"okButton", Qt::Key_Return, 1},
        {"okButton", Qt::Key_Enter, 1},
    };
    PlayheadOnBarTen();
    const auto before = Events();
    for (const ToolButton& row : kToolButtons) {
        for (const Press& press : presses) {
            SCOPED_TRACE(std::string(row.tool) + " " + press.button +
                         (press.key == Qt::Key_Enter ? " Enter" : " Return"));
            QPointer<QObject> tool;
            QPointer<QQuickWindow> toolWindow;
            ASSERT_NO_FATAL_FAILURE(OpenFromItsButton(row, tool, toolWindow));
            ASSERT_NO_FATAL_FAILURE(EndOnBarEleven(*toolWindow));
            auto* button = qobject_cast<QQuickItem*>(FindByName(toolWindow, QString::fromLatin1(press.button)));
            ASSERT_NE(button, nullptr);
            for (int tabs = 0; tabs < 20 && !button->hasActiveFocus(); ++tabs)
                QTest::keyClick(toolWindow, Qt::Key_Tab);
            ASSERT_TRUE(button->hasActiveFocus()) << "Tab does not reach the button";

            QTest::keyClick(toolWindow, press.key);
            ExpectClosedAndGone(toolWindow, tool);
            EXPECT_EQ(Events().size(), before.size() + press.added);
            if (press.added > 0)
                QMetaObject::invokeMethod(Find(QStringLiteral("responsiveMenu")), "undo");
            ASSERT_TRUE(Events() == before) << "the case left its edit in the log";
        }
    }
}

// In the cut, skip and caesura windows, which open with no input focused, the window's focus scope
// has the keyboard: Return and Enter there are OK and make the tool's edit.
TEST_F(MainWindowWindowsTest, ReturnOrEnterWithNoInputFocusedInTheCutSkipAndCaesuraWindowsMakesTheEdit)
{
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(Window())));
    PlayheadOnBarTen();
    const auto before = Events();
    for (const ToolButton& row : kToolButtons) {
        if (row.ownInput)
            continue;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(row.tool) + (key == Qt::Key_Enter ? " Enter" : " Return"));
            QPointer<QObject> tool;
            QPointer<QQuickWindow> toolWindow;
            ASSERT_NO_FATAL_FAILURE(OpenFromItsButton(row, tool, toolWindow));
            ASSERT_NO_FATAL_FAILURE(EndOnBarEleven(*toolWindow));
            QQuickItem* focused = toolWindow->activeFocusItem();
            ASSERT_NE(focused, nullptr);
            for (const char* part : {"barAndBeatPanel", "toolInputs", "editButtons"}) {
                auto* item = qobject_cast<QQuickItem*>(FindByName(toolWindow, QString::fromLatin1(part)));
                ASSERT_NE(item, nullptr) << part;
                EXPECT_FALSE(item == focused || item->isAncestorOf(focused)) << part << " has the focus";
            }

            QTest::keyClick(toolWindow, key);
            ExpectClosedAndGone(toolWindow, tool);
            EXPECT_EQ(Events().size(), before.size() + 1) << "no edit was made";
            QMetaObject::invokeMethod(Find(QStringLiteral("responsiveMenu")), "undo");
            ASSERT_TRUE(Events() == before) << "the case left its edit in the log";
        }
    }
}

// The values of a role of the rows of a list model the window shows ("markerListModel" or
// "eventListModel"), as numbers.
std::vector<int> ListColumn(QObject* window, const char* model, const QByteArray& role)
{
    std::vector<int> values;
    for (const QVariant& value : musical_test::ModelColumn(window->property(model).value<QObject*>(), role))
        values.push_back(value.toInt());
    return values;
}

bool Has(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A tool's change that moves an event and keeps its value is still a change of the event's position:
// its list row moves with it, and a marker's row then seeks to where the marker now is.
TEST_F(MainWindowWindowsTest, AChangeThatMovesAnEventButKeepsItsValueMovesItsListRow)
{
    struct Case {
        const char* eventId;
        const char* tool;
        std::function<void(QObject& window)> change;
        const char* model;
        const char* role;
        int from;
        int to;
    };
    const std::vector<Case> cases{
        {"E3", "MarkerTool",
         [](QObject& window) {
             ChooseBar(window, "inBarInput", "8");
             QMetaObject::invokeMethod(&window, "changeMarkerRequest", Q_ARG(QString, "8"), Q_ARG(int, 1),
                                       Q_ARG(QString, "Verse"));
         },
         "markerListModel", "tick", 6 * kBar, 7 * kBar},
        {"@1", "VampTool",
         [](QObject& window) {
             ChooseBar(window, "inBarInput", "10");
             ChooseBar(window, "outBarInput", "11");
             QMetaObject::invokeMethod(&window, "changeVampRequest", Q_ARG(QString, "10"), Q_ARG(int, 1),
                                       Q_ARG(QString, "11"), Q_ARG(int, 1), Q_ARG(int, 0));
         },
         "eventListModel", "inTime", 3 * kBar, 9 * kBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventId);
        Open();
        const cmn::BrixEvent event = Events().at(c.eventId);
        ASSERT_TRUE(Has(ListColumn(Window(), c.model, c.role), c.from));
        controller_->onBrixEditSelectedExternally(&event);
        controller_->onEditDoubleClicked();
        QObject* window = WindowOf(Only(c.tool));
        ASSERT_NE(window, nullptr);
        c.change(*window);
        const cmn::BrixEvent changed = Events().at(c.eventId);
        ASSERT_EQ(changed.start(), static_cast<std::uint32_t>(c.to));
        ASSERT_EQ(changed.value(), event.value());
        ASSERT_EQ(changed.int_value(), event.int_value());

        const std::vector<int> shown = ListColumn(Window(), c.model, c.role);
        EXPECT_TRUE(Has(shown, c.to)) << "the row does not show where the event now is";
        EXPECT_FALSE(Has(shown, c.from)) << "the row still shows where the event was";
        if (std::string(c.tool) == "MarkerTool") {
            const auto row = static_cast<int>(std::find(shown.begin(), shown.end(), c.to) - shown.begin());
            EXPECT_CALL(Fake(), Seek(static_cast<unsigned int>(c.to)));
            QMetaObject::invokeMethod(Window()->property("editPanelControl").value<QObject*>(), "markerSelected",
                                      Q_ARG(int, row));
            testing::Mock::VerifyAndClearExpectations(&Fake());
        }
        controller_.reset();
    }
}

// A tool's change is one change: when its value is refused after its move went through, the move is
// taken back too; when both go through, one Undo takes both back.
TEST_F(MainWindowWindowsTest, AToolsChangeIsKeptWholeOrNotAtAllAndOneUndoTakesItBack)
{
    ExpectSlotFailures("Edit Failed");
    Open();
    const cmn::BrixEvent repeat = Events().at("A1");  // bars 8-9, twice
    controller_->onBrixEditSelectedExternally(&repeat);
    controller_->onEditDoubleClicked();
    QObject* window = WindowOf(Only("RepeatTool"));
    ASSERT_NE(window, nullptr);
    const auto change = [window](int count) {
        ChooseBar(*window, "inBarInput", "10");
        ChooseBar(*window, "outBarInput", "12");
        QMetaObject::invokeMethod(window, "changeRepeatRequest", Q_ARG(QString, "10"), Q_ARG(int, 1),
                                  Q_ARG(QString, "12"), Q_ARG(int, 1), Q_ARG(int, count));
    };
    const auto before = Events();

    // The move to bars 10-11 is allowed; a count of 0 is not.
    announced_.clear();
    change(0);
    EXPECT_TRUE(Events() == before) << "the move stayed";
    EXPECT_EQ(Names(), std::vector<QString>{"Dialog"}) << "the refusal was not shown";
    EXPECT_TRUE(window->property("visible").toBool());
    EXPECT_FALSE(controller_->HasUnsavedEdits());
    EXPECT_TRUE(Has(ListColumn(Window(), "eventListModel", "inTime"), 7 * kBar));

    change(4);
    EXPECT_EQ(Events().at("A1").start(), static_cast<std::uint32_t>(9 * kBar));
    EXPECT_EQ(Events().at("A1").int_value(), 4);
    EXPECT_TRUE(controller_->HasUnsavedEdits());
    QMetaObject::invokeMethod(Find(QStringLiteral("responsiveMenu")), "undo");
    EXPECT_TRUE(Events() == before) << "one Undo did not take the whole change back";
    EXPECT_TRUE(Has(ListColumn(Window(), "eventListModel", "inTime"), 7 * kBar));
    controller_.reset();
}

// A show folder whose listing fails (here a change-log name that links to itself, which cannot be
// looked at) makes the Event Log Manager say why in a dialog; the window goes on, and the manager
// opens with its list once the folder can be listed again.
TEST_F(MainWindowWindowsTest, TheEventLogManagerOnAFolderThatCannotBeListedSaysSoAndTheWindowGoesOn)
{
    ExpectSlotFailures(MusicalMainController::kSlotFailedTitle);
    Open();
    const std::filesystem::path loop = LogFile("lanterns-1.4.logdata").toStdString();
    std::filesystem::create_symlink(loop.filename(), loop);

    QMetaObject::invokeMethod(Window(), "changelogManagerOpened");
    QObject* dialog = Only("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowOf(dialog)->property("title").toString(),
              QString::fromLatin1(MusicalMainController::kSlotFailedTitle));
    EXPECT_TRUE(WindowOf(dialog)->property("text").toString().contains("lanterns-1.4.logdata"))
        << WindowOf(dialog)->property("text").toString().toStdString();

    std::filesystem::remove(loop);
    announced_.clear();
    QMetaObject::invokeMethod(Window(), "changelogManagerOpened");
    QObject* manager = Only("ChangelogManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(Visible(manager));
}

}  // namespace
}  // namespace main_window_windows_test
