#include "platform/base/AutoreleasePool.h"

#include <gtest/gtest.h>

namespace {
// Tests that make engine objects without running a frame still hand them back: the release pool
// is drained after every test, as the director drains it after every frame.
class DrainReleasePool : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        pl::AutoreleasePool::getInstance().clear();
    }
};
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new DrainReleasePool);
    return RUN_ALL_TESTS();
}
