#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QQmlEngine>

class QQuickItem;
class QQuickWindow;
class QWindow;

namespace musical_test {

// The harness of the program's controller and window tests. RunQtTests is the tests' main: it makes
// the QGuiApplication (offscreen unless QT_QPA_PLATFORM says otherwise), registers the program's QML
// modules and records every warning Qt or the QML engine writes — binding errors, missing types, and
// the "No such signal" / "No such slot" of a string-based connection that failed, which Qt reports
// with a warning only. A QmlTest fails on any such warning it leaves behind; a warning outside any
// test fails the run.
int RunQtTests(int argc, char** argv);

// The warnings recorded since the last call, taken out of the record.
QStringList TakeQtWarnings();

// Processes events until `done` holds or the timeout passes; returns whether it holds. The default
// leaves room for a loaded machine that stalls the test for seconds: a wait that holds returns at once.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Processes events until the window `object` shows in (the object itself, or an item's window) is
// exposed, as it must be before an operator can close it or type into it: a window made visible by a
// queued call has no platform window until that call is delivered, and a close sent to it before then
// is dropped. Returns whether it is exposed within the timeout.
bool WaitForExposed(QObject* object, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Activates `window` and presses Tab in it, as the operator does, until `item` has the focus; returns
// whether it has (false for no item, or one that Tab does not reach).
bool TabTo(QQuickWindow* window, QQuickItem* item);

// Runs the event loop's deferred deletions (deleteLater) now.
void RunDeferredDeletes();

// Brings the thread that draws `window` to rest before the window is destroyed. Under the software
// scene graph's threaded render loop (QSG_RENDER_LOOP=threaded), a window destroyed while its render
// thread is between frames can leave that thread waiting for an event that never comes, and the
// window's destructor waiting for the thread: the thread takes the window's last event before it goes
// to wait, where that event would have ended the wait. This draws one frame at once (no event loop runs)
// and waits until the render thread, with that frame drawn, has passed the last step before its wait;
// the window's last events then reach it in the wait. The caller destroys the window before it runs the
// event loop again (which could start another frame); a window with items that ask the render thread
// for frames of its own (animators) never rests this way. Returns true at once under any other render loop
// or scene graph; false when no frame was synchronised (the window is not exposed) or the render thread
// did not get there within the timeout.
bool QuietRenderThread(QQuickWindow* window, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The values of one role of a list model's rows, in row order; empty when `model` is no list model.
std::vector<QVariant> ModelColumn(QObject* model, const QByteArray& role);

// A test with its own QML engine that reads the compiled modules from "qrc:/qt/qml". Objects created
// in it are deleted before the engine at the end of the test.
class QmlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QQmlEngine* Engine() const { return engine_.get(); }

    // Creates an object from QML source (imports included); fails the test on errors. The test owns it.
    std::unique_ptr<QObject> CreateFromQml(const QByteArray& source);

    // The object of that objectName under `root`, found through the items and the object tree.
    static QObject* FindByName(QObject* root, const QString& name);

private:
    std::unique_ptr<QQmlEngine> engine_;
};

}  // namespace musical_test
