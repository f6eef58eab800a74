/*
 * Creates and drives QML objects for window controllers. A controller builds its object from a URL
 * or an already loaded component in the engine's root context. Creation is split so that initial
 * properties and parenting are applied before the object completes. An owned object is scheduled
 * for deletion when the controller dies or the window closes. Accessors read properties by name
 * and return 0 when there is no object.
 */
#include "qml_controller.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QWindow>

#include <iostream>
#include <stdexcept>

namespace brix::qt {

namespace {

QString ErrorLines(const QList<QQmlError>& errors)
{
    QString text;
    for (const QQmlError& error : errors)
        text += error.toString() + QLatin1Char('\n');
    return text;
}

// Makes `parent` the QObject parent of `object` and its visual parent: an item's parent item (a
// window's content item), and a window's transient parent (the window the parent shows in).
void AttachToParent(QObject* object, QObject* parent)
{
    // The QObject parent governs lifetime; the parent item governs where a Quick item is drawn.
    object->setParent(parent);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        if (auto* parentItem = qobject_cast<QQuickItem*>(parent))
            item->setParentItem(parentItem);
        else if (auto* parentWindow = qobject_cast<QQuickWindow*>(parent))
            item->setParentItem(parentWindow->contentItem());
    }
    if (auto* window = qobject_cast<QWindow*>(object))
        window->setTransientParent(WindowOf(parent));
}

}  // namespace

QWindow* WindowOf(QObject* object)
{
    if (auto* window = qobject_cast<QWindow*>(object))
        return window;
    if (auto* item = qobject_cast<QQuickItem*>(object))
        return item->window();
    return nullptr;
}

QmlController::QmlController(QQmlEngine* engine, const QUrl& url, QObject* parent, bool owned,
                             const QVariantMap& initialProperties)
    : engine_(engine), owned_(true)
{
    // The component lives only for this call; Create finishes the object before it goes.
    QQmlComponent component(engine, url);
    Create(component, parent, owned, initialProperties);
}

QmlController::QmlController(QQmlComponent& component, QObject* parent, bool owned)
    : engine_(component.engine()), owned_(true)
{
    Create(component, parent, owned, {});
}

void QmlController::Create(QQmlComponent& component, QObject* parent, bool owned,
                           const QVariantMap& initialProperties)
{
    if (component.isError()) {
        // On a load error nothing is created and object_ stays null.
        std::cerr << ErrorLines(component.errors()).toStdString() << '\n';
        return;
    }
    // beginCreate leaves the object incomplete, so initial properties and parent are in place
    // before bindings finish and completion handlers run.
    QObject* object = component.beginCreate(engine_->rootContext());
    if (object == nullptr) {
        std::cerr << "Failed to create " << component.url().toString().toStdString() << '\n'
                  << ErrorLines(component.errors()).toStdString();
        owned_ = false;
        return;
    }
    component.setInitialProperties(object, initialProperties);
    owned_ = owned;
    if (parent != nullptr)
        AttachToParent(object, parent);
    component.completeCreate();
    // Set only after completion, so a failed creation leaves the controller without an object.
    object_ = object;
}

QmlController::QmlController(QObject* object, QQmlEngine* engine)
    : engine_(engine), object_(object), owned_(false)
{
}

QmlController::~QmlController()
{
    DeleteQmlObject();
}

void QmlController::SetVisible(bool visible)
{
    if (object_.isNull())
        throw std::runtime_error("Cannot Set QML Object visible. Qml Object is null.");
    object_->setProperty("visible", visible);
}

int QmlController::GetX() const
{
    return object_.isNull() ? 0 : object_->property("x").toInt();
}

int QmlController::GetRightEdge() const
{
    // x 100 and width 250 give 350.
    return object_.isNull() ? 0 : object_->property("x").toInt() + object_->property("width").toInt();
}

void QmlController::SetZ(double z)
{
    // The cast yields null for a missing or non-item object, and then nothing is set.
    if (auto* item = qobject_cast<QQuickItem*>(object_.data()))
        item->setZ(z);
}

void QmlController::DeleteQmlObject()
{
    if (!object_.isNull() && owned_) {
        object_->deleteLater();
        // Cleared so a later call, from the destructor or Closing_, does not schedule it twice.
        object_ = nullptr;
    }
}

void QmlController::Closing_(QQuickCloseEvent*)
{
    DeleteQmlObject();
}

}  // namespace brix::qt
