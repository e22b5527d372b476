/*
 * Static helpers for particles, skeleton playback, voices, fades between views, turning a moving
 * node, shuffled lists and saving photos. Many check their input and then pass the work to KXUtils
 * or to an action on the caller's node, so their effect may come after the call returns. Three
 * file-level variables carry memory between calls: the last voice, the next turn of each particle
 * list and the last position of each turning node. `resetStateForTests` empties all three and is
 * also registered as a GAME reset.
 */
#include "core/helpers/HVUtils.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "platform/base/Clock.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/Layer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/skeleton/Animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

// Key of the voice `playVoice` last tried to start; refused calls leave it as it was.
std::string lastVoice;
// For each particle list, keyed by its joined names, the index to play next. It may equal the
// list's size, which means start over.
std::map<std::string, int> turnTable;
// Where each turning node stood at its last check, by the caller's key. Nodes that turn at the
// same time need different keys, or each would measure its move from the other's position.
std::map<std::string, pl::Vec2> positionTable;

// A text shorter than the prefix simply compares as different, so no length check is needed here.
bool hasPrefix(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool hasSuffix(const std::string& text, const char* suffix) {
    std::size_t length = std::char_traits<char>::length(suffix);
    // The length is checked first because the subtraction is unsigned: for a shorter text it would
    // wrap to a huge position and `compare` would throw.
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The minimal-standard generator seeded from the clock's nanoseconds; a forward shuffle.
template <typename Item> void shuffleForward(std::vector<Item>& items) {
    auto nanoseconds = std::uint32_t(pl::Clock::nowMicroseconds() * 1000);
    std::uint32_t seed = nanoseconds % 2147483647u;
    std::minstd_rand0 generator(seed == 0 ? 1 : seed);
    // Swaps each item with one at or before it. In [a, b, c], drawing 0 and then 1 gives [b, a, c]
    // and then [b, c, a]. An item may draw its own place and stay; lists of none or one skip the
    // loop.
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::uniform_int_distribution<std::size_t> draw(0, i);
        std::swap(items[i], items[draw(generator)]);
    }
}

float animationDuration(const KXSkeletonAnimation* skeleton, const char* name) {
    const pl::Animation* animation = skeleton->getAnimation(name);
    // An unknown animation counts as 0 s, so it adds nothing to a list's total.
    return animation ? animation->getDuration() : 0;
}

// Whether the controller's last voice still sounds or waits for its delay.
bool lastVoicePlaying() {
    // Keys under three characters, including the unset one before the first voice, count as no
    // voice.
    if (lastVoice.size() < 3) {
        return false;
    }
    const ConParam* record = Common::sound.findConParam(lastVoice);
    if (!record) {
        return false;
    }
    using Controller = OVAudioControllerT<SoundTemplate>;
    // In these two states the record alone decides, and a paused voice does not block the next
    // one. In any other state the effect itself is asked whether it still sounds.
    if (record->state == Controller::kTimed || record->state == Controller::kWaiting) {
        return !record->paused;
    }
    return KXUtils::isEffectPlaying(record->effectId);
}

} // namespace

const char* const HVUtils::GRAY_PROGRAM = "HVUtilsGray";

std::vector<const char*> HVUtils::firstNames(int count, std::initializer_list<const char*> names) {
    // A negative count gives an empty list and one beyond the end gives all names: 5 of three
    // names yields three. Only pointers are copied, so the strings must outlive the result.
    std::size_t taken = std::min(std::size_t(std::max(count, 0)), names.size());
    return std::vector<const char*>(names.begin(), names.begin() + taken);
}

// --- Particles and skeletons

pl::ParticleSystem* HVUtils::playParticle(const char* name, pl::Node* parent, int z) {
    if (!name || !parent) {
        return nullptr;
    }
    std::string file = name;
    // Short names and full paths both work: "snow" and "particles/snow.plist" lead to the same
    // file.
    if (!hasPrefix(file, "particles/")) {
        file = "particles/" + file;
    }
    if (!hasSuffix(file, ".plist")) {
        file += ".plist";
    }
    // The effect sits at the middle of the parent's own area: (100, 50) in a parent of 200 by 100.
    const pl::Size& size = parent->getContentSize();
    return KXUtils::playParticle(file.c_str(), parent, z, true, false,
                                 pl::Vec2(size.width / 2, size.height / 2), 1, 0);
}

