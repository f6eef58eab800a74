// The product's mixer in the main window on the demo show: at a song change the new song's rows are
// drawn, and take presses, before the rest of the song's work holds the GUI thread.

#include "DemoShowWindow.h"
#include "QmlTest.h"

#include <MixerControllerTW.h>

#include <QObject>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using musical_test::DemoShowWindow;
using musical_test::WaitFor;

// What the mixer view showed each time the window's end tick changed.
class MixerAtEndTick : public QObject {
    Q_OBJECT

public:
    explicit MixerAtEndTick(QObject* mixerView) : mixerView_(mixerView) {}

    // Whether the mixer's rows were drawn (they take presses), and for which song.
    std::vector<std::pair<bool, std::string>> seen;

public slots:
    void Record()
    {
        seen.emplace_back(mixerView_->property("rowsDrawn").toBool(),
                          mixerView_->property("drawnSong").toString().toStdString());
    }

private:
    QObject* mixerView_;
};

class MixerInTheMainWindow : public musical_test::QmlTest {};

// The song's work shows first in the window's end tick: by then the mixer shows the new song's rows and
// takes presses on them.
TEST_F(MixerInTheMainWindow, TheNewSongsRowsTakePressesBeforeTheSongsWork)
{
    DemoShowWindow show(Engine(), false, {},
                        [](QObject* view, QQmlEngine* qml, std::shared_ptr<Interface> engine,
                           std::shared_ptr<brix::AppSettings> settings) {
                            return std::make_unique<brix::qt::MixerControllerTW>(view, qml, std::move(engine),
                                                                                 std::move(settings));
                        });
    ASSERT_TRUE(musical_test::WaitForExposed(show.Window()));
    auto* mixer = show.Window()->property("mixerControl").value<QObject*>();
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(show.WaitForSongShown("1"));
    ASSERT_TRUE(WaitFor([&] { return mixer->property("rowsDrawn").toBool(); }, musical_test::kSongWorkWait));

    // The work waits for the rows however slow the machine draws: the longest wait (for a window that
    // draws nothing) is not what this test is about.
    auto* longestWait = show.controller->findChild<QTimer*>(QStringLiteral("songWorkTimer"));
    ASSERT_NE(longestWait, nullptr);
    longestWait->setInterval(3'600'000);
    MixerAtEndTick atWork(mixer);
    ASSERT_TRUE(QObject::connect(show.Window(), SIGNAL(endTickChanged()), &atWork, SLOT(Record())));
    QMetaObject::invokeMethod(show.Window(), "nextSong");
    ASSERT_TRUE(show.WaitForSongShown("2"));
    ASSERT_FALSE(atWork.seen.empty());
    EXPECT_EQ(show.Property("songTitle"), "Harbour Lights");
    EXPECT_EQ(atWork.seen, (std::vector<std::pair<bool, std::string>>{{true, "2"}}));
}

}  // namespace

#include "MixerInTheMainWindowTests.moc"
