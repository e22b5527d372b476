/*
 * Runs the dress-up scene of two games, one with the mascot and one with a guest who changes from
 * visit to visit. init() builds the model, the menu and the mode icons; the choice of a mode goes
 * through chooseMode() and startChosenMode() to showModel(), which opens the menu. Taps and drops
 * on menu items then meet in changeDress(), which alters the outfit and sets off the effects. A
 * garment travels through all of this as a category string and an index, with index 0 for taking
 * it off.
 */
#include "games/dressing/DressLayer.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/progress/DataManager.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/PropertyList.h"
#include "platform/engine/Touch.h"
#include "platform/render/ParticleSystem.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/DressConfig.h"

#include <vector>

// -1 means no guest has been picked yet. Being static, the turn carries over from one scene to the
// next.
int DressLayer::s_guestTurn = -1;

namespace {

const bool guestTurnReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "dress-up guest turn",
                                                  [] { DressLayer::s_guestTurn = -1; });

// Indexed by dressGame - 1, so the order is mascot first, guest second.
const char* const LAYOUTS[] = {"game/json/p001_posy_dress.json", "game/json/p002_guest_dress.json"};
const char* const MASCOT = "posy";
const char* const WREN = "wren";
// Each list of a category gives the menu at most this many widgets.
const std::size_t ITEMS_PER_LIST = 20;
const char* const PATH_FILE = "game/03_minigame/p001/dress.plist";
const int EFFECT_Z = 200;
const char* const CATEGORY_DEMO = "p001_cate_scroll";
// The categories the menu marks follow, in the order they are marked.
const char* const MARKED_CATEGORIES[] = {"acc",   "dress", "crown", "wings",
                                         "socks", "shoes", "mask"};

// Item categories carry a prefix, as in "guest_dress", while the menu's own are bare, so garments
// are recognised by how the name ends.
bool endsWith(const std::string& text, const char* suffix) {
    return KXUtils::endWith(text, suffix);
}

// The list must not be empty, because the random number is used as an index straight away.
const char* pickOne(const std::vector<const char*>& names) {
    return names[std::size_t(KXUtils::randomInt(int(names.size())))];
}

pl::Vec2 centreInWorld(pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

} // namespace

bool DressLayer::init(GameNumber game) {
    if (!PBase::init()) {
        return false;
    }
    // Every number other than 2 counts as 1, which keeps the index into LAYOUTS at 0 or 1.
    dressGame = int(game) == 2 ? 2 : 1;
    initSceneJson(LAYOUTS[dressGame - 1]);
    if (!sceneLayout) {
        return false;
    }
    if (pl::Node* mask = sceneLayout->getSubNode("light_mask")) {
        mask->setVisible(false);
    }
    if (pl::Node* light = sceneLayout->getSubNode("light")) {
        light->setOpacity(0);
    }
    initDefaultModel();
    // A missing model ends the set-up, since changeDress() and others use dressModel unchecked. A
    // missing menu is tolerated and tested for where the menu is opened.
    if (!dressModel) {
        return false;
    }
    initScrollMenu();
    initModeSelect();
    setModelIdleParticleIsVisible(false);
    setGradeParticleIsVisible(false, 0);
    starBar = StarBar::create(this, 1);
    return true;
}

void DressLayer::setDressDisplaysVisible(bool visible) {
    // The casts give the three pointers one type for the list; a null pointer stays null through
    // them and is skipped.
    for (pl::Node* node : {static_cast<pl::Node*>(scrollMenu), static_cast<pl::Node*>(starBar),
                           static_cast<pl::Node*>(hintIcon)}) {
        if (node) {
            node->setVisible(visible);
        }
    }
}

// --- Set-up

void DressLayer::initDefaultModel() {
    themeIndex = KXUtils::randomInt(THEME_COUNT);
    std::string key = MASCOT;
    if (!isMascotGame()) {
        // The first guest is drawn at random and later visits step on by one, wrapping at the end.
        // With four guests, a draw of 2 shows guest 3, then 0, then 1.
        if (s_guestTurn < 0) {
            s_guestTurn = KXUtils::randomInt(GUEST_COUNT);
        }
        s_guestTurn = (s_guestTurn + 1) % GUEST_COUNT;
        key = GUESTS[s_guestTurn];
    }
    // The model hangs on the layout's "free_skeleton" node, so its place comes from the layout.
    dressModel = Model::create(sceneLayout->getSubNode("free_skeleton"), key, true);
}

