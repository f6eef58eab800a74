/*
 * Builds the fake engine with fixed constructor arguments and compiles its mock templates once,
 * for the header's extern declarations.
 */
#include "FakeEngine.h"

template class engine_test::MockInterface<Interface>;
template class testing::NiceMock<osc_test::FakeEngine>;
template class testing::StrictMock<osc_test::FakeEngine>;

namespace osc_test {

FakeEngine::FakeEngine() : MockInterface("/shows/fake", "") {}

FakeEngine::~FakeEngine() = default;

}  // namespace osc_test
