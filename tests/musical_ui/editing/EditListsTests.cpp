// The value texts of the event list, the OSC display text and the playlist's attacca cycle.
#include "FakeInterface.h"
#include "QmlTest.h"
#include "edit_lists.h"
#include "edit_value_text.h"

#include <brix_core/BrixEvent.h>

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace musical_test {
namespace {

using ::testing::_;
using ::testing::Return;

// Takes the event by value so that a factory's result can be given a version target and passed on
// in one expression; the caesura cases set it to 1 or 2.
cmn::BrixEvent WithTarget(cmn::BrixEvent event, int target)
{
    event.SetVersionTarget(target);
    return event;
}

// Every cue built here starts at tick 0 with the id "S1" and the destination "net", so only the
// message decides its text.
cmn::BrixEvent OscCue(const std::string& message)
{
    return CL::Osc(0, "S1", CL::OscProperties(message, "net"));
}

// Each case carries its own description, which is streamed into the failure so a failing row can
// be told from the others.
TEST(EventValueText, ShowsEachKindsValue)
{
    struct Case {
        const char* what;
        cmn::BrixEvent event;
        QString text;
    };
    // Rounding examples: 0.995 is 99.5% and shows "100%"; -0.005 is -0.5% and shows "-1%", away
    // from zero. A vamp of count 0 shows a single symbol instead of a count. A transposition
    // always shows its sign, "+0" included. Caesura, cut and click show an empty text.
    const std::vector<Case> cases = {
        {"endless vamp", CL::Vamp(0, 10, "@1", 0), QString(QChar(0x221E))},
        {"vamp of three", CL::Vamp(0, 10, "@1", 3), "3x"},
        {"repeat of two", CL::Repeat(0, 10, "A1", 2), "2x"},
        {"transposition up", CL::Transpose(0, 10, "C1", 2), "+2"},
        {"transposition of none", CL::Transpose(0, 10, "C1", 0), "+0"},
        {"transposition down", CL::Transpose(0, 10, "C1", -3), "-3"},
        {"tempo scale", CL::TempoScale(0, 10, "F1", 0.9), "90%"},
        {"tempo scale rounding up to 100", CL::TempoScale(0, 10, "F1", 0.995), "100%"},
        {"negative tempo scale rounds away from zero", CL::TempoScale(0, 10, "F1", -0.005), "-1%"},
        {"caesura for one product", WithTarget(CL::Caesura(0, "N1", 0), 1), "T|W Only"},
        {"caesura for the other", WithTarget(CL::Caesura(0, "N1", 0), 2), "V|S Only"},
        {"caesura for both", CL::Caesura(0, "N1", 0), ""},
        {"cut", CL::Cut(0, 10, "B1", 0), ""},
        {"click", CL::Click(0, 10, "L1", 8), ""},
        {"OSC cue", OscCue("/brix/volume -6"), "Volume Change"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brix::qt::EventValueText(c.event), c.text) << c.what;
}

TEST(EventValueText, EveryWholePercentOfATempoScaleShowsAsEntered)
{
    // Every percent is stored as percent / 100.0, which is often not exact in binary. Scaling it
    // back by 100 can land just below the whole number, so a text that truncated would show one
    // less.
    for (int percent = 50; percent <= 200; ++percent) {
        EXPECT_EQ(brix::qt::EventValueText(CL::TempoScale(0, 10, "F1", percent / 100.0)),
                  QString::number(percent) + "%");
    }
}

// Only messages starting with the exact "/brix/" prefix are shortened; "/Brix/..." is left
// unchanged. "/brix/sfx/Rain", which has no closing '/' after the name, prints an error and keeps
// the message whole. Other messages are only trimmed of surrounding spaces.
TEST(OscDisplayText, ShortensTheProgramsOwnMessages)
{
    struct Case {
        std::string message;
        QString text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"/brix/sfx/Thunder/play", QString(QChar(0x25B6)) + " Thunder", ""},
        {"/brix/sfx/Rain/STOP", QString(QChar(0x23F9)) + " Rain", ""},
        {"/brix/sfx/Wind/fadeTo 0.5 2", "Fade Wind", ""},
        {"/brix/sfx/Rain/loop 3", "Loop Rain", ""},
        {"/brix/sfx/Rain", "/brix/sfx/Rain", "Invalid format: Unable to find the ending '/'\n"},
        {"/brix/volume -6", "Volume Change", ""},
        {"/brix/fadeto 0.5", "Fade To...", ""},
        {"  /lights/cue 5  ", "/lights/cue 5", ""},
        {"/Brix/sfx/Thunder/play", "/Brix/sfx/Thunder/play", ""},
    };
    // Stderr is captured around each call on its own, so every case's error text is matched to its
    // own message. An empty expected error means nothing may be printed.
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const QString text = brix::qt::OscDisplayText(c.message);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error) << c.message;
        EXPECT_EQ(text, c.text) << c.message;
    }
}

