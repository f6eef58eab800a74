/*
 * Exercises QmlController, which builds a QML object from a document on a given engine, places it
 * under a parent and, when told to own it, deletes it. The tests follow that object through its
 * life. They cover the initial properties it is created with and where it is attached as an item
 * or as a window. They also cover what happens when its parent, the controller or a Closing_ call
 * ends it, and how Guarded turns a thrown exception into the error signal. Deletions are deferred,
 * so every check of a deleted window runs after musical_test::RunDeferredDeletes.
 */
#include "QmlTest.h"
#include "qml_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <stdexcept>

namespace {

using brix::qt::QmlController;
using musical_test::QmlTest;

const QUrl kMessageBoxUrl(QStringLiteral("qrc:/qt/qml/com/fernwhistlestudios/brix_ui/qml/MessageBox.qml"));
const QUrl kDialogUrl(QStringLiteral("qrc:/qt/qml/com/fernwhistlestudios/brix_ui/qml/FlatDialogWindow.qml"));

// A controller whose slot fails the way a slot that reaches the engine can.
class FailingController : public QmlController {
    Q_OBJECT

public:
    using QmlController::QmlController;

public slots:
    void Fail()
    {
        // Guarded catches the std::exception and emits error with its what() text and this title.
        Guarded("Edit Failed", [] { throw std::runtime_error("The bar does not exist."); });
    }
    void FailUnknown()
    {
        // A thrown value that is not a std::exception still reaches the error signal, with a fixed
        // message in place of a text.
        Guarded("Edit Failed", [] { throw 42; });
    }
};

using QmlControllerTest = QmlTest;

TEST_F(QmlControllerTest, CreatesItsWindowWithTheInitialPropertiesAndDeletesItWhenDestroyed)
{
    QPointer<QObject> window;
    {
        // The fourth argument makes the controller own the window, and the map sets properties at
        // creation, before anything is shown.
        QmlController controller(Engine(), kDialogUrl, nullptr, true,
                                 {{QStringLiteral("title"), QStringLiteral("Saved")},
                                  {QStringLiteral("text"), QStringLiteral("Version 1.2 was written.")}});
        window = controller.GetQmlObject();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->property("title").toString(), "Saved");
        EXPECT_EQ(window->property("text").toString(), "Version 1.2 was written.");
        // A created window starts hidden, and only SetVisible shows it.
        EXPECT_FALSE(window->property("visible").toBool());
        controller.SetVisible(true);
        EXPECT_TRUE(window->property("visible").toBool());
        EXPECT_EQ(controller.GetEngine(), Engine());
    }
    // The owned window is deleted later rather than inside the destructor, so the guarded pointer
    // is checked only after the deferred deletes have run.
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(QmlControllerTest, AWindowNotOwnedOutlivesItsController)
{
    std::unique_ptr<QObject> kept;
    {
        QmlController controller(Engine(), kDialogUrl, nullptr, false);
        // With ownership off, deleting the window is left to the caller. Here the unique_ptr takes
        // it, and it survives both the controller's end and the deferred deletes.
        kept.reset(controller.GetQmlObject());
    }
    musical_test::RunDeferredDeletes();
    QPointer<QObject> window = kept.get();
    EXPECT_FALSE(window.isNull());
}

TEST_F(QmlControllerTest, AnItemGetsItsParentAsParentItemAndAWindowItsParentsWindowAsTransientParent)
{
    auto host = CreateFromQml("import QtQuick\nWindow { width: 200; height: 100; Item { objectName: \"slot\" } }\n");
    auto* hostWindow = qobject_cast<QQuickWindow*>(host.get());
    ASSERT_NE(hostWindow, nullptr);
    QObject* slot = FindByName(host.get(), QStringLiteral("slot"));
    ASSERT_NE(slot, nullptr);

    // An item is placed in the visual tree of the given parent item and also takes that item as
    // its QObject parent.
    QmlController item(Engine(), kMessageBoxUrl, slot, true);
    auto* messageBox = qobject_cast<QQuickItem*>(item.GetQmlObject());
    ASSERT_NE(messageBox, nullptr);
    EXPECT_EQ(messageBox->parentItem(), slot);
    EXPECT_EQ(messageBox->parent(), slot);

    QmlController dialog(Engine(), kDialogUrl, slot, true);
    auto* dialogWindow = qobject_cast<QWindow*>(dialog.GetQmlObject());
    ASSERT_NE(dialogWindow, nullptr);
    // A window cannot have an item as its parent, so it is made transient for the window that
    // holds that item.
    EXPECT_EQ(dialogWindow->transientParent(), hostWindow);
}

TEST_F(QmlControllerTest, AWindowDeletedWithItsParentIsForgotten)
{
    auto host = CreateFromQml("import QtQuick\nItem {}\n");
    QmlController controller(Engine(), kMessageBoxUrl, host.get(), true);
    ASSERT_NE(controller.GetQmlObject(), nullptr);
    // Deleting the parent deletes the item with it. The controller then reports no object, and
    // SetVisible throws runtime_error.
    host.reset();
    EXPECT_EQ(controller.GetQmlObject(), nullptr);
    EXPECT_THROW(controller.SetVisible(true), std::runtime_error);
}

TEST_F(QmlControllerTest, ADocumentThatDoesNotLoadLeavesNoWindowAndSetVisibleThrows)
{
    // A document that fails to load leaves the controller without an object, and SetVisible
    // reports that with the exact message checked below.
    QmlController controller(Engine(), QUrl(QStringLiteral("qrc:/qt/qml/no/such/Window.qml")), nullptr, true);
    EXPECT_EQ(controller.GetQmlObject(), nullptr);
    try {
        controller.SetVisible(true);
        FAIL() << "SetVisible without a window must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot Set QML Object visible. Qml Object is null.");
    }
}

