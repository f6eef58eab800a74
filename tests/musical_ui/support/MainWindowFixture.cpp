#include "MainWindowFixture.h"

#include <QDir>

namespace musical_test {

void MainWindowTest::SetUp()
{
    QmlTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    previousHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
}

void MainWindowTest::TearDown()
{
    controller_.reset();
    if (!slotFailuresExpected_) {
        for (const std::string& failure : slotFailures_)
            ADD_FAILURE() << "A slot failed, which the test did not expect: " << failure;
    }
    RunDeferredDeletes();
    factory_.reset();
    qputenv("XDG_DATA_HOME", previousHome_);
    QmlTest::TearDown();
}

void MainWindowTest::Create(brix::PlayerFactory::Product product, FakeEngineFactory::Prepare prepare)
{
    factory_ = std::make_unique<FakeEngineFactory>(std::move(product), std::move(prepare));
    QDir().mkpath(ShowFolder());
    controller_ = std::make_unique<brix::qt::MusicalMainController>(
        Engine(), factory_.get(),
        brix::qt::CurrentShow{ShowFolder(), QStringLiteral("Lanterns on the Quay"), QStringLiteral("Brix Demo Company"),
                              std::nullopt});
    // The dialog a slot's failure shows is announced as it is made; it is recorded then, as the next
    // dialog replaces it.
    QObject::connect(controller_.get(), &brix::qt::MusicalMainController::controllerCreated, controller_.get(),
                     [this](const QString& name, QObject* made) {
                         auto* dialog = qobject_cast<brix::qt::QmlController*>(made);
                         QObject* window = dialog != nullptr ? dialog->GetQmlObject() : nullptr;
                         if (name == QLatin1String("Dialog") && window != nullptr &&
                             window->property("title").toString() ==
                                 QLatin1String(brix::qt::MusicalMainController::kSlotFailedTitle))
                             slotFailures_.push_back(window->property("text").toString().toStdString());
                     });
}

QString MainWindowTest::ShowFolder() const
{
    return QDir(home_.path()).filePath(QStringLiteral("shows/lanterns"));
}

QString MainWindowTest::DataFolder() const
{
    return QDir(home_.path()).filePath(QStringLiteral("tarnwick"));
}

}  // namespace musical_test
