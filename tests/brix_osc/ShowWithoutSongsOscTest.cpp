// The OSC commands of the program's handler on the real engine of the demo show with its song list
// emptied: the song steps and Play are refused with the engine's word in the handler's error report,
// the rest do nothing, and the engine stays stopped.
#include "BrixOscCallbacks.h"
#include "OscDatagram.h"
#include "OscDispatch.h"
#include "OscMessage.h"
#include "ShowWithoutSongs.h"

#include <brix_tarnwick2/Tarnwick2Interface.h>

#include <winmm_virtual/VirtualMidi.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace show_without_songs_osc_test {
namespace {

// The program's handler, its error reports recorded ("<title>: <message>").
class RecordingCallbacks : public brix::BrixOscCallbacks {
public:
    using BrixOscCallbacks::BrixOscCallbacks;
    void ReportError(const std::string& message, const std::string& title) override
    {
        reported.push_back(title + ": " + message);
    }
    std::vector<std::string> reported;
};

TEST(ShowWithoutSongsOsc, TheSongStepsAndPlayAreRefusedAndTheRestDoNothing)
{
    QTemporaryDir folder;
    const std::filesystem::path root(folder.path().toStdString());
    std::filesystem::copy(BRIX_DEMO_SHOW_DIR, root / "show", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "data");
    brix_test::EmptyTheSongList(root / "show");
    winmm_virtual::VirtualMidiOutput device(u"osc test output");
    auto engine =
        std::make_shared<brix::Tarnwick2Interface>((root / "show").string(), (root / "data").string(), nullptr);
    RecordingCallbacks callbacks(engine, "Lanterns on the Quay");

    const std::string refused = "Unable to process OSC command: ";
    const struct {
        const char* command;
        std::vector<std::string> reported;
    } cases[] = {
        {"/brix/play", {refused + "Play was refused: no song is loaded."}},
        {"/brix/nextsong", {refused + "The next song was refused: no song is loaded."}},
        {"/brix/prevsong", {refused + "The previous song was refused: no song is loaded."}},
        {"/brix/song/1/play", {"OSC was unable to load and play the specified song number: Song 1 does not exist."}},
        {"/brix/pause", {}},
        {"/brix/go", {}},
        {"/brix/stop", {}},
        {"/brix/volumedown", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        callbacks.reported.clear();
        const QByteArray datagram = brix::osc::BuildOscDatagram(QString::fromLatin1(c.command));
        const auto length = static_cast<std::size_t>(datagram.size());
        brix::osc::Dispatch(brix::osc::OscMessage::Decode(datagram.constData(), length), &callbacks);
        EXPECT_EQ(callbacks.reported, c.reported);
        EXPECT_TRUE(engine->IsStopped());
        EXPECT_EQ(engine->GetCurrentSongNumber(), "");
    }
    engine->Shutdown();
}

}  // namespace
}  // namespace show_without_songs_osc_test
