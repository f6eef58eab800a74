#pragma once

// The set-up the timeline benchmarks share: the show's state over an engine, a QML document holding the
// song timeline panel (its root has a "timelineControl" property), and the timeline's controller on it.

#include "EditModel.h"
#include "ShowManager.h"
#include "timeline_controller.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace bench_timeline {

class TimelineHost {
public:
    // `body` is the document after its imports (QtQuick and the program's QML module); `name` names it
    // in messages. Prints the document's errors when it cannot be made: Ok() is then false.
    TimelineHost(std::shared_ptr<Interface> engine, const char* name, const char* body)
        : showManager(std::make_shared<brix::ShowManager>(engine)),
          editModel(std::make_shared<brix::qt::EditModel>(showManager))
    {
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData(QByteArray("import QtQuick\nimport \"qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml\"\n") +
                              body,
                          QUrl(QStringLiteral("qrc:/%1/Host.qml").arg(QString::fromLatin1(name))));
        root.reset(component.create());
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return;
        }
        timeline = std::make_unique<brix::qt::TimelineController>(
            &qml, root->property("timelineControl").value<QQuickItem*>(), std::move(engine), showManager, editModel,
            true, true);
    }

    bool Ok() const { return timeline != nullptr; }
    QQuickItem* TimelineItem() const { return root->property("timelineControl").value<QQuickItem*>(); }

    std::shared_ptr<brix::ShowManager> showManager;
    std::shared_ptr<brix::qt::EditModel> editModel;
    QQmlEngine qml;
    std::unique_ptr<QObject> root;
    std::unique_ptr<brix::qt::TimelineController> timeline;
};

}  // namespace bench_timeline