void DressLayer::initScrollMenu() {
    scrollMenu = ScrollDoubleLayer::create(eDirectionRight, this);
    if (!scrollMenu) {
        return;
    }
    if (isMascotGame()) {
        scrollMenu->initCategoryIcons(8, 30, "hair", "dress", "acc", "crown", "wings", "socks",
                                      "shoes", "mask");
    } else {
        // Only the guest game names "dress" here, and dressItemClicked() has a matching branch
        // that puts a default dress on. In these calls the leading number counts the categories
        // listed after it.
        scrollMenu->setClickCancelAbleCategories(1, "dress");
        scrollMenu->initCategoryIcons(7, 30, "dress", "acc", "crown", "wings", "socks", "shoes",
                                      "mask");
    }
    scrollMenu->delegate = this;
    scrollMenu->onItemClicked = [this](KXSprite* item, KXTouchEvent* event) {
        dressItemClicked(item, event);
    };
    scrollMenu->onItemDragEnded = [this](KXSprite* item, KXTouchEvent* event) {
        dressItemDragEnd(item, event);
    };
}

// Merges several item lists into one. A category draws on the game's own prefix and on "common",
// and "wings" stands for hats, cappas and wings together, which makes six lists and at most 6 * 20
// = 120 items.
KXRefList<KXScrollItem> DressLayer::getScrollItems(ScrollBaseLayer* menu,
                                                   const std::string& category) {
    std::vector<std::string> parts{category};
    if (category == "wings") {
        parts = {"hat", "cappa", "wings"};
    }
    std::vector<KXRefList<KXScrollItem>> lists;
    for (const char* prefix : {isMascotGame() ? "posy" : "guest", "common"}) {
        for (const std::string& part : parts) {
            lists.push_back(menu->getScrollItems(std::string(prefix) + "_" + part));
        }
    }
    KXRefList<KXScrollItem> items;
    // Takes one item from each list per pass, so the lists alternate: for "dress" in the guest
    // game, first guest item, first common item, second guest item, second common item.
    for (std::size_t pass = 0; pass < ITEMS_PER_LIST; ++pass) {
        for (const KXRefList<KXScrollItem>& list : lists) {
            items.pushBack(list.at(pass));
        }
    }
    return items;
}

// --- Mode choice

void DressLayer::initModeSelect() {
    KXBase* free = sceneLayout->setSubNodeOnClick(
        "free_mode", [this](pl::Node* node, KXTouchEvent* event) { freeModeClicked(node, event); },
        0, 0, true);
    KXBase* challenge = sceneLayout->setSubNodeOnClick(
        "chanllege_mode",
        [this](pl::Node* node, KXTouchEvent* event) { chanllegeModeClicked(node, event); }, 0, 0,
        true);
    if (!free || !challenge) {
        GAMES_LOG(pl::LOG_WARN, "the dress-up layout lacks its mode icons");
        return;
    }
    pl::Node* freeIcon = free->nodeInstance();
    // 0.6 of the width leaves a margin: a 200 wide icon with its anchor in the middle goes to 120
    // left of the visible edge, and its right side ends 20 short of it. The free icon's width
    // serves for both.
    float outside = visibleOrigin.x - 0.6f * freeIcon->getContentSize().width;
    for (pl::Node* icon : {freeIcon, challenge->nodeInstance()}) {
        // `outside` is a world coordinate, so it is converted for each icon's own parent. The
        // height is left alone.
        icon->setPositionX(icon->getParent()->convertToNodeSpace(pl::Vec2(outside, 0)).x);
    }
}

