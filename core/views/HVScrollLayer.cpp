/*
 * Scrolls a row of nodes sideways inside a clipped view. A touch pad above the strip hears the
 * finger: a move becomes a `scrollWithOffset`, and the lift becomes a fling, a return into bounds
 * or a `turnToPage`. A bounded or paged strip moves as one node by its x, while an endless unpaged
 * one stays put and shifts its items, which `layOutRing` then chains around the middle one.
 * `addSubnodes` measures the strip, so `setPagingEnable`, which divides that length into pages,
 * comes after it. `turning` holds off a second page turn until the first one's closing call has
 * run.
 */
#include "core/views/HVScrollLayer.h"

#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "platform/engine/Actions.h"

#include <algorithm>
#include <cmath>

namespace {

// The endless strip moves its items by at most this part of the view width at a time.
constexpr float kRingPiece = 0.3f;
// The ring is laid out this far beyond each side of the view, in view widths.
constexpr float kRingReach = 0.3f;
constexpr float kFlingLimit = 500;
constexpr std::int64_t kFlingMaxDuration = 299;

float itemWidth(const pl::Node* node) {
    return node->getContentSize().width * node->getScaleX();
}

} // namespace

HVScrollLayer* HVScrollLayer::create(const pl::Size& size, const std::vector<pl::Node*>& nodes,
                                     bool endless, int margin) {
    return pl::create<HVScrollLayer>(size, nodes, endless, margin);
}

bool HVScrollLayer::init(const pl::Size& size, const std::vector<pl::Node*>& nodes,
                         bool endlessStrip, int edgeMargin) {
    if (size.width <= 0 || size.height <= 0) {
        CORE_LOG(pl::LOG_ERROR, "a strip of no size");
        return false;
    }
    if (!KXLayer::init()) {
        return false;
    }
    margin = endlessStrip ? 0 : edgeMargin;
    endless = endlessStrip;
    paging = false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    setClipArea(pl::Rect(pl::Vec2::ZERO, size), false);

    strip = KXLayer::create();
    strip->setContentSize(size);
    addChild(strip);

    touchPad = KXLayer::create();
    touchPad->setTouchSwallowsTouches(false);
    touchPad->setMoveAble(true);
    touchPad->setContentSize(size);
    touchPad->setCustomizeTouchRect(pl::Rect(pl::Vec2::ZERO, size), true);
    touchPad->setOnTouchAble(
        [this](pl::Node* node, KXTouchEvent* event) { return scrollTouchAble(node, event); });
    touchPad->setOnWillMoveTo(
        [this](pl::Node* node, KXTouchEvent* event) { return scrollWillMove(node, event); });
    touchPad->setOnTouchEnded(
        [this](pl::Node* node, KXTouchEvent* event) { scrollTouchEnd(node, event); });
    addChild(touchPad, 1);

    // Comes after the strip, the content size and the signed margin are set, because the items are
    // placed by them.
    addSubnodes(nodes);
    currentPage = 1;
    return true;
}

// A negative margin shifts the first item left and shortens the length at both ends. With margin
// -30 and two items 300 wide, they start at -30 and 270, the last ends at 570, and the length is
// 540. The margin's sign is dropped afterwards; from then on it is the pull distance.
void HVScrollLayer::addSubnodes(const std::vector<pl::Node*>& nodes) {
    float x = float(std::min(margin, 0));
    float middle = getContentSize().height / 2;
    for (pl::Node* node : nodes) {
        if (!node) {
            continue;
        }
        HVUtils::reorderNodeToOtherParent(node, strip, 0);
        node->setIgnoreAnchorPointForPosition(false);
        // With the anchor on the left edge, an item's x is where it begins; both ring layouts
        // count on that.
        node->setAnchorPoint({0, 0.5f});
        node->setPosition(x, middle);
        x = node->getBoundingBox().getMaxX();
        auto item = std::make_unique<RingItem>();
        item->node = node;
        if (!ring.empty()) {
            item->previous = ring.back().get();
            ring.back()->next = item.get();
        }
        ring.push_back(std::move(item));
    }
    // Closes the ring; a lone item becomes its own neighbour on both sides, so the links are never
    // null.
    if (!ring.empty()) {
        ring.back()->next = ring.front().get();
        ring.front()->previous = ring.back().get();
    }
    length = x;
    if (margin < 0) {
        length += float(margin);
    }
    margin = std::abs(margin);
    if (endless) {
        resetSubNodesPosition();
    }
}

// The 10 units of slack let a strip that falls just short still fill its last page: in a view 400
// wide, a length of 1195 gives 3 pages, 1185 gives 2. The count is not renewed when nodes are
// added later.
void HVScrollLayer::setPagingEnable(bool on) {
    paging = on;
    // A strip shorter than its view still is one page.
    pageCount = std::max(1, int((length + 10) / viewWidth()));
}

