/*
 * Fills the About panel from the constructor's arguments and Qt's processor name, and opens the
 * acknowledgements window when the panel's button is clicked.
 */
#include "about_window_controller.h"

#include <QSysInfo>

namespace brix::qt {

QString ArchitectureText(const QString& cpuArchitecture)
{
    // Only the exact name "arm64" gives ARM; any other name, such as "x86_64" or "arm", gives
    // "Intel/AMD 64-bit".
    return cpuArchitecture == QLatin1String("arm64") ? QStringLiteral("ARM 64-bit")
                                                     : QStringLiteral("Intel/AMD 64-bit");
}

AboutWindowController::AboutWindowController(QObject* aboutItem, QQmlEngine* engine, const QString& version,
                                             const QString& logoSource, const QString& acknowledgementsPath,
                                             const QString& versionIdentifier)
    : QmlController(aboutItem, engine), acknowledgementsPath_(acknowledgementsPath)
{
    connect(aboutItem, SIGNAL(acknowledgementsClicked()), this, SLOT(AcknowledgementsClicked()));
    aboutItem->setProperty("version", version);
    aboutItem->setProperty("versionIdentifier", versionIdentifier);
    aboutItem->setProperty("logoSource", logoSource);
    aboutItem->setProperty("architecture", ArchitectureText(QSysInfo::currentCpuArchitecture()));
}

AboutWindowController::~AboutWindowController() = default;

void AboutWindowController::AcknowledgementsClicked()
{
    Guarded("Error Opening Acknowledgements", [this] {
        // The previous controller is released before the next one is built, so at most one exists,
        // and a throw while building leaves none.
        acknowledgements_.reset();
        acknowledgements_ = std::make_unique<AcknowledgementsWindowController>(GetQmlObject(), GetEngine(),
                                                                                acknowledgementsPath_);
    });
}

}  // namespace brix::qt
