/*
 * Runs a modal dialog through showing, closing and input in frames of 1/100 s, and compares scale,
 * visibility, mask and callback counts at chosen times. The fixture builds a clickable node below
 * and a content node; makeDialog wraps the content, hooks up the counters and puts the dialog
 * above both. Handlers add to the shared counters closes, shows and tapsBelow, which tell whether
 * an input closed the dialog, was swallowed or fell through. Table tests rebuild the whole fixture
 * between cases, so pointers from one case must not be used in the next.
 */
#include "framework/widgets/OVModalDialog.h"
#include "framework/widgets/OVToolbar.h"
#include "tests/framework/nodes/KXTestNode.h"
#include "tests/support/PlatformFixture.h"

#include "platform/base/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/render/Layer.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Different from 1, so that a scale relative to the content's own can be told from an absolute
// one.
constexpr float SAVED_SCALE = 2;
// The content covers (500, 300) to (900, 700) in the window (200 x 200 at scale 2).
const pl::Vec2 INSIDE(600, 400);
// Outside the content but still over the clickable node below, so a tap the dialog lets through is
// counted.
const pl::Vec2 OUTSIDE(100, 100);

// Times in a list are absolute and must ascend, as checkSamples runs the difference between
// neighbours.
struct Sample {
    float at; // seconds since the call
    float scale;
    bool contentVisible;
};

// A 20 x 20 child of `parent` with the tag; with `withClick` it counts its clicks in `clicks`.
KXTestNode* addTaggedChild(pl::Node* parent, int tag, bool withClick, int* clicks = nullptr) {
    KXTestNode* child = KXTestNode::create(pl::Size(20, 20));
    child->setTag(tag);
    if (withClick) {
        // The dialog presses its close button itself, without a touch, so the handler expects a
        // null record. With withClick set, clicks must be non-null and outlive the last press.
        child->setOnClick([clicks](pl::Node*, KXTouchEvent* record) {
            EXPECT_EQ(record, nullptr);
            ++*clicks;
        });
    }
    parent->addChild(child);
    return child;
}

// A dialog around a 200 x 200 content at (500, 300) with scale 2, over a window-wide clickable
// node of the scene that counts the taps reaching it; frames of 1/100 s.
class OVModalDialogTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The key state is reached through a static call and is not tied to one dialog, so it is
        // reset here to keep presses of an earlier case from counting.
        OVToolbar::resetKeyStateForTests();
        tapsBelow = closes = shows = 0;
        below = KXTestNode::create(pl::Director::getInstance().getWinSize());
        below->setOnClick([this](pl::Node*, KXTouchEvent*) { ++tapsBelow; });
        scene()->addChild(below);
        content = KXTestNode::create();
        content->setPosition(pl::Vec2(500, 300));
        content->setScale(SAVED_SCALE);
    }
    // `configure` runs before the dialog joins the scene, as the game sets its dialogs up.
    OVModalDialog* makeDialog(bool autoRemove = false,
                              const std::function<void(OVModalDialog*)>& configure = {}) {
        OVModalDialog* made = OVModalDialog::create(content, autoRemove);
        made->setOnDialogClose([this](OVModalDialog*) { ++closes; });
        made->setOnDialogShown([this](OVModalDialog*) { ++shows; });
        if (configure) {
            configure(made);
        }
        // The high order puts the dialog over the clickable node, so a tap reaches that node just
        // when the dialog lets it pass.
        scene()->addChild(made, 1000);
        return made;
    }
    // A fresh platform for the next case of a table; the first case runs on the test's own.
    void startCase(bool& first) {
        if (!first) {
            // The test framework calls SetUp before the first case and TearDown after the last;
            // this pair in between keeps the calls balanced. It also zeroes the counters and
            // replaces content and below.
            TearDown();
            SetUp();
        }
        first = false;
    }
    // Adding 0.5 rounds to the nearest frame. A float difference such as 0.55 - 0.45 may land just
    // under 0.1, and plain truncation would then run 9 frames instead of 10.
    void seconds(float s) { step(int(s * 100 + 0.5f), 0.01f); }
    void tap(const pl::Vec2& at) {
        touchDown(1, at);
        touchUp(1, at);
    }
    void backKey() {
        auto* keys = pl::Director::getInstance().getEventDispatcher();
        keys->dispatchKey(int(pl::KeyCode::BACK), true);
        keys->dispatchKey(int(pl::KeyCode::BACK), false);
        // The clock moves on after the release, so that consecutive presses are apart in time. No
        // frame runs here, so callers see the state right after the press.
        pl::Clock::advance(1'000'000);
    }
    // Runs the frames up to each sample and checks the content there; returns the seconds run.
    float checkSamples(const std::vector<Sample>& samples) {
        float elapsed = 0;
        for (const Sample& sample : samples) {
            // Samples at 0.2, 0.3 and 0.4 run 20, 10 and 10 frames.
            seconds(sample.at - elapsed);
            elapsed = sample.at;
            EXPECT_NEAR(content->getScaleX(), sample.scale, 0.02f) << sample.at;
            EXPECT_EQ(content->isVisible(), sample.contentVisible) << sample.at;
        }
        return elapsed;
    }

    KXTestNode* below = nullptr;
    KXTestNode* content = nullptr;
    int tapsBelow = 0;
    int closes = 0;
    int shows = 0;
};

