#pragma once

#include "qml_controller.h"

#include <QString>

#include <memory>

class QQmlEngine;

namespace brix {
class AppSettings;
}

namespace brix::qt {

// MixerController: the base of a product's mixer controller, which the player factory makes for the
// main window's mixer view (PlayerFactory::CreateMixerController). It wraps the view item, which the
// main window owns, and offers the operations the main window calls on it; here they do nothing and
// there are no rows to draw, the product's controller gives them their effect.
//
// A mixer that draws a song's rows tells when the window has shown them (rowsShown); the main window's
// song work waits for that report, so that the new rows are drawn, and take presses, before that work
// holds the GUI thread.
// Owner: the main window controller, which replaces it on every song load. Thread: GUI thread only.
class MixerController : public QmlController {
    Q_OBJECT

public:
    // Wraps the mixer view (may be null: a main window without one); never deletes it.
    MixerController(QObject* mixerView, QQmlEngine* engine);

    // Whether the window has shown this mixer's rows, which then take presses; a mixer that draws no
    // rows has none to wait for.
    virtual bool RowsShown() const;

signals:
    // The window has shown a frame that holds this mixer's rows, and they take presses from now on
    // (once per new rows, after RowsShown() has turned true).
    void rowsShown();

public slots:
    // The engine reports that the track now plays this program; the text is not used.
    virtual void SetTrackProgram(int trackId, int program, const QString& text);
    // The application settings the mixer reads and writes the click volume in (may be empty).
    virtual void SetAppSettings(std::shared_ptr<brix::AppSettings> settings);
};

}  // namespace brix::qt
