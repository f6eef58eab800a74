// Pictures of the mixer with the demo show's tracks on a real display (Xvfb in ctest), saved in the
// build folder, so a person can check that the texts fit and every control can be reached.

#include "MixerFixture.h"
#include "WindowPicture.h"

namespace {

using mixer_test::MixerFixture;

class MixerPictures : public MixerFixture {
protected:
    void Save(const QString& name)
    {
        musical_test::SaveWindowPicture(host_.get(), QString::fromUtf8(PICTURES_DIR), name);
    }
};

TEST_F(MixerPictures, TheFinaleWithEveryKindOfTrack)
{
    LoadSong("10");
    Create();
    Save(QStringLiteral("mixer_finale"));
    // As narrow as the main window's edit panel gives it.
    host_->setProperty("width", 430);
    Save(QStringLiteral("mixer_finale_narrow"));
    // A change refused after the engine moved on: the notice in its two lines, nothing moved below.
    LoadSong("2A");
    Mute(0, true);
    ASSERT_FALSE(Notice().isEmpty());
    Save(QStringLiteral("mixer_finale_narrow_refused"));
}

TEST_F(MixerPictures, TheOvertureWithTempoScaleAndTranspose)
{
    engine_->SetTracksAreSoloed("1", {0}, true);
    Create();
    view_->setProperty("showTempoScale", true);
    view_->setProperty("showTranspose", true);
    Save(QStringLiteral("mixer_overture_general_settings"));
}

}  // namespace
