/*
 * Builds message dialogs on one window document. The base creates the window with its title and
 * text; the constructor then sets the kind and options and shows the window unless the user
 * silenced its key. The window's checkboxConfirmed signal stores that silence in the settings.
 * ShowFailureDialog logs a failure and then builds an error dialog for it.
 */
#include "dialog_controller.h"

#include "AppSettings.h"

#include <QUrl>
#include <QVariantMap>

#include <utility>

namespace brix::qt {

namespace {

const QUrl kDialogUrl(QStringLiteral("qrc:/qt/qml/com/fernwhistlestudios/brix_ui/qml/FlatDialogWindow.qml"));

}  // namespace

DialogController::DialogController(const std::string& text, const std::string& title, unsigned int kind,
                                   QObject* parent, QQmlEngine* engine,
                                   std::shared_ptr<brix::AppSettings> settings, bool showCheckbox,
                                   const std::string& dialogKey, bool makeNeverShowSecret, bool largerWindow,
                                   bool acknowledgeCheckbox, const std::string& checkboxText)
    : QmlController(engine, kDialogUrl, parent, true,
                    {{QStringLiteral("title"), QString::fromStdString(title)},
                     {QStringLiteral("text"), QString::fromStdString(text)}}),
      settings_(std::move(settings)),
      dialogKey_(QString::fromStdString(dialogKey))
{
    // A silenced dialog returns here, before any property is set or SetVisible is called, so its
    // window stays hidden.
    if (!MayShow())
        return;
    if (QObject* window = GetQmlObject()) {
        window->setProperty("type", MessageDialogType(kind));
        if (showCheckbox)
            window->setProperty("showCheckbox", true);
        connect(window, SIGNAL(checkboxConfirmed()), this, SLOT(onCheckboxConfirmed()));
        if (acknowledgeCheckbox)
            window->setProperty("acknowledgeCheckbox", true);
        window->setProperty("okCheckboxString", QString::fromStdString(checkboxText));
        if (largerWindow)
            window->setProperty("largerWindow", true);
        if (makeNeverShowSecret)
            window->setProperty("makeNeverShowSecret", true);
    }
    // Without a window (its document failed to load) this throws the base's runtime error.
    SetVisible(true);
}

// Passes an empty key, so MayShow is always true and this form always shows.
DialogController::DialogController(const std::string& text, const std::string& title, unsigned int kind,
                                   QObject* parent, QQmlEngine* engine,
                                   std::shared_ptr<brix::AppSettings> settings)
    : DialogController(text, title, kind, parent, engine, std::move(settings), false, std::string(), false,
                       false, false, "Acknowledge")
{
}

bool DialogController::MayShow() const
{
    // Example: a key "x" stored as not-to-show gives false; with no settings or an empty key, the
    // dialog always shows.
    return !settings_ || dialogKey_.isEmpty() || settings_->GetShowDialog(dialogKey_);
}

void DialogController::onCheckboxConfirmed()
{
    // Uses the same guard as MayShow, so a dialog without settings or a key stores nothing.
    if (settings_ && !dialogKey_.isEmpty())
        settings_->SetShowDialog(dialogKey_, false);
}

std::unique_ptr<DialogController> ShowFailureDialog(const std::string& message, const std::string& title,
                                                    QObject* parent, QQmlEngine* engine,
                                                    std::shared_ptr<brix::AppSettings> settings)
{
    // Logged first, so the failure is recorded even when building the dialog throws.
    LogShownFailure(title, message);
    return std::make_unique<DialogController>(message, title, kDialogError, parent, engine, std::move(settings));
}

}  // namespace brix::qt
