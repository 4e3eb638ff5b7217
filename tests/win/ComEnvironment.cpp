// The test process keeps COM initialised on its main thread for the whole run,
// as Setup.exe does: the shell caches objects of the first apartment it was
// used in, and under Wine a folder dialog opened after that apartment ended
// no longer finds its start folder.
#include <gtest/gtest.h>

#include "platform/win32/Handles.h"

namespace orvik::wintest {
namespace {

class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { com_ = std::make_unique<platform::win32::ComScope>(); }
    void TearDown() override { com_.reset(); }

private:
    std::unique_ptr<platform::win32::ComScope> com_;
};

[[maybe_unused]] ::testing::Environment* const kComEnvironment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace
}  // namespace orvik::wintest