pl::ParticleSystem* HVUtils::orderPlayParticleList(pl::Node* parent,
                                                   const std::vector<const char*>& names) {
    if (names.empty()) {
        return nullptr;
    }
    std::string key;
    for (const char* name : names) {
        key += name ? name : "";
    }
    int turn = turnTable[key];
    // Three names play as 0, 1, 2; the stored turn is then 3, which is out of range and becomes 0
    // again. A null name uses up its turn and plays nothing.
    int index = turn >= 0 && turn < int(names.size()) ? turn : 0;
    turnTable[key] = index + 1;
    return playParticle(names[std::size_t(index)], parent, 200);
}

void HVUtils::setIsParticlesInNodeVisible(pl::Node* node, bool visible) {
    if (!node) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        auto* particle = dynamic_cast<pl::ParticleSystem*>(child);
        if (!particle) {
            continue;
        }
        // Without this, a stopped system could remove itself once its last particles are gone, and
        // a later call could not show it again. Only direct children are handled.
        particle->setAutoRemoveOnFinish(false);
        particle->setVisible(visible);
        if (visible) {
            particle->resetSystem();
        } else {
            particle->stopSystem();
        }
    }
}

bool HVUtils::isPointInSkeletonBoundbox(const pl::Vec2& point, KXSkeletonAnimation* skeleton,
                                        const char* slot) {
    return skeleton && skeleton->isPointInBoundingBox(point, slot);
}

float HVUtils::playSkeletonAnimationList(KXSkeletonAnimation* skeleton, bool loop,
                                         const std::vector<const char*>& names) {
    if (!skeleton) {
        return 0;
    }
    // Nulls are dropped first, so that the last playable name is recognised as last and gets the
    // loop.
    std::vector<const char*> played;
    std::copy_if(names.begin(), names.end(), std::back_inserter(played),
                 [](const char* name) { return name != nullptr; });
    float total = 0;
    float previous = 0;
    // With durations of 1, 2 and 1.5 s the second entry gets a delay of 1 and the third a delay of
    // 2, so they start at 0, 1 and 3 s. The result is 4.5 s; a looping last entry counts once.
    for (std::size_t i = 0; i < played.size(); ++i) {
        bool last = i + 1 == played.size();
        if (i == 0) {
            skeleton->playAnimation(played[i], last && loop, 0);
        } else {
            // Queued delays count from the start of the entry before, so each waits for the one
            // before it: the k-th starts at the summed durations of those before it.
            skeleton->addAnimation(played[i], last && loop, 0, previous);
        }
        previous = animationDuration(skeleton, played[i]);
        total += previous;
    }
    return total;
}

KXRefList<KXSprite> HVUtils::bindSpriteToSkeleton(KXSkeletonAnimation* skeleton,
                                                  const std::vector<std::string>& pictures,
                                                  std::vector<std::string>& bones, int count,
                                                  const pl::Vec2& offset) {
    KXRefList<KXSprite> sprites;
    if (!skeleton || pictures.empty()) {
        return sprites;
    }
    // Shuffles the caller's own list, which keeps the new order afterwards. Taking bones from its
    // front gives a random choice without using an entry twice, while pictures may repeat.
    shuffleForward(bones);
    std::size_t bound = std::min(std::size_t(std::max(count, 0)), bones.size());
    for (std::size_t i = 0; i < bound; ++i) {
        const std::string& picture =
            pictures[std::size_t(KXUtils::randomInt(int(pictures.size())))];
        KXSprite* sprite = KXSprite::create(picture.c_str(), true);
        // A picture that cannot be loaded leaves its bone bare, so the result can hold fewer
        // sprites than `count`.
        if (!sprite) {
            continue;
        }
        skeleton->addChild(sprite, skeleton->getLocalZOrder() + 1);
        skeleton->bindNodeToBone(sprite, bones[i].c_str(), offset, false, 0, false, 1);
        sprites.pushBack(sprite);
    }
    return sprites;
}

