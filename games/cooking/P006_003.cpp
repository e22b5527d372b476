/*
 * Runs the decorating step from building the scene to saving its picture. The init method puts the
 * cookies of the shaping step on the dish, lays a decoration layer over them and makes the menu;
 * only then is built set, which lets the entry animation start. Menu taps and drops both end in
 * the decoration layer, then refresh the next button and the tally of used items that earns the
 * star. The next button saves the dish as a picture first and leaves for the meal after a delay.
 */
#include "games/cooking/P006_003.h"

#include "core/components/DecorationLayer.h"
#include "core/components/ScrollLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/Loading.h"
#include "core/flow/PLoader.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/OVToolbar.h"
#include "games/GamesLog.h"
#include "games/cooking/CommonEat.h"
#include "games/cooking/CookingSteps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cstdio>

PLoader p006_003Loader(GameNumber(16), P006_003::createSceneNode, P006_003::asyncLoadSceneResource);

namespace {

// Set once the finger has shown a decoration going onto a cookie; for the life of the process.
bool s_decoTipShown = false;
// Cycles the sparkles of placed decorations.
int s_particleTurn = 0;

const int PARTICLE_Z = 200;
const float TO_MEAL_SECONDS = 3;
const float RENDER_SCALE = 0.5f;
// GL_DEPTH24_STENCIL8_OES.
const unsigned int DEPTH_STENCIL_FORMAT = 0x88F0;
const char* const SPARKLES[] = {"particles/deco006.plist", "particles/deco007.plist",
                                "particles/deco008.plist"};

// Builds layout names and picture names: 6 with "_s" gives "006_s", and 12 with ".png" gives
// "012.png".
std::string threeDigits(int number, const char* suffix) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d%s", number, suffix);
    return name;
}

// Reads the menu item's number from its user tag; 0 is the item that removes and -1 stands for no
// item, so addStars ignores both.
int itemOf(KXSprite* item) {
    return item ? int(item->getUserTag()) : -1;
}

} // namespace

// --- Registry

pl::Node* P006_003::createSceneNode(void* data) {
    return finishSceneNode(new P006_003(), data);
}

void P006_003::asyncLoadSceneResource() {
    KXLayerJsonPreload::getInstance()->asyncPreload(LAYOUT_FILE, nullptr, nullptr);
}

GameNumber P006_003::getGameNumber() const {
    return GameNumber(16);
}

// --- Building

bool P006_003::init() {
    if (!PBase::init()) {
        return false;
    }
    starProgress = CookingSteps::initStarsAndLayout(this, LAYOUT_FILE);
    if (!starProgress) {
        return false;
    }
    starProgress->lightToStar(2, false, false);
    // initCookie and saveCookieRender use these layers without testing them, so a layout that
    // lacks either must stop the scene here.
    if (!GAMES_CHECK(sceneLayout->getSubLayer("cookielayer") &&
                         sceneLayout->getSubLayer("dishlayer"),
                     "%s lacks the dish or the cookies", LAYOUT_FILE)) {
        return false;
    }
    initCookie();
    initCookieScroll();
    if (!cookieLayer || !decoScroll) {
        return false;
    }
    built = true;
    return true;
}

// Puts the picture of list entry i on the sprite numbered i + 1 and its "s" variant on the
// matching shadow: entry 0 goes to "001" and "001_s". A list shorter than six leaves the remaining
// sprites as the layout made them. If the decoration layer fails, cookieLayer stays null, which
// init tests.
void P006_003::initCookie() {
    for (std::size_t i = 0; i < s_VecCookie.size() && i < std::size_t(COOKIES); ++i) {
        const std::string& file = s_VecCookie.at(i)->getSpriteFileName();
        int number = int(i) + 1;
        HVUtils::replaceSpritePic(sceneLayout->getSubSprite(threeDigits(number, "").c_str()),
                                  file.c_str());
        HVUtils::replaceSpritePic(sceneLayout->getSubSprite(threeDigits(number, "_s").c_str()),
                                  KXUtils::addFileSuffix(file.c_str(), "_", "s").c_str());
    }
    KXLayer* cookies = sceneLayout->getSubLayer("cookielayer");
    cookieLayer = DecorationLayer::create(cookies, false, false);
    if (!GAMES_CHECK(cookieLayer, "no decoration layer over the cookies")) {
        return;
    }
    cookieLayer->setMaxDecorations(200, nullptr);
    int top = cookies->getChildren().empty() ? 0 : cookies->getChildren().back()->getLocalZOrder();
    HVUtils::reorderNodeToOtherParent(cookieLayer, cookies, top + 1);
}

