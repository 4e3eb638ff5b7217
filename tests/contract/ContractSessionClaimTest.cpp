// What the one-run-at-a-time rule relies on the shell's session claims to do, against every platform
// implementation. Claims of other processes are the Windows tests' (two Setup.exe at once).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/ContractWorld.h"

namespace orvik::contract {
namespace {

TEST(ContractSessionClaim, AClaimIsRefusedWhileHeldAndGivenAgainOnceReleased) {
    auto world = MakeContractWorld();
    platform::Shell& shell = world->Get().shell;
    const std::string name = "OrvikContract.Claim";

    auto first = shell.ClaimForSession(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(shell.ClaimForSession(name), nullptr) << "a second claim while the first lives";
    EXPECT_EQ(shell.ClaimForSession(name), nullptr) << "a refused claim takes nothing from the holder";
    first.reset();
    auto again = shell.ClaimForSession(name);
    EXPECT_NE(again, nullptr) << "the name is free once its holder is gone";
}

TEST(ContractSessionClaim, NamesAreClaimedApartAndByTheirExactCase) {
    auto world = MakeContractWorld();
    platform::Shell& shell = world->Get().shell;
    const auto held = shell.ClaimForSession("OrvikContract.Held");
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
        const auto claim = shell.ClaimForSession(c.name);
        EXPECT_EQ(claim != nullptr, c.given) << '"' << c.name << '"';
    }
}

}  // namespace
}  // namespace orvik::contract
