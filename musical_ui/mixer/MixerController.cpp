/*
 * Gives the base mixer controller's defaults: RowsShown always returns true, so song work never
 * waits, and the slots ignore their arguments.
 */
#include "MixerController.h"

#include "AppSettings.h"

namespace brix::qt {

MixerController::MixerController(QObject* mixerView, QQmlEngine* engine) : QmlController(mixerView, engine) {}

bool MixerController::RowsShown() const
{
    return true;
}

void MixerController::SetTrackProgram(int /*trackId*/, int /*program*/, const QString& /*text*/) {}

void MixerController::SetAppSettings(std::shared_ptr<brix::AppSettings> /*settings*/) {}

}  // namespace brix::qt
