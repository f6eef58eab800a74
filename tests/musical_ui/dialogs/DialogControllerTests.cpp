/*
 * Tests DialogController, the silenceable dialogs built on it and NoticeWindows. Settings live in
 * a temporary folder; each Settings() call opens and loads a fresh AppSettings from that folder,
 * so a choice saved by one dialog is seen by a dialog made later, as in a later run. The full
 * DialogController constructor takes text, title, kind, parent, engine and settings, then the
 * show-checkbox flag, the settings key, the secret, larger-window and acknowledge flags, and the
 * OK checkbox text. SilenceByUser ticks the never-show box and accepts, which is the path that
 * stores the silencing. NoticeWindows shows its views through a queued call, and GetOpen lists
 * only the views still open.
 */
#include "AppSettings.h"
#include "QmlTest.h"
#include "dialog_controller.h"
#include "notice_dialogs.h"
#include "notice_windows.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using brix::AppSettings;
using brix::qt::DialogController;
using musical_test::QmlTest;

class DialogControllerTest : public QmlTest {
protected:
    // A new object each time, loaded from disk, so only what was saved earlier is seen, not state
    // held in memory.
    std::shared_ptr<AppSettings> Settings()
    {
        auto settings = std::make_shared<AppSettings>(brix::OpenGeneralSettings(folder_.path()));
        settings->Load();
        return settings;
    }

    // A dialog with a "Do not show again" box under that key.
    std::unique_ptr<DialogController> Silenceable(std::shared_ptr<AppSettings> settings, const std::string& key)
    {
        // Kind 2 gives the "info" type; the show-checkbox flag is true and the remaining three
        // flags are false.
        return std::make_unique<DialogController>("Edits carry over.", "Welcome", 2, nullptr, Engine(),
                                                  std::move(settings), true, key, false, false, false,
                                                  "Acknowledge");
    }

    static bool Visible(const DialogController& dialog)
    {
        // Reads the QML window's visible property; a silenced dialog still has a QML object, but
        // it is not visible.
        return dialog.GetQmlObject()->property("visible").toBool();
    }

    // The user ticks "Do not show again" and presses OK.
    static void SilenceByUser(const DialogController& dialog)
    {
        QObject* window = dialog.GetQmlObject();
        QObject* box = FindByName(window, QStringLiteral("neverShowBox"));
        ASSERT_NE(box, nullptr);
        box->setProperty("checked", true);
        // accept is invoked on the window as OK would do, after the box is ticked.
        QMetaObject::invokeMethod(window, "accept");
    }

private:
    // Shared by every Settings() call within one test and removed with the fixture, so no test
    // sees another test's choices.
    QTemporaryDir folder_;
};

TEST_F(DialogControllerTest, EachKindShowsItsTypeWithTitleAndText)
{
    struct Case {
        unsigned int kind;
        const char* type;
    };
    // Kinds 0, 1 and 2 map to error, warning and info; 3 and 7 are outside those and still give
    // "info".
    for (const Case& c : {Case{0, "error"}, Case{1, "warning"}, Case{2, "info"}, Case{3, "info"}, Case{7, "info"}}) {
        SCOPED_TRACE(c.kind);
        // The short form gives no checkboxes and the default OK checkbox text "Acknowledge".
        DialogController dialog("The file could not be read.", "Edit Failed", c.kind, nullptr, Engine(), nullptr);
        QObject* window = dialog.GetQmlObject();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->property("type").toString(), c.type);
        EXPECT_EQ(window->property("title").toString(), "Edit Failed");
        EXPECT_EQ(window->property("text").toString(), "The file could not be read.");
        EXPECT_TRUE(Visible(dialog));
        EXPECT_FALSE(window->property("showCheckbox").toBool());
        EXPECT_FALSE(window->property("acknowledgeCheckbox").toBool());
        EXPECT_EQ(window->property("okCheckboxString").toString(), "Acknowledge");
    }
}