float HVScrollLayer::getMaxX() const {
    return margin < -1 ? float(margin) : 0;
}

float HVScrollLayer::getMinX() const {
    float scrolled = margin < -1 ? length + 2 * float(margin) : length;
    return getMaxX() - (scrolled - viewWidth());
}

float HVScrollLayer::getScrollOffset() const {
    if (ring.empty()) {
        return 0;
    }
    const pl::Node* first = ring.front()->node;
    return convertToNodeSpace(strip->convertToWorldSpace(first->getPosition())).x;
}

// Lays the ring out again after each piece, since `layOutRing` needs an item over the view's
// centre and one big jump could carry them all past it. In a view 400 wide, an offset of 300 goes
// as 120, 120 and 60.
void HVScrollLayer::scrollRingInPieces(float offset) {
    float whole = std::fabs(offset);
    float sign = offset < 0 ? -1.0f : 1.0f;
    float limit = kRingPiece * viewWidth();
    for (float moved = 0; moved < whole;) {
        float piece = std::min(limit, whole - moved);
        for (const auto& item : ring) {
            item->node->setPositionX(item->node->getPositionX() + sign * piece);
        }
        resetSubNodesPosition();
        moved += piece;
    }
}

void HVScrollLayer::scrollWithOffset(float offset, float duration, bool rubber) {
    // An infinite offset would never finish in `scrollRingInPieces`, and a NaN `remaining` would
    // never count down to zero in `update`.
    if (!std::isfinite(offset)) {
        CORE_LOG(pl::LOG_WARN, "offset %f ignored", double(offset));
        return;
    }
    if (endless && !paging) {
        if (duration > 0.01f) {
            // `update` takes one fixed step a frame, reckoned at 60 frames a second: 300 units in
            // 0.4 s make 24 steps of 12.5. It ignores the real frame time, so a lower frame rate
            // makes the scroll last longer.
            remaining = std::fabs(offset);
            step = offset / (duration * 60);
            unscheduleUpdate();
            scheduleUpdate();
        } else {
            scrollRingInPieces(offset);
        }
        return;
    }
    float x = strip->getPositionX();
    float target = x + offset;
    if (!endless) {
        float upper = getMaxX();
        // A strip shorter than its view rests at its start.
        float lower = std::min(getMinX(), upper);
        // The farther the target lies outside, the less of the offset is applied: from x 0 with an
        // upper bound of 0, a drag of 40 moves 40 * 8 / 48, about 6.7. The margin then caps the
        // total pull.
        if (rubber && target < lower) {
            target = x + offset * 8 / (std::fabs(target - lower) + 8);
        } else if (rubber && target > upper) {
            target = x + offset * 8 / (std::fabs(target - upper) + 8);
        }
        if (rubber) {
            upper = float(margin);
            lower -= float(margin);
        }
        target = std::max(lower, std::min(upper, target));
    }
    strip->stopAllActions();
    if (duration <= 0.01f) {
        strip->setPositionX(target);
        return;
    }
    // A short duration only asks for a glide; the distance sets the real time, so 100 units take
    // 0.2 s.
    if (duration < 0.5f) {
        duration = std::clamp(std::fabs(target - x) / 500, 0.1f, 0.4f);
    }
    strip->runAction(
        pl::EaseSineOut::create(pl::MoveTo::create(duration, {target, strip->getPositionY()})));
}

void HVScrollLayer::update(float) {
    remaining -= std::fabs(step);
    scrollWithOffset(step, 0, false);
    if (remaining <= 0) {
        unscheduleUpdate();
    }
}

void HVScrollLayer::resetSubNodesPosition() {
    if (paging) {
        layOutPages();
    } else {
        layOutRing();
    }
}

// A turn has slid the strip one width aside. Putting the strip back to 0 and the new page's item
// at 0 in the same call leaves the picture unchanged.
void HVScrollLayer::layOutPages() {
    strip->setPosition(pl::Vec2::ZERO);
    if (ring.empty()) {
        return;
    }
    RingItem* shown = ring[std::size_t(std::clamp(currentPage, 1, int(ring.size())) - 1)].get();
    for (const auto& item : ring) {
        item->node->setVisible(false);
    }
    float width = viewWidth();
    shown->previous->node->setPositionX(-width);
    shown->next->node->setPositionX(width);
    // Placed last, because in a ring of one item the previous and next are this same node, which
    // must end at 0.
    shown->node->setPositionX(0);
    for (RingItem* item : {shown->previous, shown->next, shown}) {
        item->node->setVisible(true);
    }
}

