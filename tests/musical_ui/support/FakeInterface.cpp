/*
 * Compiles, once for all tests, the fake engine's constructor, its destructor and the mock
 * templates its header declares extern.
 */
#include "FakeInterface.h"

template class engine_test::MockInterface<Interface>;
template class testing::NiceMock<musical_test::FakeInterface>;
template class testing::StrictMock<musical_test::FakeInterface>;

namespace musical_test {

FakeInterface::FakeInterface(const std::string& showDirectory, const std::string& changeLogFile)
    : MockInterface(showDirectory, changeLogFile)
{
}

FakeInterface::~FakeInterface() = default;

}  // namespace musical_test