class SongListTest : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        engine_ = std::make_shared<::testing::NiceMock<FakeInterface>>();
        // The names come unordered, with "10" first, so the list's order has to come from the
        // controller sorting numerically. As strings, "10" would sort before "2".
        ON_CALL(*engine_, GetSongNamesBySongNumber()).WillByDefault([] {
            return Interface::SongNames{{"10", "Last Light"}, {"2", "Low Tide"}, {"1", "Harbour Lights"}};
        });
        // The lambda reads attacca_ at each call, so a test can change the map and then refresh
        // the list to see the new value.
        ON_CALL(*engine_, GetAttacca(_)).WillByDefault([this](const std::string& number) { return attacca_[number]; });
        ON_CALL(*engine_, GetCurrentSongNumber()).WillByDefault(Return(std::string("1")));
        list_ = CreateFromQml("import QtQuick\nimport \"qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml\"\n"
                              "SongListView { width: 300; height: 200 }\n");
        ASSERT_NE(list_, nullptr);
        // The controller is built on the QML item just created and on the fake engine. TearDown
        // resets it before the item it was given.
        controller_ = std::make_unique<brix::qt::SongListController>(qobject_cast<QQuickItem*>(list_.get()), engine_,
                                                                     Engine());
    }
    void TearDown() override
    {
        controller_.reset();
        list_.reset();
        QmlTest::TearDown();
    }

    QString Status(int row) const
    {
        const auto& model = controller_->GetModel();
        // Rows are in number order, so row 0 is song "1", row 1 is song "2" and row 2 is song
        // "10".
        return model.data(model.index(row), brix::qt::SongListModel::StatusRole).toString();
    }

    // Attacca states 0, 1 and 2 show as "plays", "continue" and "x" in the list.
    std::map<std::string, std::uint8_t> attacca_{{"1", 0}, {"2", 1}, {"10", 2}};
    std::shared_ptr<::testing::NiceMock<FakeInterface>> engine_;
    std::unique_ptr<QObject> list_;
    std::unique_ptr<brix::qt::SongListController> controller_;
};

TEST_F(SongListTest, ListsTheSongsInNumberOrderWithTheirStates)
{
    const auto& rows = controller_->GetModel().Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, "1");
    EXPECT_EQ(rows[1].number, "2");
    EXPECT_EQ(rows[2].name, "Last Light");
    EXPECT_EQ(Status(0), "plays");
    EXPECT_EQ(Status(1), "continue");
    EXPECT_EQ(Status(2), "x");
}

TEST_F(SongListTest, EachClickOnTheStateIconMovesTheStateOnAndThreeComeBack)
{
    QSignalSpy changed(controller_.get(), &brix::qt::SongListController::AttaccaStateChanged);
    const std::vector<std::pair<QString, std::uint8_t>> expected = {{"continue", 1}, {"x", 2}, {"plays", 0}};
    // Each call advances song "1" one step, 0 → 1 → 2 → 0. takeFirst removes that step's emission,
    // so the next pass checks only its own signal.
    for (const auto& [status, state] : expected) {
        QMetaObject::invokeMethod(list_.get(), "attaccaStateChanged", Q_ARG(QString, "1"));
        EXPECT_EQ(Status(0), status);
        ASSERT_FALSE(changed.isEmpty());
        const QList<QVariant> arguments = changed.takeFirst();
        EXPECT_EQ(arguments.at(0).value<std::string>(), "1");
        EXPECT_EQ(arguments.at(1).value<std::uint8_t>(), state);
    }
    EXPECT_EQ(Status(1), "continue") << "another song's state changed";
}

TEST_F(SongListTest, AnUnknownSongChangesNothing)
{
    QSignalSpy changed(controller_.get(), &brix::qt::SongListController::AttaccaStateChanged);
    ::testing::internal::CaptureStderr();
    // Song "7" is not in the list: an error is printed, no signal is sent, and the rows keep their
    // states.
    controller_->AttaccaStateChanged_("7");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Invalid index for attacca state change.\n");
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(Status(0), "plays");
}

TEST_F(SongListTest, RefreshRereadsTheEnginesStates)
{
    attacca_["1"] = 2;
    controller_->RefreshAttacca();
    EXPECT_EQ(Status(0), "x");
}

TEST_F(SongListTest, AClickLoadsAnotherSongButNotTheCurrentOne)
{
    // Song "1" is current and sits in row 0, so a click on it must not reload it. A click on row 1
    // loads "2" exactly once.
    EXPECT_CALL(*engine_, LoadSong("2")).Times(1);
    EXPECT_CALL(*engine_, LoadSong("1")).Times(0);
    QMetaObject::invokeMethod(list_.get(), "itemClicked", Q_ARG(int, 0));
    QMetaObject::invokeMethod(list_.get(), "itemClicked", Q_ARG(int, 1));
}

TEST_F(SongListTest, SelectingASongMovesTheCurrentRowOnce)
{
    ::testing::internal::CaptureStdout();
    // The second call finds the song already selected: it prints a different line and leaves the
    // current row at 1.
    controller_->SelectSong("2");
    controller_->SelectSong("2");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Setting to New Index!\nAlready at loaded song index\n");
    EXPECT_EQ(controller_->GetCurrentRow(), 1);
}

}  // namespace
}  // namespace musical_test