struct ShowCase {
    int type;
    std::vector<Sample> samples;
    bool shownAtEnd;
};

TEST_F(OVModalDialogTest, ShowAnimatesTheContentByType) {
    // Scales include the content's own 2: pop swings to 1.2 times (2.4), then 0.8 times (1.6),
    // then settles at 2. Ease starts from half size, so at half time it is at (0.5 + 0.54385) * 2
    // = 2.0877. Type 0 leaves the content hidden at scale 1 and never reports the dialog as shown.
    const std::vector<ShowCase> cases = {
        {OVModalDialogAnimationTypePop,
         {{0.2f, 2.4f, true}, {0.3f, 1.6f, true}, {0.4f, 2, true}},
         true},
        // Ease back out overshoots on the way: at half time 0.5 + 0.5 * 1.0877 of the size.
        {OVModalDialogAnimationTypeEase, {{0.25f, 2.0877f, true}, {0.5f, 2, true}}, true},
        {0, {{0.5f, 1, false}}, false},
    };
    bool first = true;
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.type);
        startCase(first);
        OVModalDialog* dialog = makeDialog();
        // Joining the scene shows nothing: until show is called the dialog is hidden and its
        // content disabled.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(content->isEnabled());
        dialog->show(c.type);
        EXPECT_TRUE(dialog->isShowing());
        EXPECT_TRUE(content->isEnabled());
        checkSamples(c.samples);
        seconds(1);
        // The mask fades in for type 0 too, although the content stays hidden.
        EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), OVModalDialog::DEFAULT_MASK_OPACITY);
        EXPECT_EQ(dialog->isShown(), c.shownAtEnd);
        EXPECT_EQ(shows, c.shownAtEnd ? 1 : 0);
    }
}

struct CloseCase {
    int showType;
    int closeType;
    std::vector<Sample> samples;
};