void DressLayer::showModeSelectUI() {
    auto* free = sceneLayout->getSubSprite("free_mode");
    auto* challenge = sceneLayout->getSubSprite("chanllege_mode");
    if (!free || !challenge) {
        return;
    }
    // A cubic path from the icon's place outside the screen up and into its home.
    auto flyIn = [](KXSprite* icon, float delay, float lift) {
        // Read while the sequence is being built, so the icons must already stand outside, where
        // initModeSelect() put them.
        pl::Vec2 from = icon->getPosition();
        pl::Vec2 home = icon->getSavedPosition();
        // The end point comes first, then the two control points. From a height of 300 with a lift
        // of 200, the controls lie at 500 and 460.
        pl::BezierConfig path{home, pl::Vec2(from.x + 30, from.y + lift),
                              pl::Vec2(home.x + 10, from.y + lift - 40)};
        // Touches stay off during the flight. The challenge icon's sequence, which ends later,
        // turns both icons on again.
        icon->setEnabled(false, true);
        return pl::Sequence::create(pl::DelayTime::create(delay),
                                    pl::CallFunc::create([] { Common::sound.play("Common:016"); }),
                                    pl::BezierTo::create(0.3f, path));
    };
    free->runAction(pl::Sequence::create(flyIn(free, 1.2f, 200), pl::CallFunc::create([free] {
                                             HVActionHelper::playBreathAction(free, false);
                                         })));
    KXLayerJson* layout = sceneLayout;
    float shake = layout->getAnimationDuration("shake");
    // The icon lands after 1.8 + 0.3 = 2.1 s, and the icons open for touches once the shake has
    // played too: with a shake of 1 s, after 3.1 s.
    challenge->runAction(pl::Sequence::create(
        flyIn(challenge, 1.8f, 300), pl::CallFunc::create([layout] {
            layout->playAnimation("shake", false, false, nullptr, nullptr);
        }),
        pl::DelayTime::create(shake), pl::CallFunc::create([this, free, challenge] {
            // A mode chosen before this point must stay final, so the late callback may not enable
            // the icons again.
            if (!modeChosen) {
                free->setEnabled(true, true);
                challenge->setEnabled(true, true);
            }
            HVActionHelper::playBreathAction(challenge, false);
        })));
}

void DressLayer::freeModeClicked(pl::Node* node, KXTouchEvent*) {
    chooseMode(node, false);
}

void DressLayer::chanllegeModeClicked(pl::Node* node, KXTouchEvent*) {
    chooseMode(node, true);
}

// The child chooses once: both icons stop taking touches at the first choice.
void DressLayer::chooseMode(pl::Node* icon, bool challenge) {
    if (modeChosen) {
        return;
    }
    modeChosen = true;
    Common::sound.play("P001:008");
    for (const char* name : {"free_mode", "chanllege_mode"}) {
        if (KXBase* base = sceneLayout->getSubBase(name)) {
            base->setEnabled(false, true);
        }
    }
    HVActionHelper::playBounceAction(icon, 1, false);
    playEffectParticle("magic.plist", centreInWorld(icon));
    // With a mode layer the start waits 1 s and a fade of 0.3 s, 1.3 s in all; without one there
    // is nothing to fade, and the mode starts at once.
    pl::Node* modeLayer = sceneLayout->getSubNode("mode_layer");
    if (!modeLayer) {
        startChosenMode(challenge);
        return;
    }
    modeLayer->runAction(pl::Sequence::create(
        pl::DelayTime::create(1), pl::FadeOut::create(0.3f),
        pl::CallFunc::create([this, challenge] { startChosenMode(challenge); })));
}

void DressLayer::startChosenMode(bool challenge) {
    isChallengeMode = challenge;
    if (challenge) {
        if (KXBase* modeLayer = sceneLayout->getSubBase("mode_layer")) {
            modeLayer->setEnabled(false, true);
        }
        initTip();
    }
    showModel();
    showModelsUI();
    if (challenge) {
        // The tip opens by itself after 1.5 s. No touch stands behind the call, so tipClicked()
        // has to accept null for both arguments.
        HVUtils::delayExecuteWithNode(this, 1.5f, [this] { tipClicked(nullptr, nullptr); });
    }
    // Has to come last: with a mode layer present, this method runs from an action on that very
    // layer.
    sceneLayout->removeSubNode("mode_layer", true);
}

