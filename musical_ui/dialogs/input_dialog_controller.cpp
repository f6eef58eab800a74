/*
 * Builds an input window from inline document source, sets its title, text and type, and shows it;
 * OK runs the reply callback with the window's value. A window that fails to load leaves the
 * controller without one, and the setters and the reply both allow for that.
 */
#include "input_dialog_controller.h"

#include "guarded_slot.h"
#include "qml_controller.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QWindow>

#include <iostream>
#include <utility>

namespace brix::qt {

InputDialogController::InputDialogController(const std::string& text, const std::string& title,
                                             unsigned int kind, QQmlEngine* engine, QObject* parent,
                                             ReplyCallback reply, bool showConfirmation)
    : reply_(std::move(reply)), title_(title)
{
    QQmlComponent component(engine);
    // The source imports the widget module by name, so the engine must be able to resolve it; the
    // empty URL gives no base for relative paths.
    component.setData("import com.fernwhistlestudios.brix_ui\nFlatInputWindow {}\n", QUrl());
    if (!component.isError()) {
        // Initial properties are set before the window completes, so showConfirmation is in place
        // before its bindings first run.
        window_ = component.createWithInitialProperties(
            {{QStringLiteral("showConfirmation"), showConfirmation}}, engine->rootContext());
    }
    if (window_.isNull()) {
        for (const QQmlError& loadError : component.errors())
            std::cerr << loadError.toString().toStdString() << '\n';
        // Load errors go to standard error, and the window's accepted signal is never connected.
        return;
    }
    if (auto* window = qobject_cast<QWindow*>(window_.data()))
        window->setTransientParent(WindowOf(parent));
    window_->setProperty("title", QString::fromStdString(title));
    window_->setProperty("text", QString::fromStdString(text));
    window_->setProperty("type", InputDialogType(kind));
    connect(window_.data(), SIGNAL(accepted()), this, SLOT(accepted()));
    window_->setProperty("visible", true);
}

InputDialogController::~InputDialogController()
{
    // The window is deleted through the event loop, not at once.
    if (!window_.isNull())
        window_->deleteLater();
}

void InputDialogController::SetConfirmationPreamble(const QString& preamble)
{
    SetProperty("confirmationPreamble", preamble);
}

void InputDialogController::SetProperty(const char* name, const QVariant& value)
{
    if (!window_.isNull())
        window_->setProperty(name, value);
}

void InputDialogController::accepted()
{
    RunGuarded(
        title_, SlotName(std::source_location::current()),
        [this] {
            // A window that is already gone gives the callback an empty reply instead of skipping
            // the call.
            const QString value = window_.isNull() ? QString() : window_->property("value").toString();
            if (reply_)
                reply_(value.toStdString());
        },
        [this](const std::string& message, const std::string& title) { emit error(message, title); });
}

}  // namespace brix::qt
