/*
 * Tests that AppSettings, opened on a temporary folder's settings file, loads defaults when the
 * file is missing, gives saved values back in a later run, and falls back to defaults for values
 * it cannot read. Each Run makes a fresh object on the same file, as one start of the program
 * would. The fixture's helpers read and write that file directly, so a test can check its raw text
 * or seed it. General values reach the file only through Save, while dialog choices are written as
 * they are set.
 */
#include "AppSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

using brix::AppSettings;

class AppSettingsTest : public ::testing::Test {
protected:
    // The settings of one run of the program: opened on the folder's file and loaded.
    std::unique_ptr<AppSettings> Run()
    {
        auto settings = std::make_unique<AppSettings>(brix::OpenGeneralSettings(folder_.path()));
        settings->Load();
        return settings;
    }

    // The file OpenGeneralSettings uses in the folder; the tests read it back with QSettings in
    // INI format.
    QString FilePath() const { return QDir(folder_.path()).filePath(QStringLiteral("general_settings.brix")); }

    QByteArray FileText() const
    {
        QFile file(FilePath());
        // An empty array when the file does not exist yet, so a test can compare the text before
        // and after a save without checking first.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteFile(const QByteArray& text) const
    {
        QFile file(FilePath());
        // On failure ASSERT_TRUE returns only from this helper; the calling test goes on unless it
        // checks for a fatal failure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Removed with its contents when the fixture ends, so every test starts with no settings file
    // at all.
    QTemporaryDir folder_;
};

TEST_F(AppSettingsTest, AFreshInstallationLoadsTheDefaults)
{
    auto settings = Run();
    EXPECT_EQ(settings->GetDefaultVolume(), 1.0);
    EXPECT_EQ(settings->GetClickVolumeLinear(), 1.0);
    EXPECT_EQ(settings->GetDefaultOutputDeviceString(), "");
    EXPECT_EQ(settings->GetCurrentMidiSourceName(), "");
    // A dialog with no stored choice is shown.
    EXPECT_TRUE(settings->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
}

TEST_F(AppSettingsTest, SavedValuesComeBackInTheNextRun)
{
    {
        auto settings = Run();
        settings->SetDefaultVolume(0.42);
        settings->SetClickVolumeLinear(0.125);
        // A non-ASCII letter and a comma check that text values survive the file's encoding and
        // quoting.
        settings->SetDefaultOutputDeviceString(QStringLiteral("hw:1,0 \u00dcber"));
        settings->SetCurrentMidiSourceName(QStringLiteral("Keyboard, Port 1"));
        settings->Save();
    }
    auto settings = Run();
    EXPECT_EQ(settings->GetDefaultVolume(), 0.42);
    EXPECT_EQ(settings->GetClickVolumeLinear(), 0.125);
    EXPECT_EQ(settings->GetDefaultOutputDeviceString(), QStringLiteral("hw:1,0 \u00dcber"));
    EXPECT_EQ(settings->GetCurrentMidiSourceName(), "Keyboard, Port 1");

    // Saving values that have not changed leaves the file's bytes as they were.
    const QByteArray before = FileText();
    settings->Save();
    EXPECT_EQ(FileText(), before);
}

TEST_F(AppSettingsTest, SettersDoNotSave)
{
    {
        auto settings = Run();
        // The object goes out of scope without Save, so the next run still reads the default.
        settings->SetDefaultVolume(0.5);
    }
    EXPECT_EQ(Run()->GetDefaultVolume(), 1.0);
}

TEST_F(AppSettingsTest, DialogChoicesAreStoredAtOnceInTheDialogsGroup)
{
    auto settings = Run();
    // No Save follows: each SetShowDialog reaches the file on its own, as the fresh Run below
    // shows.
    settings->SetShowDialog(QStringLiteral("ShowRehearsalNotice"), false);
    settings->SetShowDialog(QStringLiteral("ShowClickNotice"), true);

    auto later = Run();
    EXPECT_FALSE(later->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
    EXPECT_TRUE(later->GetShowDialog(QStringLiteral("ShowClickNotice")));
    // A dialog that was never set still reads as shown.
    EXPECT_TRUE(later->GetShowDialog(QStringLiteral("ShowPerformanceNotice")));

    QSettings file(FilePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Dialogs"));
    // The stored value reads back as a one-entry string list holding the word, not as a bool.
    EXPECT_EQ(file.value(QStringLiteral("ShowRehearsalNotice")).toStringList(), QStringList{"false"});
    EXPECT_EQ(file.value(QStringLiteral("ShowClickNotice")).toStringList(), QStringList{"true"});

    later->SetShowDialog(QStringLiteral("ShowRehearsalNotice"), true);
    EXPECT_TRUE(Run()->GetShowDialog(QStringLiteral("ShowRehearsalNotice")));
}

TEST_F(AppSettingsTest, UnreadableValuesFallBackToTheDefaults)
{
    WriteFile("[General]\ndefaultVolume=loud\nclickVolumeLinear=0.25\n"
              "[Dialogs]\nShowA=no\nShowB=0\nShowC=yes\n");
    auto settings = Run();
    // "loud" is not a number, so the volume takes its default while the readable clickVolumeLinear
    // beside it is kept.
    EXPECT_EQ(settings->GetDefaultVolume(), 1.0);
    EXPECT_EQ(settings->GetClickVolumeLinear(), 0.25);
    // A stored text reads as Qt converts it to bool: only "false", "0" and "" are false.
    EXPECT_TRUE(settings->GetShowDialog(QStringLiteral("ShowA")));
    EXPECT_FALSE(settings->GetShowDialog(QStringLiteral("ShowB")));
    EXPECT_TRUE(settings->GetShowDialog(QStringLiteral("ShowC")));
}

}  // namespace
