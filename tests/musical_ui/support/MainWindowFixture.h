#pragma once

#include "FakeInterface.h"
#include "PlayerFactory.h"
#include "QmlTest.h"
#include "EditFixture.h"
#include "MixerController.h"
#include "musical_main_controller.h"

#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace musical_test {

// A product for the main window's tests: its switches are the test's, and each engine it creates is
// a fresh fake (NiceMock<FakeInterface>) that `prepare` sets up before the window sees it.
class FakeEngineFactory : public brix::PlayerFactory {
public:
    using Prepare = std::function<void(testing::NiceMock<FakeInterface>&)>;

    FakeEngineFactory(Product product, Prepare prepare) : PlayerFactory(std::move(product)), prepare_(std::move(prepare))
    {
    }

    std::unique_ptr<Interface> CreatePlayer(const QString& showDirectory,
                                            std::shared_ptr<brix::PlayerOscCallback> oscCallback) override
    {
        events.push_back("create " + showDirectory.toStdString());
        oscCallbacks.push_back(oscCallback);
        auto engine = std::make_unique<testing::NiceMock<FakeInterface>>(showDirectory.toStdString());
        current = engine.get();
        ON_CALL(*engine, Shutdown()).WillByDefault([this] { events.emplace_back("shutdown"); });
        ON_CALL(*engine, GetShowDirectory()).WillByDefault(testing::Return(showDirectory.toStdString()));
        // Every engine serves the same two-song show, edited through a real editor.
        ServeEditorBackedSong(*engine, served);
        if (prepare_)
            prepare_(*engine);
        return engine;
    }

    // A mixer that records the program changes it is given: "track:program". Its rows count as shown
    // at once, or, while the factory's `holdRows` is set, once the test calls ShowRows().
    class RecordingMixer : public brix::qt::MixerController {
    public:
        RecordingMixer(QObject* view, QQmlEngine* engine, std::vector<std::string>& programs, bool rowsShown)
            : MixerController(view, engine), programs_(programs), rowsShown_(rowsShown)
        {
        }
        void SetTrackProgram(int trackId, int program, const QString&) override
        {
            programs_.push_back(std::to_string(trackId) + ":" + std::to_string(program));
        }
        bool RowsShown() const override { return rowsShown_; }
        // The window has shown this mixer's rows.
        void ShowRows()
        {
            rowsShown_ = true;
            emit rowsShown();
        }

    private:
        std::vector<std::string>& programs_;
        bool rowsShown_;
    };

    std::unique_ptr<brix::qt::MixerController> CreateMixerController(QObject* mixerView, QQmlEngine* qmlEngine,
                                                                     std::shared_ptr<Interface>,
                                                                     std::shared_ptr<brix::AppSettings>) override
    {
        ++mixersMade;
        songChange.emplace_back("mixer");
        auto mixer = std::make_unique<RecordingMixer>(mixerView, qmlEngine, programs, !holdRows);
        lastMixer = mixer.get();
        return mixer;
    }

    static Product DefaultProduct()
    {
        Product product;
        product.displayName = QStringLiteral("Tarn|Wick");
        product.shortName = QStringLiteral("tarnwick");
        product.versionMajor = 2;
        product.versionMinor = 7;
        product.showFade = true;
        product.oscEnable = false;
        return product;
    }

    // What happened to the engines, in order: "create <folder>", "shutdown".
    std::vector<std::string> events;
    std::vector<std::shared_ptr<brix::PlayerOscCallback>> oscCallbacks;
    int mixersMade = 0;
    // The mixers made ("mixer"), and what the test records of a song's work, in order.
    std::vector<std::string> songChange;
    bool holdRows = false;
    // The mixer made last, while it lives.
    QPointer<RecordingMixer> lastMixer;
    std::vector<std::string> programs;
    TimelineSong song;
    std::unique_ptr<CL::Editor> editor = MakeTwoSongEditor(song);
    EditorBackedSong served = ServedTwoSongShow(editor.get(), song);
    // The engine created last (owned by the controller).
    testing::NiceMock<FakeInterface>* current = nullptr;

private:
    Prepare prepare_;
};

// A QmlTest whose user-data folder is a temporary one, with a main window controller on a fake engine.
class MainWindowTest : public QmlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the controller for the show "Lanterns on the Quay" of "Brix Demo Company".
    void Create(brix::PlayerFactory::Product product = FakeEngineFactory::DefaultProduct(),
                FakeEngineFactory::Prepare prepare = {});
    // Creates the controller of the default product without the mixer, runs `check` on it, and closes
    // it; then the same with the mixer. `check` is told which (and the failures it reports say so).
    void ForEachMixerSwitch(const std::function<void(bool showMixer)>& check);

    // Declares the failures the test makes the program record (a guarded slot's, or any failure shown
    // in a dialog), by their titles. When the test ends, a recorded failure of another title fails it,
    // and so does a declared title that was never recorded.
    template <class... Titles>
    void ExpectSlotFailures(const Titles&... titles)
    {
        (expectedFailureTitles_.emplace(titles), ...);
    }
    // The title of a recorded failure ("<time> <what> (<title>): <message>"); empty when it has none.
    static std::string FailureTitle(std::string_view line);
    // The failures recorded so far, one line each (brix::qt::SetGuardedFailureLog).
    const std::vector<std::string>& SlotFailures() const { return slotFailures_; }

    // Moves the vamp "@1" of song 1 a beat later, three times, through the window's controller: three
    // edits to undo. The change log before and after each move (four logs); an empty list when a move was
    // refused.
    std::vector<std::map<std::string, cmn::BrixEvent>> MoveTheVampThreeTimes();

    QObject* Window() const { return controller_->GetQmlObject(); }
    QObject* Find(const QString& name) const { return FindByName(Window(), name); }
    testing::NiceMock<FakeInterface>& Fake() const { return *factory_->current; }
    QString DataFolder() const;
    // The show's folder: an empty folder of the test's own.
    QString ShowFolder() const;

    QTemporaryDir home_;
    std::unique_ptr<FakeEngineFactory> factory_;
    std::unique_ptr<brix::qt::MusicalMainController> controller_;

private:
    QByteArray previousHome_;
    brix::qt::GuardedFailureLog previousFailureLog_;
    std::set<std::string> expectedFailureTitles_;
    std::vector<std::string> slotFailures_;
};

}  // namespace musical_test