TEST_F(DialogControllerTest, TheFullFormSetsItsBoxesAndSize)
{
    DialogController dialog("Read the steps.", "Welcome", 2, nullptr, Engine(), nullptr, true, "Key", true, true,
                            true, "I have read them.");
    QObject* window = dialog.GetQmlObject();
    EXPECT_TRUE(window->property("showCheckbox").toBool());
    EXPECT_TRUE(window->property("makeNeverShowSecret").toBool());
    EXPECT_TRUE(window->property("largerWindow").toBool());
    EXPECT_TRUE(window->property("acknowledgeCheckbox").toBool());
    EXPECT_EQ(window->property("okCheckboxString").toString(), "I have read them.");
}

TEST_F(DialogControllerTest, ASilencedDialogIsCreatedButNeverShownInLaterRuns)
{
    {
        // Kept in its own block so the first dialog is destroyed before the later one is made from
        // freshly loaded settings.
        auto first = Silenceable(Settings(), "ShowWelcome");
        ASSERT_TRUE(Visible(*first));
        SilenceByUser(*first);
    }
    auto later = Silenceable(Settings(), "ShowWelcome");
    ASSERT_NE(later->GetQmlObject(), nullptr);
    EXPECT_FALSE(Visible(*later));
    // Silencing is stored per key: "ShowOther" still shows after "ShowWelcome" was silenced.
    auto other = Silenceable(Settings(), "ShowOther");
    EXPECT_TRUE(Visible(*other));
}

TEST_F(DialogControllerTest, OkWithoutTheBoxTickedSilencesNothing)
{
    {
        auto first = Silenceable(Settings(), "ShowWelcome");
        // Accepted with the never-show box left unticked, so nothing is saved for the key.
        QMetaObject::invokeMethod(first->GetQmlObject(), "accept");
    }
    EXPECT_TRUE(Visible(*Silenceable(Settings(), "ShowWelcome")));
}

TEST_F(DialogControllerTest, WithoutSettingsOrWithoutAKeyADialogAlwaysShows)
{
    auto settings = Settings();
    // With no settings object, ticking the box has nowhere to be stored, so the next dialog shows
    // again.
    auto noSettings = Silenceable(nullptr, "ShowWelcome");
    SilenceByUser(*noSettings);
    EXPECT_TRUE(Visible(*Silenceable(nullptr, "ShowWelcome")));
    // An empty key is treated like no key: silencing it has no effect on the next dialog.
    auto noKey = Silenceable(settings, "");
    SilenceByUser(*noKey);
    EXPECT_TRUE(Visible(*Silenceable(settings, "")));
}

TEST_F(DialogControllerTest, SilencingTheRehearsalNoticeLeavesThePerformanceNoticeShowing)
{
    auto settings = Settings();
    {
        // The title is "Welcome to " followed by the given name, which is passed through
        // unchanged.
        auto rehearsal = brix::qt::ShowRehearsalNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings);
        EXPECT_EQ(rehearsal->GetQmlObject()->property("title").toString(), "Welcome to Tarn|Wick");
        ASSERT_TRUE(Visible(*rehearsal));
        SilenceByUser(*rehearsal);
    }
    EXPECT_FALSE(Visible(*brix::qt::ShowRehearsalNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings)));

    // The performance notice uses a different key, so silencing the rehearsal notice leaves it
    // showing.
    auto performance = brix::qt::ShowPerformanceNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings, false);
    QObject* window = performance->GetQmlObject();
    EXPECT_TRUE(Visible(*performance));
    EXPECT_EQ(window->property("title").toString(), "Welcome to Tarn|Wick");
    EXPECT_TRUE(window->property("acknowledgeCheckbox").toBool());
    EXPECT_EQ(window->property("okCheckboxString").toString(), "I have completed the performance essentials steps.");
    EXPECT_TRUE(window->property("showCheckbox").toBool());
}

