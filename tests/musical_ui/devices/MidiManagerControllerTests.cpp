/*
 * Tests the MIDI settings window that MidiManagerController builds on a ShowManager over a mocked
 * player. The fake records every command and source it is sent and keeps the open source in
 * connected. This lets each test check both what reached the engine and which source ended up
 * open. There is one row controller for each command the engine names, and each row is read back
 * through the displayed text of its status, channel and note boxes. The tests cover the initial
 * rows, opening and choosing a source, sending edits, and how learning answers and failures change
 * a row.
 */
#include "FakeInterface.h"
#include "QmlTest.h"
#include "ShowManager.h"
#include "midi_manager_controller.h"

#include <LearnedCommand.h>
#include <MidiEndPoint.h>

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QSignalSpy>
#include <QStringList>

#include <gmock/gmock.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using brix::qt::MidiManagerCommandController;
using brix::qt::MidiManagerController;
using musical_test::FakeInterface;
using musical_test::QmlTest;
using testing::_;
using testing::Invoke;
using testing::NiceMock;
using testing::Return;

using Command = std::array<int, 4>;  // command id, status, channel, note as the engine is given them

// A fake engine that knows three commands (one learned on channel 16, one learning) and two MIDI
// sources, records each command it is sent and opens sources as asked.
class MidiManagerTest : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // The ids are given out of order, but the rows must still come out as 0, 2, 5.
        ON_CALL(*player, GetCommandNames())
            .WillByDefault(Return(std::map<std::uint8_t, std::string>{{5, "Next Song"}, {0, "Conduct Beat"}, {2, "Play"}}));
        // Command 2 was learned with status 0x90, channel byte 15 and note 60, and its row shows
        // the channel one-based, as 16.
        ON_CALL(*player, GetLearnedCommands())
            .WillByDefault(Return(std::map<std::uint8_t, midi_commands::LearnedCommand>{{2, {2, 0x90, 15, 60}}}));
        // Only command 5 is learning, so its row shows learning and is disabled.
        ON_CALL(*player, IsMidiCommandLearning(_)).WillByDefault([](std::uint8_t id) { return id == 5; });
        // Only these four statuses fill the status box, and 0x75, which has no name, is shown as
        // its byte.
        ON_CALL(*player, GetAllowedCommandStatuses()).WillByDefault(Return(std::vector<int>{0x90, 0xB0, 0xC0, 0x75}));
        ON_CALL(*player, GetMidiSources())
            .WillByDefault(Return(std::vector<MidiEndPoint>{{3, "Keyboard"}, {5, "Foot Pedal"}}));
        // connected is -1 when no source is open and otherwise the index of the open one. Both
        // queries read it, so a failed open is seen at once.
        ON_CALL(*player, HasMidiSource()).WillByDefault([this] { return connected >= 0; });
        ON_CALL(*player, GetConnectedSourceIndex()).WillByDefault([this] { return static_cast<std::uint8_t>(connected); });
        ON_CALL(*player, SetMidiSource(_)).WillByDefault([this](int index) {
            // Each attempt is recorded before it can fail, so a failing open still appears in
            // opened.
            opened.push_back(index);
            if (failToOpen) {
                connected = -1;  // the source open before is closed first
                throw std::runtime_error("The MIDI input could not be opened.");
            }
            connected = index;
        });
        ON_CALL(*player, SetMidiCommand(_, _, _, _))
            .WillByDefault([this](std::uint8_t id, std::uint8_t status, std::uint8_t channel, std::uint8_t note) {
                sent.push_back({id, status, channel, note});
            });
        showManager = std::make_shared<brix::ShowManager>(player);
    }
    void TearDown() override
    {
        showManager.reset();
        QmlTest::TearDown();
    }

    std::unique_ptr<MidiManagerController> Open()
    {
        auto controller = std::make_unique<MidiManagerController>(nullptr, Engine(), showManager, nullptr);
        EXPECT_NE(controller->GetQmlObject(), nullptr);
        return controller;
    }
    // Row i is the i-th command in id order, not the command whose id is i.
    static QObject* Row(const MidiManagerController& controller, std::size_t row)
    {
        return controller.GetRows().at(row)->GetQmlObject();
    }
    static QObject* Box(QObject* row, const char* name)
    {
        QObject* box = FindByName(row, QString::fromUtf8(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }
    // What the row shows: status, channel and note as displayed, then the learned, learning and
    // enabled states.
    static std::vector<QString> Shown(QObject* row)
    {
        return {Box(row, "statusBox")->property("displayText").toString(),
                Box(row, "channelBox")->property("displayText").toString(),
                Box(row, "noteBox")->property("displayText").toString(),
                row->property("learnedCommand").toBool() ? "learned" : "-",
                row->property("learningCommand").toBool() ? "learning" : "-",
                row->property("enabledCommand").toBool() ? "enabled" : "-"};
    }

    std::shared_ptr<NiceMock<FakeInterface>> player = std::make_shared<NiceMock<FakeInterface>>();
    std::shared_ptr<brix::ShowManager> showManager;
    int connected = -1;
    bool failToOpen = false;
    std::vector<int> opened;
    std::vector<Command> sent;
};

TEST_F(MidiManagerTest, ShowsOneRowPerCommandInIdOrderWithWhatWasLearnedAndSendsNothing)
{
    auto controller = Open();
    ASSERT_EQ(controller->GetRows().size(), 3u);
    const std::pair<int, std::vector<QString>> expected[] = {
        {0, {"", "", "", "-", "-", "enabled"}},
        {2, {"Note On", "16", "60", "learned", "-", "enabled"}},
        {5, {"", "", "", "-", "learning", "-"}},
    };
    const char* names[] = {"Conduct Beat", "Play", "Next Song"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QObject* row = Row(*controller, i);
        EXPECT_EQ(controller->GetRows()[i]->GetCommandId(), expected[i].first);
        EXPECT_EQ(row->property("commandName").toString(), names[i]);
        EXPECT_EQ(Shown(row), expected[i].second);
        // Each row must have left its initializing state by the time Open returns.
        EXPECT_FALSE(row->property("initializing").toBool());
    }
    // Four statuses are allowed, so indexes 0 to 3 name them. A row with no status has index 4,
    // which selects none and shows an empty box.
    EXPECT_EQ(Row(*controller, 0)->property("midiStatusIndex").toInt(), 4) << "no status: past the allowed ones";

    // A status the name table lacks shows as its byte.
    auto* statuses = Row(*controller, 0)->property("midiStatusModel").value<QAbstractItemModel*>();
    ASSERT_NE(statuses, nullptr);
    QStringList shown;
    for (int row = 0; row < statuses->rowCount(); ++row)
        shown << statuses->data(statuses->index(row, 0), Qt::DisplayRole).toString();
    EXPECT_EQ(shown, (QStringList{"Note On", "Control Change", "Program Change", "0x75"}));
    // Building the rows from the engine's state must not send anything back to it.
    EXPECT_TRUE(sent.empty());
}

TEST_F(MidiManagerTest, OpeningConnectsTheFirstSourceOnlyWhenNoneIsOpen)
{
    struct Case {
        const char* what;
        int connectedBefore;
        std::vector<MidiEndPoint> sources;
        bool failToOpen;
        std::vector<int> opened;
        int sourceIndex;
        bool sourceStatus;
    };
    // connectedBefore is the source already open, or -1 for none. sourceIndex is the row the
    // window selects, and sourceStatus is whether that source is open.
    const Case cases[] = {
        {"none open: the first is opened", -1, {{3, "Keyboard"}}, false, {0}, 0, true},
        {"one open: it is shown", 1, {{3, "Keyboard"}, {5, "Foot Pedal"}}, false, {}, 1, true},
        {"no sources", -1, {}, false, {}, -1, false},
        {"the first fails to open", -1, {{3, "Keyboard"}}, true, {0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        connected = c.connectedBefore;
        failToOpen = c.failToOpen;
        opened.clear();
        ON_CALL(*player, GetMidiSources()).WillByDefault(Return(c.sources));
        auto controller = Open();
        QObject* window = controller->GetQmlObject();
        QStringList names;
        for (const MidiEndPoint& source : c.sources)
            names << QString::fromStdString(source.GetSourceName());
        EXPECT_EQ(window->property("sourceModel").toStringList(), names);
        // Only when no source is open is the first one tried, and only once. When that attempt
        // throws, the first source stays selected but is shown closed.
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(window->property("sourceIndex").toInt(), c.sourceIndex);
        EXPECT_EQ(window->property("sourceStatus").toBool(), c.sourceStatus);
        EXPECT_EQ(FindByName(window, QStringLiteral("sourceIndicator"))->property("value").toBool(), c.sourceStatus);
    }
}

TEST_F(MidiManagerTest, ChoosingASourceOpensItUnlessItIsOpenAndShowsAFailure)
{
    struct Case {
        const char* what;
        int connectedBefore;
        int chosen;
        bool failToOpen;
        std::vector<int> opened;
        bool sourceStatus;
        const char* error;
    };
    const Case cases[] = {
        {"another source", 0, 1, false, {1}, true, nullptr},
        {"the open source", 1, 1, false, {}, true, nullptr},
        {"a source that fails, after closing the open one", 0, 1, true, {1}, false,
         "The MIDI input could not be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        connected = c.connectedBefore;
        auto controller = Open();
        QObject* window = controller->GetQmlObject();
        // Every case starts from an open source, so a failure below shows as the indicator going
        // from open to closed.
        ASSERT_TRUE(window->property("sourceStatus").toBool());
        // Set after Open so that only the user's choice can fail.
        failToOpen = c.failToOpen;
        opened.clear();
        QSignalSpy errors(controller.get(), &MidiManagerController::error);

        // The user picks the source in the list.
        QObject* box = Box(window, "sourceBox");
        box->setProperty("currentIndex", c.chosen);
        // Both are set as a user's pick would set them: the index first, then activated with that
        // index.
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, c.chosen));

        // Choosing the source that is already open opens nothing. A failed open leaves no source
        // open, because the fake closes the old one first, and the message goes to error under its
        // own title.
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(window->property("sourceStatus").toBool(), c.sourceStatus);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors.at(0).at(0).value<std::string>(), c.error);
            EXPECT_EQ(errors.at(0).at(1).value<std::string>(), "Error Opening MIDI Source");
        } else {
            EXPECT_EQ(errors.size(), 0);
        }
    }
}

