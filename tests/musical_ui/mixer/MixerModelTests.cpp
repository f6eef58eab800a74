// The mixer's list models on their own: roles, what a write stores and which views hear of it, and the
// instrument names of a row. QAbstractItemModelTester watches every model (a broken contract is a Qt
// warning, which fails the test).

#include "QmlTest.h"

#include <GeneralMidiNames.h>
#include <MixerModel.h>
#include <MixerTracksModel.h>
#include <StringValueListModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QVariant>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using brix::qt::MixerModel;
using brix::qt::MixerSectionItem;
using brix::qt::MixerTrackItem;
using brix::qt::MixerTracksModel;
using musical_test::QmlTest;

// Builds one row for MixerTracksModel: the track id, a Latin-1 name, a program number and the list
// that names its instrument, which may be null; the caller hands the row's ownership to AddTrack.
std::unique_ptr<MixerTrackItem> Track(int id, const char* name, int instrument, StringValueListModel* list)
{
    auto track = std::make_unique<MixerTrackItem>();
    track->trackId = id;
    track->name = QString::fromLatin1(name);
    track->instrument = instrument;
    track->instrumentModel = list;
    return track;
}

// Each test here starts from three rows in the order added: row 0 Piano (track 0, program 0, the
// program list), row 1 Drums (track 9, program 25, the drum-set list), row 2 Vocal Lead (track 16,
// program 127, the program list).
class MixerTracksModelTest : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // The two lists are filled before any row is added, so each row's list already holds its
        // names.
        brix::gm::AddEntries(programs_, brix::gm::BuildProgramList());
        brix::gm::AddEntries(drumSets_, brix::gm::BuildDrumSetList());
        model_.AddTrack(Track(0, "Piano", 0, &programs_));
        model_.AddTrack(Track(9, "Drums", 25, &drumSets_));
        model_.AddTrack(Track(16, "Vocal Lead", 127, &programs_));
    }

    StringValueListModel programs_;
    StringValueListModel drumSets_;
    MixerTracksModel model_;
    // Members are built in declaration order, so the tester watches model_ from the start and is
    // destroyed before it. In Warning mode a broken model contract becomes a Qt warning, which
    // fails the test.
    QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Warning};
};

TEST_F(MixerTracksModelTest, RolesAreNumberedInTheirOrderFromUserRolePlusOne)
{
    // There are eleven roles, numbered from Qt::UserRole + 1 in the order of names; "instrument",
    // for example, is Qt::UserRole + 7.
    const QHash<int, QByteArray> roles = model_.roleNames();
    const char* const names[] = {"isMuted", "isSolo", "volumeScaledDb", "pan", "enableMute",
                                 "enableSolo", "instrument", "name", "allowInstrumentChanges", "instrumentModel",
                                 "trackId"};
    ASSERT_EQ(roles.size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(roles.value(Qt::UserRole + 1 + i), names[i]) << i;
    }
    // A row names its track, whatever its place.
    EXPECT_EQ(model_.data(model_.index(2, 0), MixerTracksModel::TrackIdRole).toInt(), 16);
}

// A write only shows a value (the engine has taken it already): it is stored and the views hear of that
// role of that row.
TEST_F(MixerTracksModelTest, AWriteStoresTheValueAndTellsTheViewsOfThatRole)
{
    // Every case writes to row 1 (Drums). The volume value is exp(-6 / 25), about 0.787, the
    // scaled value the view uses for -6 dB.
    const struct {
        const char* what;
        int role;
        QVariant value;
    } cases[] = {
        {"mute", MixerTracksModel::IsMutedRole, true},
        {"solo", MixerTracksModel::IsSoloRole, true},
        {"pan", MixerTracksModel::PanRole, -0.25},
        {"instrument", MixerTracksModel::InstrumentRole, 42},
        {"volume", MixerTracksModel::VolumeScaledDbRole, std::exp(-6.0 / 25.0)},
        {"mute enabled", MixerTracksModel::EnableMuteRole, false},
        {"solo enabled", MixerTracksModel::EnableSoloRole, false},
        {"name", MixerTracksModel::NameRole, QStringLiteral("Keys")},
    };
    for (const auto& c : cases) {
        // A fresh spy for each case, so exactly one dataChanged is expected for that single write.
        QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
        const QModelIndex row = model_.index(1, 0);
        ASSERT_TRUE(model_.setData(row, c.value, c.role)) << c.what;
        // A name cannot be compared as a number; every other value, bools included (true reads as
        // 1.0), is compared as a double within 1e-6.
        if (c.role == MixerTracksModel::NameRole)
            EXPECT_EQ(model_.data(row, c.role), c.value) << c.what;
        else
            EXPECT_NEAR(model_.data(row, c.role).toDouble(), c.value.toDouble(), 1e-6) << c.what;
        ASSERT_EQ(changed.size(), 1) << c.what;
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), row) << c.what;
        // The third argument of dataChanged is its list of roles: only the role written may be
        // named.
        EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{c.role}) << c.what;
    }
}

