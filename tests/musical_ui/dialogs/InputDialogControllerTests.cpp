/*
 * Tests an input dialog controller that builds a QML window from a message, a title, a kind, the
 * engine, a parent object, a reply callback and a confirmation flag. Each test constructs the
 * controller, reaches its window through GetQmlObject, and then drives the window the way QML
 * would, by setting properties and invoking accept, cancel or negate. The checks cover the reply
 * callback, the window's cancelled signal and the controller's error signal. The last tests check
 * that the window is made transient for the parent's window and that it goes away with the
 * controller.
 */
#include "QmlTest.h"
#include "input_dialog_controller.h"

#include <QMetaObject>
#include <QSignalSpy>
#include <QWindow>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using brix::qt::InputDialogController;
using musical_test::QmlTest;

using InputDialogControllerTest = QmlTest;

TEST_F(InputDialogControllerTest, EachKindShowsItsTypeAndKindThreeIsTheLock)
{
    struct Case {
        unsigned int kind;
        const char* type;
    };
    // Kinds 0 to 3 each have their own type string, and kind 3 is the lock; kind 9 has none of its
    // own and shows as info.
    for (const Case& c : {Case{0, "error"}, Case{1, "warning"}, Case{2, "info"}, Case{3, "lock"}, Case{9, "info"}}) {
        SCOPED_TRACE(c.kind);
        // A null reply callback and a false last argument, which leaves the confirmation box
        // hidden, as the last check expects.
        InputDialogController dialog("Enter the password.", "Admin", c.kind, Engine(), nullptr, nullptr, false);
        QObject* window = dialog.GetQmlObject();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->property("type").toString(), c.type);
        EXPECT_EQ(window->property("title").toString(), "Admin");
        EXPECT_EQ(window->property("text").toString(), "Enter the password.");
        EXPECT_TRUE(window->property("visible").toBool());
        EXPECT_FALSE(window->property("showConfirmation").toBool());
    }
}

TEST_F(InputDialogControllerTest, OkHandsTheFieldsTextToTheReply)
{
    std::optional<std::string> reply;
    // The true last argument puts the confirmation box on the window, as the next check expects.
    InputDialogController dialog("Name of the marker?", "New Marker", 2, Engine(), nullptr,
                                 [&reply](std::string value) { reply = std::move(value); }, true);
    QObject* window = dialog.GetQmlObject();
    EXPECT_TRUE(window->property("showConfirmation").toBool());
    dialog.SetConfirmationPreamble(QStringLiteral("Markers are shared with the show server."));
    dialog.SetProperty("acceptButtonText", QStringLiteral("Add"));
    EXPECT_EQ(window->property("confirmationPreamble").toString(), "Markers are shared with the show server.");
    EXPECT_EQ(window->property("acceptButtonText").toString(), "Add");

    // The QString holds é as one character, and the reply receives it as the two UTF-8 bytes
    // checked below.
    window->setProperty("value", QStringLiteral("Chorus \u00e9"));
    // Ticks the confirmation box that the true flag put on the window, before accepting.
    FindByName(window, QStringLiteral("confirmationBox"))->setProperty("checked", true);
    QMetaObject::invokeMethod(window, "accept");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, "Chorus \xc3\xa9");
    EXPECT_FALSE(window->property("visible").toBool());
}

TEST_F(InputDialogControllerTest, CancelAndNegateDoNotReply)
{
    int replies = 0;
    InputDialogController dialog("Discard the edits?", "Unsaved Edits", 1, Engine(), nullptr,
                                 [&replies](std::string) { ++replies; }, false);
    QObject* window = dialog.GetQmlObject();
    QSignalSpy cancelled(window, SIGNAL(cancelled()));
    QMetaObject::invokeMethod(window, "cancel");
    // Negate, invoked after cancel, adds no second cancelled signal, and neither call reaches the
    // reply callback.
    QMetaObject::invokeMethod(window, "negate");
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_EQ(replies, 0);
}

TEST_F(InputDialogControllerTest, AcceptingWithoutAReplyOnlyClosesTheWindow)
{
    InputDialogController dialog("Continue?", "Question", 2, Engine(), nullptr, nullptr, false);
    QObject* window = dialog.GetQmlObject();
    // With the input field hidden and no reply callback, accept only hides the window and emits no
    // error.
    window->setProperty("showInputField", false);
    QSignalSpy errors(&dialog, &InputDialogController::error);
    QMetaObject::invokeMethod(window, "accept");
    EXPECT_FALSE(window->property("visible").toBool());
    EXPECT_EQ(errors.size(), 0);
}

TEST_F(InputDialogControllerTest, AReplyThatThrowsIsReportedAsAnError)
{
    InputDialogController dialog("Jump to bar:", "Jump to Bar", 2, Engine(), nullptr,
                                 [](std::string) { throw std::invalid_argument("There is no bar 99."); }, false);
    QObject* window = dialog.GetQmlObject();
    // The error signal carries the exception's message first and the dialog's title second, both
    // as std::string.
    QSignalSpy errors(&dialog, &InputDialogController::error);
    window->setProperty("value", QStringLiteral("99"));
    QMetaObject::invokeMethod(window, "accept");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).value<std::string>(), "There is no bar 99.");
    EXPECT_EQ(errors.at(0).at(1).value<std::string>(), "Jump to Bar");
}

TEST_F(InputDialogControllerTest, TheDialogStaysAboveTheWindowOfItsParent)
{
    // The controller is given an item inside the host window, not the window itself, and the
    // dialog is expected to find that window.
    auto host = CreateFromQml("import QtQuick\nWindow { Item { objectName: \"panel\" } }\n");
    QObject* panel = FindByName(host.get(), QStringLiteral("panel"));
    InputDialogController dialog("Name?", "Rename", 2, Engine(), panel, nullptr, false);
    auto* window = qobject_cast<QWindow*>(dialog.GetQmlObject());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->transientParent(), host.get());
}

TEST_F(InputDialogControllerTest, TheWindowIsDeletedWithTheController)
{
    // QPointer turns null once the window object is destroyed.
    QPointer<QObject> window;
    {
        InputDialogController dialog("Name?", "Rename", 2, Engine(), nullptr, nullptr, false);
        window = dialog.GetQmlObject();
    }
    // Pending deferred deletions are run before the check, so the window may be removed after the
    // controller rather than at once.
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(window.isNull());
}

}  // namespace