TEST_F(MidiManagerTest, EditsInARowSendTheWholeCommandOnceStatusChannelAndNoteAreSet)
{
    struct Edit {
        const char* box;
        int index;
    };
    struct Case {
        const char* what;
        std::size_t row;
        std::vector<Edit> edits;
        std::vector<Command> sent;
    };
    // Channel and note are sent as the box index, so channel 3 goes as 3 and note 61 as 61, and
    // status index 1 goes as 0xB0. A learned row already has all three values, so each edit sends
    // the whole command with the others unchanged. Its channel 15 stays until it is set to 0, and
    // status index 2 is 0xC0.
    const Case cases[] = {
        {"an unlearned row sends once the last value is set", 0,
         {{"channelBox", 3}, {"noteBox", 61}, {"statusBox", 1}},
         {{0, 0xB0, 3, 61}}},
        {"an unlearned row without a status sends nothing", 0, {{"noteBox", 61}, {"channelBox", 3}}, {}},
        {"a learned row sends each edit", 1,
         {{"noteBox", 62}, {"channelBox", 0}, {"statusBox", 2}},
         {{2, 0x90, 15, 62}, {2, 0x90, 0, 62}, {2, 0xC0, 0, 62}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto controller = Open();
        QObject* row = Row(*controller, c.row);
        sent.clear();
        for (const Edit& edit : c.edits)
            Box(row, edit.box)->setProperty("currentIndex", edit.index);
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(MidiManagerTest, LearningShowsInTheRowUntilTheEnginesAnswer)
{
    auto controller = Open();
    QObject* play = Row(*controller, 1);
    QObject* conduct = Row(*controller, 0);
    // Learn is passed the row's command id, and the row then shows learning and is disabled until
    // the engine answers.
    EXPECT_CALL(*player, LearnMidiCommand(0)).Times(1);
    QMetaObject::invokeMethod(Box(conduct, "learnButton"), "clicked");
    EXPECT_EQ(Shown(conduct), (std::vector<QString>{"", "", "", "-", "learning", "-"}));

    struct Answer {
        const char* what;
        std::function<void()> give;
        std::vector<QString> conduct;
        std::vector<QString> play;
    };
    const std::vector<QString> playLearned{"Note On", "16", "60", "learned", "-", "enabled"};
    // These answers run in order on the same rows. An id with no row, such as 9 or 7, changes
    // nothing. 0xE0 is not an allowed status, so the status box stays empty while channel 0 and
    // note 1 both show as 1, and the row still counts as learned. Unlearning command 2 clears its
    // values and its learned state but leaves it enabled.
    const Answer answers[] = {
        {"a command without a row is ignored", [&] { controller->MidiLearned(9, 0x90, 1, 1); },
         {"", "", "", "-", "learning", "-"}, playLearned},
        {"learned", [&] { controller->MidiLearned(0, 0xB0, 15, 64); },
         {"Control Change", "16", "64", "learned", "-", "enabled"}, playLearned},
        {"learned with a status the engine does not allow", [&] { controller->MidiLearned(0, 0xE0, 0, 1); },
         {"", "1", "1", "learned", "-", "enabled"}, playLearned},
        {"unlearned", [&] { controller->MidiUnlearned(2); },
         {"", "1", "1", "learned", "-", "enabled"}, {"", "", "", "-", "-", "enabled"}},
        {"unlearning a command without a row", [&] { controller->MidiUnlearned(7); },
         {"", "1", "1", "learned", "-", "enabled"}, {"", "", "", "-", "-", "enabled"}},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.what);
        answer.give();
        EXPECT_EQ(Shown(conduct), answer.conduct);
        EXPECT_EQ(Shown(play), answer.play);
    }
    EXPECT_TRUE(sent.empty()) << "values the engine gave are not sent back";
}

// A Learn the engine refuses is shown, and the row is usable again at once: not learning, enabled.
TEST_F(MidiManagerTest, AnEngineFailureWhileLearningIsShownAndFreesTheRow)
{
    auto controller = Open();
    QSignalSpy errors(controller.get(), &MidiManagerController::error);
    // The fake now throws on Learn. The controller must catch the exception, emit error with its
    // message and a title, and restore the row.
    ON_CALL(*player, LearnMidiCommand(_)).WillByDefault([](std::uint8_t) {
        throw std::invalid_argument("The command cannot be learned now.");
    });
    QObject* row = Row(*controller, 1);  // a learned command: it shows as it did
    const std::vector<QString> before = Shown(row);
    ASSERT_EQ(before, (std::vector<QString>{"Note On", "16", "60", "learned", "-", "enabled"}));
    QMetaObject::invokeMethod(Box(row, "learnButton"), "clicked");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).value<std::string>(), "The command cannot be learned now.");
    EXPECT_EQ(errors.at(0).at(1).value<std::string>(), "Error Learning MIDI Command");
    // The learned row keeps its values and stops learning at once, so the user can press Learn
    // again.
    EXPECT_EQ(Shown(row), before);
    EXPECT_FALSE(row->property("learningCommand").toBool());
    EXPECT_TRUE(row->property("enabledCommand").toBool());
}

}  // namespace