void HVScrollLayer::layOutRing() {
    float width = viewWidth();
    float centre = width / 2;
    auto found = std::find_if(ring.begin(), ring.end(), [centre](const auto& item) {
        pl::Rect box = item->node->getBoundingBox();
        return box.getMinX() <= centre && centre <= box.getMaxX();
    });
    // With no item over the centre there is nothing to chain from, so the items stay where they
    // are.
    if (found == ring.end()) {
        return;
    }
    RingItem* middle = found->get();
    pl::Rect box = middle->node->getBoundingBox();
    // Each walk stops before it comes round to the middle item, so a short ring ends.
    float x = box.getMinX();
    for (RingItem* item = middle->previous; item != middle && x > -kRingReach * width;
         item = item->previous) {
        x -= itemWidth(item->node);
        item->node->setPositionX(x);
    }
    x = box.getMaxX();
    // An item already placed on the left is taken over here if this walk still reaches it, so a
    // short ring fills the right side first.
    for (RingItem* item = middle->next; item != middle && x < (1 + kRingReach) * width;
         item = item->next) {
        item->node->setPositionX(x);
        x += itemWidth(item->node);
    }
}

void HVScrollLayer::turnToPrePage() {
    if (endless || currentPage > 1) {
        turnToPage(currentPage - 1);
    }
}

void HVScrollLayer::turnToNextPage() {
    if (endless || currentPage < pageCount) {
        turnToPage(currentPage + 1);
    }
}

void HVScrollLayer::endTurn() {
    turning = false;
    touchPad->setEnabled(true, true);
}

void HVScrollLayer::turnToPage(int page) {
    if (turning) {
        return;
    }
    strip->stopAllActions();
    turning = true;
    touchPad->setEnabled(false, true);
    float width = viewWidth();
    float y = strip->getPositionY();
    if (endless) {
        // The direction comes from the page number before it wraps: of 3 pages, going from 3 to 4
        // slides left and then becomes page 1. The current page itself gives 0, which slides a
        // half-dragged strip back.
        float x = page > currentPage ? -width : page < currentPage ? width : 0;
        currentPage = page <= 0 ? pageCount : page > pageCount ? 1 : page;
        strip->runAction(
            pl::Sequence::create(pl::EaseSineInOut::create(pl::MoveTo::create(0.2f, {x, y})),
                                 pl::CallFunc::create([this] {
                                     resetSubNodesPosition();
                                     endTurn();
                                 })));
        return;
    }
    // Past either end the number is clamped, so the strip glides back to the page it is on. Page 3
    // in a view 400 wide rests at -800.
    currentPage = std::max(1, std::min(page, pageCount));
    strip->runAction(pl::Sequence::create(
        pl::EaseSineInOut::create(pl::MoveTo::create(0.3f, {-float(currentPage - 1) * width, y})),
        pl::CallFunc::create([this] { endTurn(); })));
}

bool HVScrollLayer::scrollTouchAble(pl::Node*, KXTouchEvent*) {
    unscheduleUpdate();
    remaining = 0;
    return true;
}

bool HVScrollLayer::scrollWillMove(pl::Node*, KXTouchEvent* event) {
    scrollWithOffset(event->deltaFromLast.x, 0, std::abs(margin) > 1);
    return false;
}

void HVScrollLayer::scrollTouchEnd(pl::Node*, KXTouchEvent* event) {
    std::int64_t duration = event->duration;
    if (paging) {
        float moved = event->deltaFromStart.x;
        float distance = std::fabs(moved);
        // A page turns on a quick short swipe, a slower longer one, or a drag over 0.4 of the view
        // at any speed. Otherwise the current page slides back; a move to the left goes forward.
        bool turn = (distance > 50 && duration < 200) || distance > 0.4f * viewWidth() ||
                    (distance > 150 && duration < 1000);
        turnToPage(!turn ? currentPage : moved < 0 ? currentPage + 1 : currentPage - 1);
        return;
    }
    float swipe = event->deltaFromStartWorld.x;
    // `speed` is really the distance to throw: 100 units in a duration of 100 give 200, and 300 in
    // 50 give 1200, cut to 500. The lower bound on the duration keeps the division from zero.
    if (duration >= 1 && duration <= kFlingMaxDuration && std::fabs(swipe) > 5) {
        float speed = std::clamp(200.0f / float(duration) * swipe, -kFlingLimit, kFlingLimit);
        scrollWithOffset(speed, 0.4f, false);
    } else if (margin > 0) {
        // A zero offset without rubber still clamps the target, which brings a strip pulled past
        // its end back into bounds.
        scrollWithOffset(0, 0.2f, false);
    }
}
