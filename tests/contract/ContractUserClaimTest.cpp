// What the one-run-at-a-time rule relies on the shell's session claims to do, against every platform
// implementation. Claims of other processes are the Windows tests' (two Setup.exe at once).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/ContractWorld.h"

namespace orvik::contract {
namespace {

TEST(ContractUserClaim, AClaimIsRefusedWhileHeldAndGivenAgainOnceReleased) {
    auto world = MakeContractWorld();
    platform::Shell& shell = world->Get().shell;
    const std::string name = "OrvikContract.Claim";

    auto first = shell.ClaimForUser(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shell.ClaimForUser(name), nullptr) << "a second claim while the first lives";
    EXPECT_EQ(shell.ClaimForUser(name), nullptr) << "a refused claim takes nothing from the holder";
    first.reset();
    auto again = shell.ClaimForUser(name);
    EXPECT_NE(again, nullptr) << "the name is free once its holder is gone";
}

TEST(ContractUserClaim, NamesAreClaimedApartAndByTheirExactCase) {
    auto world = MakeContractWorld();
    platform::Shell& shell = world->Get().shell;
    const auto held = shell.ClaimForUser("OrvikContract.Held");
    ASSERT_NE(held, nullptr);
    const struct {
        const char* name;
        bool given;
    } cases[] = {
        {"OrvikContract.Other", true},
        {"orvikcontract.held", true},  // object names compare case-sensitively
        {"OrvikContract.Held", false},
        {"OrvikContract\\Held", false},  // a backslash may only end a namespace prefix
        {"", false},
    };
    for (const auto& c : cases) {
        const auto claim = shell.ClaimForUser(c.name);
        EXPECT_EQ(claim != nullptr, c.given) << '"' << c.name << '"';
    }
}

}  // namespace
}  // namespace orvik::contract