TEST_F(MixerTracksModelTest, ListsAndInvalidRowsCannotBeWrittenAndReadEmpty)
{
    // The flag and the list are read-only roles; Qt::UserRole + 99 is no role; an invalid index
    // and row 3, one past the three rows, are refused too.
    EXPECT_FALSE(model_.setData(model_.index(0, 0), false, MixerTracksModel::AllowInstrumentChangesRole));
    EXPECT_FALSE(model_.setData(model_.index(0, 0), QVariant(), MixerTracksModel::InstrumentModelRole));
    EXPECT_FALSE(model_.setData(model_.index(0, 0), 1, Qt::UserRole + 99));
    EXPECT_FALSE(model_.setData(QModelIndex(), true, MixerTracksModel::IsMutedRole));
    EXPECT_FALSE(model_.setData(model_.index(3, 0), true, MixerTracksModel::IsMutedRole));
    // A row allows instrument changes unless it is written otherwise, and no write can set that
    // role; unknown roles and invalid indexes read as an invalid QVariant.
    EXPECT_TRUE(model_.data(model_.index(0, 0), MixerTracksModel::AllowInstrumentChangesRole).toBool());
    EXPECT_FALSE(model_.data(QModelIndex(), MixerTracksModel::NameRole).isValid());
    EXPECT_FALSE(model_.data(model_.index(0, 0), Qt::UserRole + 99).isValid());
    EXPECT_EQ(model_.data(model_.index(1, 0), MixerTracksModel::InstrumentModelRole).value<QObject*>(), &drumSets_);
}

TEST_F(MixerTracksModelTest, TheInstrumentNameIsThatOfTheRowsProgramInItsOwnList)
{
    // Row 3, Pad, has no list, so it can name no instrument.
    auto noList = Track(30, "Pad", 5, nullptr);
    model_.AddTrack(std::move(noList));
    // The cases run in order: the write of program 3 to Drums stays, but no later case reads row
    // 1. Rows 4 and -1 are out of range, since rows run from 0 to 3.
    const struct {
        int row;
        int program;  // -1: as added
        const char* name;
    } cases[] = {
        {0, -1, "Acoustic Grand Piano"},  // program 0
        {2, -1, "Gunshot"},               // program 127
        {1, -1, "808/909 Drums"},         // the drum-set list
        {1, 3, ""},                       // not a drum set
        {3, -1, ""},                      // no list
        {4, -1, ""},                      // no row
        {-1, -1, ""},
    };
    for (const auto& c : cases) {
        // The result of setData is not checked here; the name read afterwards shows whether the
        // write happened.
        if (c.program >= 0)
            model_.setData(model_.index(c.row, 0), c.program, MixerTracksModel::InstrumentRole);
        EXPECT_EQ(model_.instrumentDisplayName(c.row), QString::fromLatin1(c.name)) << c.row << " " << c.program;
    }
}

// A MixerModel for song "2" with two sections: Instruments with an empty tooltip, and Vocal Parts
// with the tooltip "Voices". The fixture holds the sections as raw pointers; the first test checks
// that the model becomes their parent.
class MixerModelTest : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        instruments_ = new MixerSectionItem(QStringLiteral("Instruments"), QString());
        vocals_ = new MixerSectionItem(QStringLiteral("Vocal Parts"), QStringLiteral("Voices"));
        model_.AddSection(instruments_);
        model_.AddSection(vocals_);
    }

    // Declared before tester_ so that the tester is built after the model and destroyed before it.
    MixerModel model_{QStringLiteral("2")};
    QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Warning};
    MixerSectionItem* instruments_ = nullptr;
    MixerSectionItem* vocals_ = nullptr;
};

TEST_F(MixerModelTest, SectionsShowTheirRolesAndBelongToTheModel)
{
    const QHash<int, QByteArray> roles = model_.roleNames();
    const char* const names[] = {"name", "isMuted", "isSolo", "tracksModel", "tooltip", "song"};
    ASSERT_EQ(roles.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(roles.value(Qt::UserRole + 1 + i), names[i]) << i;
    }

    // Row 1 is the second section added, Vocal Parts.
    const QModelIndex second = model_.index(1, 0);
    EXPECT_EQ(model_.data(second, MixerModel::NameRole).toString(), "Vocal Parts");
    EXPECT_EQ(model_.data(second, MixerModel::TooltipRole).toString(), "Voices");
    EXPECT_EQ(model_.data(second, MixerModel::TracksModelRole).value<QObject*>(), vocals_->tracksModel);
    // Every section names the model's song.
    EXPECT_EQ(model_.data(second, MixerModel::SongRole).toString(), "2");
    EXPECT_EQ(model_.Song(), "2");
    EXPECT_EQ(vocals_->parent(), &model_);
    EXPECT_EQ(vocals_->tracksModel->parent(), vocals_);
}

// Only mute, solo and name are written. Tooltip, the tracks model and the song are refused, and so
// is row 2, one past the two sections.
TEST_F(MixerModelTest, AGroupStateAndTheNameAreWrittenAndOtherRolesAreNot)
{
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model_.setData(model_.index(1, 0), true, MixerModel::IsMutedRole));
    ASSERT_TRUE(model_.setData(model_.index(0, 0), true, MixerModel::IsSoloRole));
    ASSERT_TRUE(model_.setData(model_.index(0, 0), QStringLiteral("Band"), MixerModel::NameRole));
    EXPECT_FALSE(model_.setData(model_.index(0, 0), QStringLiteral("x"), MixerModel::TooltipRole));
    EXPECT_FALSE(model_.setData(model_.index(0, 0), QVariant(), MixerModel::TracksModelRole));
    EXPECT_FALSE(model_.setData(model_.index(0, 0), QStringLiteral("1"), MixerModel::SongRole));
    EXPECT_FALSE(model_.setData(model_.index(2, 0), true, MixerModel::IsMutedRole));

    // Three signals, one for each accepted write; the refused writes send none.
    EXPECT_EQ(changed.size(), 3);
    EXPECT_TRUE(vocals_->isMuted);
    EXPECT_TRUE(instruments_->isSolo);
    EXPECT_EQ(instruments_->name, "Band");
    // The refused tooltip write left Instruments' empty tooltip as it was.
    EXPECT_TRUE(instruments_->tooltip.isEmpty());
}

}  // namespace
