/*
 * Checks the rules for the one current application and the director's view and display settings.
 * Constructing an application is enough to make it current, and the application class then owns
 * it, so the tests call new without a matching delete. The director is one shared object, which is
 * why the teardown puts its view and opener back before the next test.
 */
#include "platform/engine/Application.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

using namespace pl;

namespace {

// Notes its own destruction, so a test sees who deleted it.
class NotingApplication : public Application {
public:
    explicit NotingApplication(bool& destroyed) : destroyed(destroyed) {}
    ~NotingApplication() override { destroyed = true; }
    bool launch() override { return true; }
    void enterBackground() override {}
    void enterForeground() override {}

private:
    bool& destroyed;
};

class ApplicationTest : public PlatformFixture {
protected:
    // Undoes what a test left in the shared objects before the base fixture shuts down. An opener
    // left behind would break the test that expects none to be set.
    void TearDown() override {
        Application::destroyCurrent();
        Director::getInstance().closeView();
        Director::getInstance().setViewOpener(nullptr);
        PlatformFixture::TearDown();
    }
};

} // namespace

TEST_F(ApplicationTest, TheNewestApplicationIsCurrentAndReplacesTheOlder) {
    EXPECT_EQ(Application::getCurrent(), nullptr);
    bool firstGone = false;
    bool secondGone = false;
    auto* first = new NotingApplication(firstGone);
    EXPECT_EQ(Application::getCurrent(), first);
    // The constructor alone replaces the older application, which must be destroyed by the time it
    // returns.
    auto* second = new NotingApplication(secondGone);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(Application::getCurrent(), second);
    Application::destroyCurrent();
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(Application::getCurrent(), nullptr);
}

TEST_F(ApplicationTest, ContextAttributesDefaultToEightBitColourDepth24Stencil8) {
    bool gone = false;
    auto* app = new NotingApplication(gone);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(app->contextAttributes(), (ContextAttributes{8, 8, 8, 8, 24, 8}));
}

// The second call reports success because a view is already open, but it neither asks the opener
// again nor changes the title.
TEST_F(ApplicationTest, TheViewOpensOnceThroughTheGluesOpener) {
    auto& director = Director::getInstance();
    std::vector<std::string> opened;
    director.setViewOpener([&](const std::string& title) {
        opened.push_back(title);
        return true;
    });
    EXPECT_FALSE(director.hasView());
    EXPECT_TRUE(director.openView("first"));
    EXPECT_TRUE(director.openView("second"));
    EXPECT_TRUE(director.hasView());
    EXPECT_EQ(director.getViewTitle(), "first");
    EXPECT_EQ(opened, std::vector<std::string>{"first"});
}

// Covers two failures with a log message each: no opener at all, and an opener that returns false.
// Neither may leave the director believing it has a view.
TEST_F(ApplicationTest, AViewThatCannotOpenIsReported) {
    auto& director = Director::getInstance();
    EXPECT_FALSE(director.openView("no opener"));
    director.setViewOpener([](const std::string&) { return false; });
    EXPECT_FALSE(director.openView("refused"));
    EXPECT_FALSE(director.hasView());
    EXPECT_TRUE(LogCapture::contains("no view can be opened: the glue set no opener"));
    EXPECT_TRUE(LogCapture::contains("the view \"refused\" cannot be opened"));
}

TEST_F(ApplicationTest, ProjectionAndStatisticsSwitchesAreKeptThroughAReset) {
    auto& director = Director::getInstance();
    director.setProjection(Director::Projection::TwoD);
    director.setDisplayStats(false);
    director.reset();
    EXPECT_EQ(director.getProjection(), Director::Projection::TwoD);
    EXPECT_FALSE(director.isDisplayStats());
    // The opposite values afterwards show that both settings still change after the reset.
    director.setProjection(Director::Projection::ThreeD);
    director.setDisplayStats(true);
    EXPECT_EQ(director.getProjection(), Director::Projection::ThreeD);
    EXPECT_TRUE(director.isDisplayStats());
}
