/*
 * Runs each main window test with XDG_DATA_HOME in a temporary folder and the guarded failure log
 * captured. At the end, the captured failures are matched by title against those the test
 * declared. The controller is built over a raw pointer to the factory, so the teardown paths
 * release it first.
 */
#include "MainWindowFixture.h"

#include <QDir>

#include <cstdint>

namespace musical_test {

void MainWindowTest::SetUp()
{
    QmlTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    previousHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    // Every failure the program survives is recorded through this one place, whatever its dialog.
    previousFailureLog_ = brix::qt::SetGuardedFailureLog(
        [this](std::string_view line) { slotFailures_.emplace_back(line); });
}

void MainWindowTest::TearDown()
{
    // The controller goes first, while the log still captures, so failures during its shutdown and
    // deferred deletes are checked like any other.
    controller_.reset();
    RunDeferredDeletes();
    brix::qt::SetGuardedFailureLog(std::move(previousFailureLog_));
    std::set<std::string> recordedTitles;
    for (const std::string& failure : slotFailures_) {
        const std::string title = FailureTitle(failure);
        recordedTitles.insert(title);
        if (expectedFailureTitles_.count(title) == 0)
            ADD_FAILURE() << "A failure was recorded, which the test did not expect: " << failure;
    }
    for (const std::string& title : expectedFailureTitles_) {
        if (recordedTitles.count(title) == 0)
            ADD_FAILURE() << "The test expected a failure titled \"" << title << "\", which was never recorded";
    }
    // Only now: the controller released above was built over factory_.get().
    factory_.reset();
    qputenv("XDG_DATA_HOME", previousHome_);
    QmlTest::TearDown();
}

std::string MainWindowTest::FailureTitle(std::string_view line)
{
    // Example: "10:02 slot (Save failed): disk full" gives the text between " (" and "): ", "Save
    // failed"; a line lacking either mark gives an empty title.
    const std::size_t open = line.find(" (");
    const std::size_t close = open == std::string_view::npos ? open : line.find("): ", open);
    if (close == std::string_view::npos)
        return {};
    return std::string(line.substr(open + 2, close - open - 2));
}

void MainWindowTest::Create(brix::PlayerFactory::Product product, FakeEngineFactory::Prepare prepare)
{
    factory_ = std::make_unique<FakeEngineFactory>(std::move(product), std::move(prepare));
    QDir().mkpath(ShowFolder());
    controller_ = std::make_unique<brix::qt::MusicalMainController>(
        Engine(), factory_.get(),
        brix::qt::CurrentShow{ShowFolder(), QStringLiteral("Lanterns on the Quay"), QStringLiteral("Brix Demo Company"),
                              std::nullopt});
}

std::vector<std::map<std::string, cmn::BrixEvent>> MainWindowTest::MoveTheVampThreeTimes()
{
    std::vector<std::map<std::string, cmn::BrixEvent>> logs{factory_->editor->GetEventsByEventId()};
    for (std::uint32_t beat = 1; beat <= 3; ++beat) {
        // A local copy, so the pointer handed on does not point into logs, which push_back may
        // move; at() throws if the vamp is gone.
        const cmn::BrixEvent vamp = logs.back().at("@1");
        // Three bars plus 1, 2, then 3 beats, in ticks; the end lies one bar after the start.
        const auto start = static_cast<int>(3 * TimelineSong::kBar + beat * TimelineSong::kBeat);
        controller_->onBrixEditDragged(&vamp, start, start + static_cast<int>(TimelineSong::kBar), false, false);
        logs.push_back(factory_->editor->GetEventsByEventId());
        // logs[beat - 1] is the log just before this move, so an unchanged log means the move was
        // refused.
        if (logs.back() == logs[beat - 1])
            return {};
    }
    return logs;
}

void MainWindowTest::ForEachMixerSwitch(const std::function<void(bool showMixer)>& check)
{
    for (const bool showMixer : {false, true}) {
        SCOPED_TRACE(showMixer ? "with the mixer" : "without the mixer");
        auto product = FakeEngineFactory::DefaultProduct();
        product.showMixer = showMixer;
        Create(product);
        check(showMixer);
        // Closed before the next Create replaces the factory this controller points into.
        controller_.reset();
    }
}

QString MainWindowTest::ShowFolder() const
{
    return QDir(home_.path()).filePath(QStringLiteral("shows/lanterns"));
}

QString MainWindowTest::DataFolder() const
{
    return QDir(home_.path()).filePath(QStringLiteral("tarnwick"));
}

}  // namespace musical_test