// --- Timing, sound and scene flow

bool HVUtils::canClick(const std::string& key, std::int32_t milliseconds) {
    // The framework's throttle keeps the same rule; its table is the game's one tap table.
    return KXUtils::canClick(key.c_str(), milliseconds);
}

bool HVUtils::playVoice(const std::string& key, float delay, float minGap) {
    bool playing = lastVoicePlaying();
    // One throttle key serves all voices, and a gap below 0.01 s skips it; 1.5 s becomes 1500 ms.
    // It is asked before the playing test, so it also runs while a voice still sounds.
    if (minGap >= 0.01f && !canClick("play_voice", std::int32_t(minGap * 1000))) {
        return false;
    }
    if (playing) {
        return false;
    }
    lastVoice = key;
    int id = Common::sound.play(key, 0, delay, false, nullptr, 1.0f);
    // A delayed start answers with the key's earlier id, which may be none yet.
    const ConParam* record = Common::sound.findConParam(key);
    // True also for a voice that waits for its delay, although it has no effect id yet.
    return id != -1 || (record && record->state == OVAudioControllerT<SoundTemplate>::kWaiting);
}

void HVUtils::delayExecuteWithNode(pl::Node* node, float delay, pl::CallFunc* call) {
    if (!node || !call) {
        return;
    }
    // The wait belongs to the node's actions, so stopping them before the delay ends also drops
    // the call.
    node->runAction(pl::Sequence::create(pl::DelayTime::create(delay), call));
}

void HVUtils::delayExecuteWithNode(pl::Node* node, float delay, std::function<void()> call) {
    delayExecuteWithNode(node, delay, pl::CallFunc::create(std::move(call)));
}

void HVUtils::changeScene(std::function<void()> first, std::function<void()> second, float delay) {
    KXUtils::hideAds();
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    // With no scene to carry the fade, both functions run at once and in order, and the delay is
    // ignored.
    if (!scene) {
        CORE_LOG(pl::LOG_ERROR, "no running scene; switching without fade");
        if (first) {
            first();
        }
        if (second) {
            second();
        }
        return;
    }
    pl::Director& director = pl::Director::getInstance();
    KXLayer* fade = KXLayer::create();
    // The fade takes every new touch before the scene does, so nothing is tapped while the
    // views swap behind the white.
    fade->setTouchPriority(-9999);
    fade->setClickAble(true);
    fade->noClickMoveEffect();
    pl::Size visible = director.getVisibleSize();
    pl::LayerColor* white =
        pl::LayerColor::create(pl::Color4B(255, 255, 255, 255), visible.width, visible.height);
    white->setPosition(director.getVisibleOrigin());
    fade->addChild(white);
    fade->setOpacity(0);
    scene->addChild(fade, 100);
    // Takes each function by value, since it runs after this method has returned, and lets either
    // one be empty.
    auto call = [](std::function<void()> function) {
        return pl::CallFunc::create([function] {
            if (function) {
                function();
            }
        });
    };
    // With a delay of 0.2 s, `first` runs at 0.7 s under full white and `second` at 1.7 s, when
    // the white is gone. The layer removes itself last, so it takes touches until `second` has
    // run.
    fade->runAction(pl::Sequence::create(pl::DelayTime::create(delay),
                                         pl::FadeTo::create(0.5f, 255), call(std::move(first)),
                                         pl::DelayTime::create(0.5f), pl::FadeTo::create(0.5f, 0),
                                         call(std::move(second)), pl::RemoveSelf::create()));
}