TEST_F(OVModalDialogTest, CloseAnimatesTheContentByTypeAndHidesTheDialog) {
    // A close type of -1 reuses the type of the last show, which is why the second and third rows
    // expect the same samples. Pop first grows to 1.3 times (2.6), then shrinks to a tenth (0.2).
    const std::vector<CloseCase> cases = {
        {OVModalDialogAnimationTypePop, -1, {{0.2f, 2.6f, true}, {0.45f, 0.2f, false}}},
        {OVModalDialogAnimationTypePop, OVModalDialogAnimationTypeEase, {{0.55f, 0.5f, false}}},
        {OVModalDialogAnimationTypeEase, -1, {{0.55f, 0.5f, false}}},
        {0, -1, {{0.5f, 1, false}}},
    };
    bool first = true;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.showType) + " then " + std::to_string(c.closeType));
        startCase(first);
        OVModalDialog* dialog = makeDialog();
        dialog->show(c.showType);
        seconds(1);
        dialog->close(c.closeType);
        // The close is reported, and the content disabled, inside the call itself and not when the
        // animation ends.
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(content->isEnabled());
        float elapsed = checkSamples(c.samples);
        // Tops the run up to 0.55 s whatever the last sample was. The dialog still counts as
        // showing there and is hidden by 0.65 s.
        seconds(0.55f - elapsed);
        EXPECT_TRUE(dialog->isShowing());
        seconds(0.1f);
        EXPECT_FALSE(dialog->isShowing());
        EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 0);
        EXPECT_EQ(dialog->getParent(), scene());
    }
}