TEST_F(DialogControllerTest, AForcedPerformanceNoticeShowsAfterTheUserSilencedIt)
{
    auto settings = Settings();
    {
        auto performance =
            brix::qt::ShowPerformanceNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings, false);
        // The acknowledge box is ticked as well before the never-show box and OK.
        FindByName(performance->GetQmlObject(), QStringLiteral("acknowledgeBox"))->setProperty("checked", true);
        SilenceByUser(*performance);
    }
    // Only the performance key is cleared; the rehearsal key keeps its shown state.
    EXPECT_FALSE(settings->GetShowDialog(brix::qt::kPerformanceNoticeKey));
    EXPECT_TRUE(settings->GetShowDialog(brix::qt::kRehearsalNoticeKey));
    EXPECT_FALSE(Visible(
        *brix::qt::ShowPerformanceNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings, false)));

    // With the last argument true, the notice shows even though it was silenced, and it offers no
    // never-show box.
    auto forced = brix::qt::ShowPerformanceNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings, true);
    EXPECT_TRUE(Visible(*forced));
    EXPECT_FALSE(forced->GetQmlObject()->property("showCheckbox").toBool());
}

// The show's notices: each opens once the event loop runs, modal over the window it is given, titled
// and with its text; a click on its OK button or Escape closes it, and closed notices are deleted when
// the next one opens.
TEST_F(DialogControllerTest, NoticesOpenOverTheirWindowAndClosedOnesAreDropped)
{
    // A plain window used only as the parent that the notices must be modal over.
    QQuickWindow main;
    brix::qt::NoticeWindows notices(Engine());
    notices.Show(QStringLiteral("Tempo Scales Out of Range"), QStringLiteral("Song 1, bar 3: 3.00 plays as 2.00."),
                 &main);
    notices.Show(QStringLiteral("Click Edits Repaired"), QStringLiteral("Song 1: click at bar 4 moved."), &main);
    notices.Show(QStringLiteral("Change Log Could Not Be Read"),
                 QStringLiteral("The newest change log \"lanterns-1.2.logdata\" could not be read."), &main);
    // The three views are listed in the order they were shown.
    const std::vector<QQuickView*> open = notices.GetOpen();
    ASSERT_EQ(open.size(), 3u);
    // Show only queues the showing, so right after the calls even the first notice is not yet
    // visible.
    EXPECT_FALSE(open[0]->isVisible()) << "shown before the dialogs being opened now";
    // Shown by a queued call: keys and clicks go to them once they are on the screen.
    for (QQuickView* notice : open)
        ASSERT_TRUE(musical_test::WaitForExposed(notice));
    for (QQuickView* notice : open) {
        EXPECT_EQ(notice->modality(), Qt::ApplicationModal);
        EXPECT_EQ(notice->transientParent(), &main);
    }
    EXPECT_EQ(open[1]->rootObject()->property("text").toString(), "Song 1: click at bar 4 moved.");
    EXPECT_EQ(open[1]->title(), "Click Edits Repaired");
    auto* heading = qobject_cast<QQuickItem*>(FindByName(open[1]->rootObject(), QStringLiteral("heading")));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->isVisible());
    EXPECT_EQ(heading->property("text").toString(), "Click Edits Repaired");

    // The last one shown has the keyboard.
    QTest::keyClick(open[2], Qt::Key_Escape);
    EXPECT_FALSE(open[2]->isVisible()) << "Escape did not close the notice";
    auto* ok = qobject_cast<QQuickItem*>(FindByName(open[1]->rootObject(), QStringLiteral("okButton")));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(ok->isVisible());
    // The click goes to the centre of the OK button, mapped from the button's own coordinates into
    // the view's scene.
    QTest::mouseClick(open[1], Qt::LeftButton, {}, ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    EXPECT_FALSE(open[1]->isVisible()) << "OK did not close the notice";
    // Both closed notices have already left the list, leaving only the first one still open.
    EXPECT_EQ(notices.GetOpen(), std::vector<QQuickView*>{open[0]});
    notices.Show(QStringLiteral("Change Log Edits Repaired"),
                 QStringLiteral("We have detected and automatically fixed some unusual change log edits."), &main);
    // The new notice is added after the one still open, giving two entries with open[0] first.
    EXPECT_EQ(notices.GetOpen().size(), 2u);
    EXPECT_EQ(notices.GetOpen().front(), open[0]);
}

}  // namespace
