#pragma once

#include "platform/java/InProcessJavaSide.h"
#include "tests/support/PlatformFixture.h"

#include <memory>
#include <string>
#include <vector>

// A call of "cpp_actionvoid" as the Java side records it.
pl::JavaCall voidCall(int code, const std::string& text);

// The platform as the host sets it up for the game, over the generated asset pack, with an
// in-process Java side that records every call.
class CoreFixture : public PlatformFixture {
protected:
    void SetUp() override;

    pl::InProcessJavaSide& java() { return *javaSide; }
    // The calls that reached the Java side since the last take, in order.
    std::vector<pl::JavaCall> takeJavaCalls();

private:
    std::unique_ptr<pl::InProcessJavaSide> javaSide;
};