void P006_003::initCookieScroll() {
    decoScroll = CookingSteps::createMenu(
        this, MENU_CATEGORY, [this] { HVTipHelper::stopFingerDragTip(this); },
        [this](KXSprite* item, KXTouchEvent* event) { onDecoClickEnd(item, event); },
        [this](KXSprite* item, KXTouchEvent* event) { onDecoDragEnd(item, event); });
}

void P006_003::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!built) {
        return;
    }
    CookingSteps::showButtonsAndStars(this, starProgress);
    decoScroll->show(true, 1.0f);
    float demo =
        HVActionHelper::playScrollBarDemoAction(decoScroll->itemColumn, 1.7f, "deco_scroll");
    if (s_decoTipShown) {
        return;
    }
    pl::Node* cookie =
        sceneLayout->getSubNode(threeDigits(KXUtils::randomInt(COOKIES) + 1, "").c_str());
    // The tip waits for the menu's demo and 2.5 s more, so a demo of 2 s gives 4.5. The flag is
    // set as the tip is scheduled, so a later visit skips it even if the child left before it
    // played.
    CookingSteps::playMenuDragTip(this, decoScroll, cookie, demo + 1.5f + 1.0f);
    s_decoTipShown = true;
}

// --- Decorating

std::string P006_003::decorationPicture(int item) {
    return "game/03_minigame/p006/deco/" + threeDigits(item, ".png");
}

void P006_003::celebrate(pl::Node* sticker) {
    const char* sparkle = SPARKLES[s_particleTurn % 3];
    ++s_particleTurn;
    if (pl::ParticleSystem* shine = HVUtils::playParticle(sparkle, sceneLayout, PARTICLE_Z)) {
        shine->setPosition(sceneLayout->convertToNodeSpace(CookingSteps::worldOf(sticker)));
    }
    Common::sound.play("P007:019");
}

// Only shows the button; taking the last decoration off again does not hide it here.
void P006_003::showNextWhenDecorated() {
    if (cookieLayer->getDecorationsCount(nullptr) >= 1) {
        showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
    }
}

// Item 0 removes the newest decoration; other numbers add one, passing (-1000, -1000) since a tap
// has no drop point. When addDecoration gives null, no sparkle or sound follows.
void P006_003::onDecoClickEnd(KXSprite* item, KXTouchEvent*) {
    int number = itemOf(item);
    if (number == 0) {
        cookieLayer->deleteLatestDecoration(nullptr);
    } else if (pl::Node* sticker = cookieLayer->addDecoration(
                   decorationPicture(number).c_str(), pl::Vec2(-1000, -1000), true, nullptr)) {
        celebrate(sticker);
    }
    showNextWhenDecorated();
    addStars(item);
}

void P006_003::onDecoDragEnd(KXSprite* item, KXTouchEvent*) {
    pl::Node* dragNode = CookingSteps::dragNodeOf(item);
    if (!dragNode) {
        return;
    }
    pl::Vec2 at = CookingSteps::worldOf(dragNode);
    // A drop where no decoration can go sends the picture back to the menu and returns early, so
    // it neither counts for the star nor reaches resumeScroll here.
    if (!cookieLayer->isAddDecorationEnable(at)) {
        CookingSteps::returnToMenu(decoScroll, dragNode, item);
        return;
    }
    if (pl::Node* sticker = cookieLayer->addDecoration(decorationPicture(itemOf(item)).c_str(), at,
                                                       true, nullptr)) {
        celebrate(sticker);
    }
    showNextWhenDecorated();
    addStars(item);
    decoScroll->resumeScroll(item);
}