// --- Dressing

void DressLayer::showModel() {
    dressModel->runActionFadeIn(0.3f, 0, true, 1, false);
    HVUtils::playParticle("character.plist", dressModel, EFFECT_Z);
    Common::sound.play("P001:009");
    // Done before the menu is shown, so that it opens with the garments already worn marked.
    refreshScrollSelectState();
    if (scrollMenu) {
        scrollMenu->show(true, 1.0f);
        HVUtils::delayExecuteWithNode(this, 1.0f, [] { Common::sound.play("Common:002"); });
        HVActionHelper::playScrollBarDemoAction(scrollMenu->categoryColumn, 1.5f, CATEGORY_DEMO);
    }
    if (bannerBackground) {
        Common::showAds(false);
    }
    setModelAutoEnable(dressModel, true, 6);
    setNoOperationCallback(15, [this] { noOperationCallback(); });
}

// A null model is allowed and gets the voice shared by the guests other than WREN.
std::string DressLayer::guestVoice(const Model* model) const {
    return model && model->modelKey == WREN ? "P002:006" : "P002:005";
}

// Serves for switching on and off. The delay concerns only the automatic animation, and the click
// voice is set anew on each call so that it fits the model passed in.
void DressLayer::setModelAutoEnable(Model* model, bool enable, float delay) {
    if (!model) {
        return;
    }
    model->setAutoAnimationFromConfig();
    model->setClickAnimationFromConfig();
    model->setClickAnimationEnable(enable, 0);
    model->setAutoAnimationEnable(enable, delay, 13);
    model->clickVoiceKey = isMascotGame() ? "P001:002" : guestVoice(model);
}

// Swaps guests. The previous one is silenced, hidden and loses its idea bubble before dressModel
// changes, because the other methods act on dressModel alone. Null or the current model changes
// nothing.
void DressLayer::setP002SelectedModel(Model* model) {
    if (!model || model == dressModel) {
        return;
    }
    if (Model* previous = dressModel) {
        setModelAutoEnable(previous, false, 0);
        previous->setVisible(false);
        previous->endPopIdeaBubble();
    }
    dressModel = model;
    HVUtils::playVoice(guestVoice(model), 0, 0);
    model->setVisible(true);
    setModelAutoEnable(model, true, 5);
}

void DressLayer::noOperationCallback() {
    // Once the challenge has ended, an idle child is no longer spoken to.
    if (challengeEnded) {
        return;
    }
    HVUtils::playVoice(isMascotGame() ? "P001:003" : guestVoice(dressModel), 0, 0);
}

// Brings the menu's marks in line with what the model wears. Each menu category carries one mark,
// so when several keys match, the last one tested wins.
void DressLayer::refreshScrollSelectState() {
    if (!scrollMenu || !dressModel) {
        return;
    }
    for (const char* category : MARKED_CATEGORIES) {
        std::string marked;
        int index = 0;
        if (std::string(category) == "wings") {
            // The same three garments that getScrollItems() gathers under "wings". With hat 3 and
            // wings 5 worn, the mark goes to "common_wings" 5.
            for (const char* key : {"common_hat", "common_cappa", "common_wings"}) {
                int worn = dressModel->getCategorySelectedIndex(key);
                if (worn > 0) {
                    marked = key;
                    index = worn;
                }
            }
        } else {
            for (const char* prefix : {"common_", "guest_"}) {
                std::string key = prefix + std::string(category);
                int worn = dressModel->getCategorySelectedIndex(key);
                // The range keeps default garments unmarked: a guest in default dress 102 shows no
                // marked dress, while dress 7 is marked.
                if (worn >= 1 && worn <= 49) {
                    marked = key;
                    index = worn;
                }
            }
        }
        if (marked.empty()) {
            // Nothing matching is worn, so a mark left from an earlier state is cleared.
            scrollMenu->setItemIsSelected(category, 0, false, nullptr);
        } else {
            scrollMenu->setItemIsSelected(category, index, true, marked.c_str());
        }
    }
}