TEST_F(QmlControllerTest, ClosingDeletesAnOwnedWindowButNeverAWrappedOne)
{
    QmlController owner(Engine(), kDialogUrl, nullptr, true);
    QPointer<QObject> window = owner.GetQmlObject();
    // Closing_ on an owning controller drops its pointer at once and schedules the window for
    // deletion.
    owner.Closing_(nullptr);
    EXPECT_EQ(owner.GetQmlObject(), nullptr);
    musical_test::RunDeferredDeletes();
    EXPECT_TRUE(window.isNull());

    auto item = CreateFromQml("import QtQuick\nItem { x: 30; width: 45 }\n");
    {
        // This constructor wraps an existing item and never deletes it: after Closing_ and the
        // controller's end the item is still there, with the z set through the wrapper. The right
        // edge is x plus width, 30 + 45 = 75.
        QmlController wrapper(item.get(), Engine());
        EXPECT_EQ(wrapper.GetX(), 30);
        EXPECT_EQ(wrapper.GetRightEdge(), 75);
        wrapper.SetZ(4.0);
        wrapper.Closing_(nullptr);
        EXPECT_EQ(wrapper.GetQmlObject(), item.get());
    }
    musical_test::RunDeferredDeletes();
    EXPECT_EQ(qobject_cast<QQuickItem*>(item.get())->z(), 4.0);
}

TEST_F(QmlControllerTest, AGuardedSlotTurnsAnExceptionIntoTheErrorSignal)
{
    auto button = CreateFromQml("import QtQuick\nItem { signal clicked(); signal failed() }\n");
    FailingController controller(button.get(), Engine());
    // These are string-based connections, the way a QML signal is wired to a C++ slot: clicked
    // reaches Fail and failed reaches FailUnknown.
    QObject::connect(button.get(), SIGNAL(clicked()), &controller, SLOT(Fail()));
    QObject::connect(button.get(), SIGNAL(failed()), &controller, SLOT(FailUnknown()));
    QSignalSpy errors(&controller, &QmlController::error);

    QMetaObject::invokeMethod(button.get(), "clicked");
    QMetaObject::invokeMethod(button.get(), "failed");

    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(0).at(0).value<std::string>(), "The bar does not exist.");
    EXPECT_EQ(errors.at(0).at(1).value<std::string>(), "Edit Failed");
    EXPECT_EQ(errors.at(1).at(0).value<std::string>(), "An unknown error occurred.");
}

TEST_F(QmlControllerTest, TheHarnessRecordsQmlWarningsAndFailedStringBasedConnections)
{
    auto item = CreateFromQml("import QtQuick\nItem { signal pressed(); width: missingValue }\n");
    FailingController controller(item.get(), Engine());
    // released is not declared on the item and Missing is not a slot, so each connect fails and
    // records a warning. Those two warnings follow the one for the undefined name in the QML
    // binding, giving three in this order.
    QObject::connect(item.get(), SIGNAL(released()), &controller, SLOT(Fail()));
    QObject::connect(item.get(), SIGNAL(pressed()), &controller, SLOT(Missing()));
    const QStringList warnings = musical_test::TakeQtWarnings();
    ASSERT_EQ(warnings.size(), 3) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.at(0).contains("missingValue is not defined")) << warnings.at(0).toStdString();
    EXPECT_TRUE(warnings.at(1).contains("No such signal")) << warnings.at(1).toStdString();
    EXPECT_TRUE(warnings.at(2).contains("No such slot")) << warnings.at(2).toStdString();
}

}  // namespace

#include "QmlControllerTests.moc"