void HVUtils::updateAngleWhenMove(pl::Node* node, const std::string& key, _eDirection side,
                                  float duration) {
    if (!node) {
        return;
    }
    // Set before the first check, which would otherwise measure from a position left by an earlier
    // run under the same key.
    positionTable[key] = node->getPosition();
    float offset = side == eDirectionRight    ? 180
                   : side == eDirectionTop    ? 90
                   : side == eDirectionBottom ? -90
                                              : 0;
    auto step = pl::CallFunc::create([key, offset](pl::Node* target) {
        pl::Vec2& last = positionTable[key];
        pl::Vec2 moved = target->getPosition() - last;
        // A node that stands still keeps its angle. Without this test, atan2 of a zero move would
        // give 0 and snap the node to the bare offset.
        if (std::fabs(moved.x) > 0.01f || std::fabs(moved.y) > 0.01f) {
            // The angle is subtracted because atan2 grows counterclockwise. With eDirectionTop a
            // move straight up gives 90 - 90 = 0, and one to the right gives 90 - 0 = 90.
            target->setRotation(offset - KXUtils::radianToDegree(std::atan2(moved.y, moved.x)));
        }
        last = target->getPosition();
    });
    node->stopActionByTag(kTurnActionTag);
    // A duration of 0.5 s gives 11 checks over 0.55 s; the extra one catches the end of the
    // movement.
    auto times = static_cast<unsigned int>(duration / 0.05f + 1);
    pl::Action* turning = node->runAction(
        pl::Repeat::create(pl::Sequence::create(pl::DelayTime::create(0.05f), step), times));
    // The tag lets the next call for this node stop the run above; without it, two runs would turn
    // the node together.
    turning->setTag(kTurnActionTag);
}

std::vector<int> HVUtils::getShuffleVector(int first, int last) {
    std::vector<int> numbers;
    // Both ends are included: 3 to 6 gives four numbers, and a `first` above `last` gives none.
    // The 64-bit counter lets the loop end even when `last` is the largest int.
    for (std::int64_t n = first; n <= last; ++n) {
        numbers.push_back(int(n));
    }
    shuffleForward(numbers);
    return numbers;
}

std::vector<std::string> HVUtils::split(const std::string& text, const char* separators) {
    std::vector<std::string> pieces;
    if (!text.empty()) {
        KXUtils::split(text, separators, pieces);
    }
    return pieces;
}

std::string HVUtils::getTempPhotoPath() {
    std::string folder = KXUtils::getTemporaryFolderPath();
    if (folder.empty()) {
        CORE_LOG(pl::LOG_WARN, "no temporary folder named: the photo goes to the writable one");
        folder = pl::FileUtils::getInstance().getWritablePath();
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    // The file name is the same at every call, so this path holds one photo at a time.
    return folder + TEMP_PHOTO_FILE;
}

bool HVUtils::saveRenderPhotoToAlbum(pl::RenderTexture* render) {
    if (!render) {
        return false;
    }
    pl::Image* image = render->newImage(true);
    std::string path = getTempPhotoPath();
    bool saved = image && image->saveToFile(path);
    // `newImage` hands over a reference that must be given back whether or not the file was
    // written, so this comes before the failure return.
    if (image) {
        image->release();
    }
    if (!saved) {
        CORE_LOG(pl::LOG_ERROR, "cannot write %s", path.c_str());
        return false;
    }
    // The album is called only once the file exists, and the closing action follows the adding
    // one. True means that the file was written and both actions were called, not that the album
    // confirmed it.
    KXUtils::callaction_void(KXJavaAction::ADD_TO_ALBUM, path.c_str());
    KXUtils::callaction_void(KXJavaAction::ALBUM_DONE, "");
    return true;
}

namespace {
const bool memoryReset = pl::ProcessReset::add(
    pl::ProcessReset::GAME, "HVUtils once-per-run memory", [] { HVUtils::resetStateForTests(); });
} // namespace

// Afterwards no voice counts as playing and each particle list starts at its first name. The tap
// throttle is kept by KXUtils and is not touched here.
void HVUtils::resetStateForTests() {
    lastVoice.clear();
    turnTable.clear();
    positionTable.clear();
}