// The selected state of the frame around the item decides: selected means put it on, otherwise
// take it off.
void DressLayer::dressItemClicked(KXSprite* item, KXTouchEvent*) {
    KXBase* frame = KXBase::convertToKXBase(item->getParent());
    const std::string& category = item->getUserString();
    int index = int(item->getUserTag());
    if (frame && frame->isSelected()) {
        changeDress(category, index);
    } else if (endsWith(category, "dress")) {
        // A guest is not left without a dress: taking one off puts on the default that stands at
        // the same position as the guest in GUESTS, so GUESTS[1] gets 102. The two lists must keep
        // the same order.
        static const int defaults[GUEST_COUNT] = {101, 102, 103, 104};
        int fallback = 0;
        for (int guest = 0; guest < GUEST_COUNT; ++guest) {
            if (dressModel->modelKey == GUESTS[guest]) {
                fallback = defaults[guest];
            }
        }
        changeDress("guest_dress", fallback);
    } else {
        // Index 0 removes the garment; changeDress() then plays no sparkles.
        changeDress(category, 0);
    }
}

// The configured point is in the skeleton's own space and is converted to world space, so it
// follows the model. Both the landing of a dragged item and the sparkles use it.
pl::Vec2 DressLayer::dropPointOf(const std::string& category) const {
    const DressConfig* row = ConfigDataTemplate<DressConfig>::Tem(category);
    pl::Vec2 point = pl::PropertyList::pointFromString(row ? row->dropPoint : "");
    return dressModel->skeleton->convertToWorldSpace(point);
}

void DressLayer::dressItemDragEnd(KXSprite* item, KXTouchEvent* event) {
    auto* dragNode = dynamic_cast<pl::Node*>(item->getUserRef());
    if (!dragNode) {
        scrollMenu->resumeScroll(item);
        return;
    }
    // A drop off the model, or one without a touch to test, changes nothing: the item glides back
    // in 0.3 s and only then returns to the menu.
    if (!event || !event->touch || !dressModel->containsTouchLocation(event->touch)) {
        HVActionHelper::restoreNodeToSavedProperty(
            dragNode, 0.3f, [menu = scrollMenu, item] { menu->resumeScroll(item); });
        return;
    }
    // Copied rather than referenced, because the callback below needs it after this method has
    // returned.
    std::string category = item->getUserString();
    int index = int(item->getUserTag());
    pl::Vec2 target = dragNode->getParent()->convertToNodeSpace(dropPointOf(category));
    // The move and the fade run side by side and the longer one counts, so the garment goes on
    // after 0.3 s, when the dragged picture has arrived and been hidden.
    dragNode->runAction(pl::Sequence::create(
        pl::Spawn::create(pl::MoveTo::create(0.3f, target), pl::FadeTo::create(0.2f, 255)),
        pl::Hide::create(), pl::CallFunc::create([this, item, category, index] {
            changeDress(category, index);
            scrollMenu->resumeScroll(item);
        })));
}

void DressLayer::changeDress(const std::string& category, int index) {
    // A repeat is dropped only if its category was also the last one changed. Choosing the worn
    // crown again after changing shoes therefore runs through and plays the effects once more.
    if (index == dressModel->getCategorySelectedIndex(category) &&
        category == dressModel->lastChangedCategory) {
        return;
    }
    // A copy, since changeDressUp() alters the outfit and the comparison needs the earlier state.
    pl::ValueMap before = dressModel->outfit;
    dressModel->changeDressUp(category, index, true);
    // The main map dresses the mascot again when she comes back changed.
    if (isMascotGame() && dressModel->outfit != before) {
        DataManager::setPosyDressIsChanged(true);
    }
    if (index > 0) {
        playParticle(category);
    }
    // Taking something off counts as a change here as well, so it also brings up the next button.
    if (isChallengeMode) {
        showCommonButton(nextButton, 0, eButtonActionTypeFadeIn);
    }
}

// --- Effects of a change

void DressLayer::playEffectParticle(const char* file, const pl::Vec2& world) {
    if (pl::ParticleSystem* particle = HVUtils::playParticle(file, this, EFFECT_Z)) {
        particle->setPosition(convertToNodeSpace(world));
    }
}