TEST_F(OVModalDialogTest, TheOwnerIsToldOncePerEffectiveClose) {
    OVModalDialog* dialog = makeDialog();
    // Closing a dialog that is not showing reports nothing and starts no action.
    dialog->close(-1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(dialog->getNumberOfRunningActions(), 0u);

    dialog->show(OVModalDialogAnimationTypeEase);
    seconds(1);
    dialog->close(-1);
    // The dialog is already closing, so neither this call nor the back key adds a second report.
    dialog->close(-1);
    backKey();
    EXPECT_EQ(closes, 1);
    seconds(1);

    dialog->show(OVModalDialogAnimationTypeEase);
    // The close disabled the content, so a new show has to enable it again.
    EXPECT_TRUE(content->isEnabled());
    seconds(1);
    backKey();
    backKey();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(shows, 2);
}

TEST_F(OVModalDialogTest, ClosingDuringTheShowAnimationCancelsTheShownReport) {
    OVModalDialog* dialog = makeDialog();
    dialog->show(OVModalDialogAnimationTypeEase);
    seconds(0.2f);
    dialog->close(-1);
    // 0.2 + 0.3 = 0.5 s is when the ease show would have finished, so a report left pending would
    // fire about now.
    seconds(0.3f);
    EXPECT_FALSE(dialog->isShown());
    seconds(1);
    EXPECT_EQ(shows, 0);
    EXPECT_FALSE(dialog->isShown());
}

TEST_F(OVModalDialogTest, AnAutoRemovingDialogLeavesItsParentAfterClosing) {
    OVModalDialog* dialog = makeDialog(true);
    // Removal from the scene could drop the last reference; the extra one keeps the dialog
    // readable afterwards and is given back at the end.
    dialog->retain();
    dialog->show(OVModalDialogAnimationTypePop);
    seconds(1);
    dialog->close(-1);
    // Hiding and removal are separate moments: at 0.65 s the dialog still has its parent, and by
    // 0.75 s it has left.
    seconds(0.65f);
    EXPECT_EQ(dialog->getParent(), scene());
    seconds(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog->release();
}

TEST_F(OVModalDialogTest, TapsOutsideTheContentFollowTheSwitches) {
    struct Case {
        std::string name;
        std::function<void(OVModalDialog*)> configure;
        int closes;
        int tapsBelow;
    };
    // Escape close is on by default and click outside close is off. Either switch being on makes
    // the dialog swallow outside taps; with both off it lets them through.
    const std::vector<Case> cases = {
        {"as created: taken, nothing happens", [](OVModalDialog*) {}, 0, 0},
        {"click outside closes", [](OVModalDialog* d) { d->setClickOutsideClose(true); }, 1, 0},
        {"own callback",
         [this](OVModalDialog* d) {
             // Adding 10 separates this callback from the close report, which adds 1: a total of
             // 10 means the callback ran and the dialog did not close.
             d->setOnClickOutside([this](pl::Node*, KXTouchEvent*) { closes += 10; });
         },
         10, 0},
        {"non-blocking overlay",
         [](OVModalDialog* d) {
             d->setClickOutsideClose(false);
             d->setKeyEscapeClose(false);
         },
         0, 1},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase(first);
        OVModalDialog* dialog = makeDialog(false, c.configure);
        dialog->show(OVModalDialogAnimationTypePop);
        seconds(1);
        tap(OUTSIDE);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(tapsBelow, c.tapsBelow);
    }
}

TEST_F(OVModalDialogTest, TouchesInsideTheContentNeverReachTheScene) {
    struct Case {
        std::string name;
        int showType;
        bool closeFirst;
        bool blocking;
    };
    // The content keeps blocking its own area even when it is disabled by closing, hidden by type
    // 0, or part of an overlay that lets outside taps through.
    const std::vector<Case> cases = {
        {"shown", OVModalDialogAnimationTypePop, false, true},
        {"while closing", OVModalDialogAnimationTypePop, true, true},
        {"content hidden by type 0", 0, false, true},
        {"overlay while closing", OVModalDialogAnimationTypeEase, true, false},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase(first);
        OVModalDialog* dialog = makeDialog(false, [&c](OVModalDialog* made) {
            made->setClickOutsideClose(c.blocking);
            made->setKeyEscapeClose(c.blocking);
        });
        dialog->show(c.showType);
        seconds(1);
        if (c.closeFirst) {
            dialog->close(-1);
            // A tenth of a second is well inside the closing animation, so the tap meets a dialog
            // that is still there.
            seconds(0.1f);
        }
        tap(INSIDE);
        EXPECT_EQ(tapsBelow, 0);
        // The one close comes from the explicit call above; the tap must not add another.
        EXPECT_EQ(closes, c.closeFirst ? 1 : 0);
    }
}

TEST_F(OVModalDialogTest, BackKeyAndTapOutsidePressTheCloseButtonOrClose) {
    struct Case {
        std::string name;
        std::function<void(KXTestNode* content, int* clicks)> build;
        int clicks;
        int closes;
    };
    // Tag 3103 is looked for before 3104, at any depth. A button with a click handler is pressed
    // and the dialog itself does not close. A disabled or hidden one absorbs the request, giving
    // neither click nor close. One without a handler lets the dialog close directly, and 3104 is
    // not tried.
    const std::vector<Case> cases = {
        {"no close button", [](KXTestNode*, int*) {}, 0, 1},
        {"3103 with a click",
         [](KXTestNode* content, int* clicks) { addTaggedChild(content, 3103, true, clicks); }, 1,
         0},
        {"3103 disabled",
         [](KXTestNode* content, int* clicks) {
             addTaggedChild(content, 3103, true, clicks)->setEnabled(false, false);
         },
         0, 0},
        {"3103 hidden",
         [](KXTestNode* content, int* clicks) {
             addTaggedChild(content, 3103, true, clicks)->setVisible(false);
         },
         0, 0},
        {"3103 without a click wins over 3104",
         [](KXTestNode* content, int* clicks) {
             addTaggedChild(content, 3104, true, clicks);
             addTaggedChild(content, 3103, false);
         },
         0, 1},
        {"3104 deeper in the tree",
         [](KXTestNode* content, int* clicks) {
             KXTestNode* group = addTaggedChild(content, 7, false);
             addTaggedChild(group, 3104, true, clicks);
         },
         1, 0},
    };
    bool first = true;
    // The same table runs for both inputs, since the back key and an outside tap must end in the
    // same close path.
    for (bool byKey : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (byKey ? " (back key)" : " (tap outside)"));
            startCase(first);
            int clicks = 0;
            c.build(content, &clicks);
            OVModalDialog* dialog = makeDialog();
            dialog->setClickOutsideClose(true);
            dialog->show(OVModalDialogAnimationTypePop);
            seconds(1);
            if (byKey) {
                backKey();
            } else {
                tap(OUTSIDE);
            }
            EXPECT_EQ(clicks, c.clicks);
            EXPECT_EQ(closes, c.closes);
        }
    }
}

