/*
 * Follows reference counts and destructions through RefPtr and pl::create. Test objects bump the
 * shared counter deaths in their destructor, and the fixture zeroes it before each test. An object
 * made with new starts with one reference that belongs to the test; releasing it once a RefPtr
 * holds the object leaves the pointer as owner. The create tests look at the autorelease pool,
 * which takes over objects whose init succeeded.
 */
#include "platform/base/RefPtr.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/base/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using pl::RefPtr;

namespace {

int deaths = 0;

class Counted : public pl::Ref {
public:
    ~Counted() override { ++deaths; }
    unsigned int count() const { return getReferenceCount(); }
};

class Kept : public Counted {};

class RefPtrTest : public testing::Test {
protected:
    void SetUp() override { deaths = 0; }
};

TEST_F(RefPtrTest, HoldsOneReferenceWhileItLives) {
    auto* object = new Counted();
    {
        RefPtr<Counted> held(object);
        // One reference comes from new and one from the RefPtr.
        EXPECT_EQ(object->count(), 2u);
        object->release();
        EXPECT_EQ(deaths, 0) << "the pointer still holds it";
    }
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefPtrTest, ReassignmentReleasesTheOldObjectAndRetainsTheNew) {
    auto* first = new Counted();
    auto* second = new Counted();
    RefPtr<Counted> held(first);
    first->release();
    // Only the pointer's reference to first is left, so first dies here, while second goes from 1
    // to 2.
    held = second;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(second->count(), 2u);
    held = nullptr;
    EXPECT_EQ(second->count(), 1u);
    second->release();
    EXPECT_EQ(deaths, 2);
}

TEST_F(RefPtrTest, AssigningTheHeldObjectKeepsItAlive) {
    RefPtr<Counted> held(new Counted());
    held->release();
    // The pointer holds the only reference, so releasing the old object before retaining the new
    // one would destroy it in the middle of the assignment.
    held = held.get();
    ASSERT_EQ(deaths, 0);
    EXPECT_EQ(held->count(), 1u);
    RefPtr<Counted>& same = held;
    held = same;
    EXPECT_EQ(held->count(), 1u);
}

TEST_F(RefPtrTest, MovesHandTheReferenceOverWithoutCounting) {
    auto* object = new Counted();
    RefPtr<Counted> from(object);
    object->release();
    RefPtr<Counted> to(std::move(from));
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(object->count(), 1u);
    std::vector<RefPtr<Counted>> list;
    list.push_back(std::move(to));
    // Growing the storage relocates the element, and the count must come out at 1 again.
    list.reserve(64);
    EXPECT_EQ(object->count(), 1u) << "growing the vector moves";
    list.clear();
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefPtrTest, CopiesEachHoldAReference) {
    RefPtr<Counted> a(new Counted());
    a->release();
    RefPtr<Counted> b = a;
    RefPtr<Counted> c;
    c = b;
    EXPECT_EQ(a->count(), 3u);
    a.reset();
    b.reset();
    EXPECT_EQ(deaths, 0);
    c.reset();
    EXPECT_EQ(deaths, 1);
}

TEST_F(RefPtrTest, ReadsAsThePointerItHolds) {
    auto* object = new Kept();
    RefPtr<Kept> held(object);
    object->release();
    Counted* base = held;
    EXPECT_EQ(base, object);
    EXPECT_TRUE(held == object);
    EXPECT_FALSE(held != object);
    EXPECT_TRUE(held);
    // The raw Counted* above adds no reference, while this converted RefPtr adds one: held and
    // asBase make 2, and readOnly below makes 3.
    RefPtr<Counted> asBase = held;
    EXPECT_EQ(asBase, held.get());
    EXPECT_EQ(object->count(), 2u);
    RefPtr<const Counted> readOnly(object);
    EXPECT_EQ(object->count(), 3u);
}

// --- create

class Made : public Counted {
public:
    bool init() { return initWith("plain", true); }
    bool init(const std::string& given, bool ok) { return initWith(given, ok); }
    bool initNamed(const std::string& given) { return initWith(given, !given.empty()); }
    std::string name;

private:
    bool initWith(const std::string& given, bool ok) {
        name = given;
        return ok;
    }
};

// A constructor that only `create` reaches.
class Hidden : public Counted {
public:
    static Hidden* create() { return pl::create<Hidden>(); }

private:
    // Lets pl::create reach the private constructor and init.
    friend class pl::Creation;
    Hidden() = default;
    bool init() { return true; }
};

class CreateTest : public RefPtrTest {
protected:
    // Objects still in the pool are released here, before the next SetUp zeroes deaths, so they
    // count neither as deaths in a later test nor towards the pool size it checks.
    void TearDown() override { pl::AutoreleasePool::getInstance().clear(); }
};

TEST_F(CreateTest, SuccessHandsTheObjectToTheReleasePool) {
    Made* made = pl::create<Made>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "plain");
    EXPECT_TRUE(pl::AutoreleasePool::getInstance().contains(made));
    // The pool's reference is the only one, so a caller has to retain the object to keep it past
    // the next clear.
    EXPECT_EQ(made->count(), 1u);
    pl::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(deaths, 1);
}

TEST_F(CreateTest, ArgumentsGoToInit) {
    Made* made = pl::create<Made>(std::string("given"), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "given");
}

TEST_F(CreateTest, FailedInitDeletesTheObject) {
    EXPECT_EQ(pl::create<Made>("refused", false), nullptr);
    // A refused object is destroyed at once and does not enter the pool.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(pl::AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(CreateTest, NamedInitMemberIsCalledWithTheArguments) {
    Made* made = pl::create<Made>(&Made::initNamed, "by name");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "by name");
    EXPECT_EQ(pl::create<Made>(&Made::initNamed, ""), nullptr);
    // The refused object is the one death; the first is still held by the pool until TearDown.
    EXPECT_EQ(deaths, 1);
}

TEST_F(CreateTest, ReachesConstructorsMadeForCreateOnly) {
    Hidden* hidden = Hidden::create();
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(pl::AutoreleasePool::getInstance().contains(hidden));
}

} // namespace