// Counts different items, not placements: using 4, 4, 7 and 9 leaves 4, 7 and 9 in the list, and
// the star lights at the 9. After that starGiven stops the counting, so the star is lit once.
// Removing a decoration does not take its number out of the list.
void P006_003::addStars(KXSprite* item) {
    int number = itemOf(item);
    if (starGiven || number <= 0) {
        return;
    }
    if (std::find(usedItems.begin(), usedItems.end(), number) == usedItems.end()) {
        usedItems.push_back(number);
    }
    if (int(usedItems.size()) == STAR_ITEMS) {
        starProgress->lightStar(true, true);
        starGiven = true;
    }
}

// --- Ending

void P006_003::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    Common::sound.play("Common:button");
    setEnabled(false, true);
    // The change below is on its way: the back key must not start another.
    OVToolbar::setBackKeyEnabled(false);
    HVUtils::playParticle("particles/complete.plist", this, PARTICLE_Z);
    Common::sound.play("Common:015");
    // Called before the delay starts, so the queued writing of the picture has those 3 s before
    // the scene changes. The star count, by contrast, is read when the delay ends.
    saveCookieRender();
    HVUtils::delayExecuteWithNode(this, TO_MEAL_SECONDS, [this] {
        CommonEat::setFromScene(GameNumber(6), starProgress->getLitCount());
        Loading::gotoScene(GameNumber(17), nullptr);
    });
}

void P006_003::setShadowsVisible(bool visible) {
    for (int number = 1; number <= COOKIES; ++number) {
        if (pl::Node* shadow = sceneLayout->getSubNode(threeDigits(number, "_s").c_str())) {
            shadow->setVisible(visible);
        }
    }
}

// Moves and halves the live dish, draws it into a hidden target, then puts everything back before
// returning. The path is returned whether or not a target could be made, so it is no proof that
// the file was written.
std::string P006_003::saveCookieRender() {
    KXLayer* dish = sceneLayout->getSubLayer("dishlayer");
    pl::Vec2 position = dish->getPosition();
    float savedScale = dish->getSavedScale();
    cookieLayer->setDecorationsDeletingIsVisible(false);

    pl::Size size = dish->getContentSize();
    pl::RenderTexture* render =
        pl::RenderTexture::create(int(size.width * RENDER_SCALE), int(size.height * RENDER_SCALE),
                                  pl::RenderTexture::PixelFormat::RGBA8888, DEPTH_STENCIL_FORMAT);
    std::string path = pl::FileUtils::getInstance().getWritablePath() + RENDER_FILE;
    if (!GAMES_CHECK(render, "no picture of the dish of %gx%g", double(size.width),
                     double(size.height))) {
        cookieLayer->setDecorationsDeletingIsVisible(true);
        return path;
    }
    render->getTexture()->setAntiAliasTexParameters();
    render->setContentSize(pl::Size(size.width * RENDER_SCALE, size.height * RENDER_SCALE));
    render->setAnchorPoint(pl::Vec2::ZERO);
    render->setIgnoreAnchorPointForPosition(false);
    pl::Node* parent = dish->getParent();
    int top = parent->getChildren().empty() ? 0 : parent->getChildren().back()->getLocalZOrder();
    parent->addChild(render, top + 1);
    render->setPosition(position);
    render->setVisible(false);

    // The dish is drawn from the target's origin rather than from its place on screen, and its
    // scale matches the halved target: an 800 by 600 dish fills 400 by 300.
    dish->setPosition(pl::Vec2::ZERO);
    dish->setScale(RENDER_SCALE);
    setShadowsVisible(false);
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    render->beginWithClear(0, 0, 0, 0);
    renderer->visitAsRoot(dish);
    render->end();
    renderer->render();
    dish->setPosition(position);
    dish->setScale(savedScale);
    render->saveToFile(RENDER_FILE, true);

    cookieLayer->setDecorationsDeletingIsVisible(true);
    setShadowsVisible(true);
    return path;
}

// --- Snapshot

void P006_003::onSnapshotBefore() {
    // Hides the same three nodes that onSnapshotClosed shows again; a node added to one list
    // belongs in the other.
    PBase::onSnapshotBefore();
    CookingSteps::setVisible({decoScroll, starProgress, starBar}, false);
}

void P006_003::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    CookingSteps::setVisible({decoScroll, starProgress, starBar}, true);
}