TEST_F(OVModalDialogTest, TheBackKeyIsIgnoredWithoutEscapeCloseAndWhileHidden) {
    OVModalDialog* dialog = makeDialog();
    dialog->setKeyEscapeClose(false);
    // With escape close off there is no toolbar to receive the back key, so the press below finds
    // no listener in this dialog.
    EXPECT_EQ(dialog->getBackKeyToolbar(), nullptr);
    dialog->show(OVModalDialogAnimationTypePop);
    seconds(1);
    backKey();
    EXPECT_EQ(closes, 0);

    dialog->setKeyEscapeClose(true);
    // Switching it on works while the dialog is showing, and repeating it still gives one report
    // per press.
    dialog->setKeyEscapeClose(true);
    backKey();
    EXPECT_EQ(closes, 1);
    seconds(1);
    EXPECT_FALSE(dialog->isShowing());
    // The switch is still on, but a hidden dialog must leave the key alone.
    backKey();
    EXPECT_EQ(closes, 1);
}

TEST_F(OVModalDialogTest, TheMaskCoversTheWindowOnEveryShow) {
    pl::Size window = pl::Director::getInstance().getWinSize();
    OVModalDialog* dialog = makeDialog();
    // Offset and half scale would shift and shrink a mask that merely copied the window size, so
    // the mask has to undo the dialog's transform.
    dialog->setPosition(pl::Vec2(100, -40));
    dialog->setScale(0.5f);
    // Several rounds reveal a correction that builds up from one show to the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dialog->show(OVModalDialogAnimationTypeEase);
        pl::LayerColor* mask = dialog->getMaskLayer();
        // Measured in world coordinates straight after show, before any frame runs, so the mask
        // has to be in place at once.
        pl::Rect covered = mask->getNodeToWorldTransform().transformRect(
            pl::Rect(pl::Vec2::ZERO, mask->getContentSize()));
        EXPECT_NEAR(covered.getMinX(), 0, 0.01f);
        EXPECT_NEAR(covered.getMinY(), 0, 0.01f);
        EXPECT_NEAR(covered.size.width, window.width, 0.01f);
        EXPECT_NEAR(covered.size.height, window.height, 0.01f);
        seconds(1);
        dialog->close(-1);
        seconds(1);
    }
}

TEST_F(OVModalDialogTest, TheMaskFadesToItsOpacityOverItsDuration) {
    OVModalDialog* dialog = makeDialog();
    dialog->setMaskOpacity(90);
    dialog->setMaskDuration(0.2f);
    dialog->show(OVModalDialogAnimationTypePop);
    seconds(0.1f);
    // Halfway through 0.2 s a linear fade to 90 stands at 45; the tolerance allows for whole
    // opacity steps and frame timing.
    EXPECT_NEAR(dialog->getMaskLayer()->getOpacity(), 45, 2);
    seconds(0.15f);
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 90);
    dialog->close(-1);
    // Fading out takes the same 0.2 s, so 0.25 s is enough to reach 0.
    seconds(0.25f);
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 0);
}

TEST_F(OVModalDialogTest, CreateRefusesANullContentAndAdoptsAParentedOne) {
    expectLog("modal dialog: no content node");
    EXPECT_EQ(OVModalDialog::create(nullptr, false), nullptr);
    bool logged = false;
    for (const pl::LogEntry& line : pl::LogCapture::entries()) {
        logged = logged || line.text.find("modal dialog") != std::string::npos;
    }
    EXPECT_TRUE(logged);

    scene()->addChild(content);
    OVModalDialog* dialog = makeDialog();
    // Content that already has a parent is moved into the dialog, not refused, and gets the
    // dialog's own drawing order.
    EXPECT_EQ(content->getParent(), dialog);
    EXPECT_EQ(content->getLocalZOrder(), OVModalDialog::CONTENT_Z);
    EXPECT_EQ(dialog->getContentNode(), content);
}

} // namespace