void DressLayer::playParticle(const std::string& category) {
    // Limits how often effects play, separately for each category. The outfit has already changed
    // by now, so a held-back call costs only the show.
    if (!HVUtils::canClick(category, 1000)) {
        return;
    }
    pl::Vec2 at = dropPointOf(category);
    // Raises the sparkles by 50 for this guest; the landing point of a dragged item stays as
    // configured.
    if (dressModel->modelKey == WREN) {
        at.y += 50;
    }
    // Only names ending in "dress" or "wings" get the large effect. One ending in "hat" or "cappa"
    // falls to the last branch, although the menu lists it under "wings".
    if (endsWith(category, "dress") || endsWith(category, "wings")) {
        playPathEffect();
        playEffectParticle("particles/reborn003.plist", at);
        playEffectParticle("particles/change04.plist", at);
    } else if (endsWith(category, "shoes")) {
        playEffectParticle("particles/deco008.plist", at);
    } else {
        playEffectParticle("particles/head.plist", at);
    }
    if (isMascotGame()) {
        playPosyDressupAnimation(category);
    } else {
        playGuestDressupAnimation(category);
    }
    Common::sound.play("Common:034");
}

// Two sparkles run along the first two paths of the path file; a file with fewer paths, or an
// empty one among them, plays none.
void DressLayer::playPathEffect() {
    // The file is read twice: the points give each sparkle its start, the actions its way from
    // there. The same index must mean the same path in both.
    std::vector<std::vector<pl::Vec2>> points =
        KXUtils::readBezierPonitsFromPlist(PATH_FILE, 10, 8);
    std::vector<KXRefList<pl::FiniteTimeAction>> moves =
        KXUtils::readBezierActionPlist(PATH_FILE, 0.15f, false);
    const std::size_t paths = 2;
    bool complete = points.size() >= paths && moves.size() >= paths;
    // Testing `complete` first stops the loop from indexing lists that are too short, and the
    // empty test protects front() further down.
    for (std::size_t path = 0; complete && path < paths; ++path) {
        complete = !points[path].empty() && !moves[path].empty();
    }
    if (!complete) {
        GAMES_LOG(pl::LOG_WARN, "%s has fewer than two paths: no sparkles", PATH_FILE);
        return;
    }
    // The sparkles are children of sceneLayout, so they are placed 100 above the model's parent to
    // pass in front of it.
    int z = dressModel->getParent()->getLocalZOrder() + 100;
    for (std::size_t path = 0; path < paths; ++path) {
        pl::ParticleSystem* sparkle = HVUtils::playParticle("change01.plist", sceneLayout, z);
        if (!sparkle) {
            continue;
        }
        sparkle->setPosition(points[path].front());
        std::vector<pl::FiniteTimeAction*> steps = moves[path].get();
        // Appended as the last step, so a sparkle stops emitting when it reaches the end of its
        // path.
        steps.push_back(pl::CallFunc::create([sparkle] { sparkle->stopSystem(); }));
        sparkle->runAction(pl::Sequence::create(steps));
    }
}

void DressLayer::playPosyDressupAnimation(const std::string& category) {
    // Each branch picks at random from its own set of reactions: "posy_hair" may give "aniHair",
    // while "posy_socks" gets "aniWow" or "aniLookdown".
    const char* name = nullptr;
    if (endsWith(category, "dress") || endsWith(category, "wings")) {
        name = pickOne({"aniSmile", "aniWow", "aniSalute", "aniNod"});
    } else if (endsWith(category, "hair") || endsWith(category, "acc") ||
               endsWith(category, "crown")) {
        name = pickOne({"aniHair", "aniSmile", "aniLookup"});
    } else {
        name = pickOne({"aniWow", "aniLookdown"});
    }
    dressModel->playSpecialAnimation(name, false);
}

// Guests react from one set whatever the garment, which is why the category has no name here.
void DressLayer::playGuestDressupAnimation(const std::string&) {
    dressModel->playSpecialAnimation(
        pickOne({"aniClick", "aniNod", "aniSalute", "aniSmile", "aniShock"}), false);
}
