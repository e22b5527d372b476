/*
 * Turns positions into pages and items, and carries out the scroll movements of the list. A
 * release reaches updateScrollPosition, which turns a page through showPage in page mode, or
 * otherwise flings, bounces or settles the list within its bounds. Animated moves go through
 * runScrollActions, which replaces the running one by its tag and reports the end through
 * doEventScrollStoped; instant moves report it directly. With lazy loading, the textures around
 * the destination are requested as soon as it is known. Pausing, resuming and the drag limit
 * complete the control of movement.
 */
#include "framework/widgets/KXScrollLayer.h"

#include "framework/widgets/KXTrackBar.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"

#include <algorithm>
#include <cmath>

namespace {

// One fixed key for the delayed resume, so that pauseScroll can cancel it.
const char* const kResumeKey = "scrollResumeKey";
// How far a bounce overshoots the end.
const float kOvershoot = 50;
// A page-mode release turns the page beyond this drag.
const float kPageTurnDrag = 100;
// A release is a fling within this drag and time (ms).
const float kFlingDrag = 30;
const std::int64_t kFlingMaxMs = 299;

} // namespace

// --- Pages

float KXScrollLayer::getPageFromPosition(float at) const {
    float size = pageSize();
    if (size <= 0) {
        return 0;
    }
    // A horizontal list's x falls as it scrolls and a vertical list's y rises, hence the swapped
    // operands. With a page size of 300 and a first position of 20, x = -430 gives page 1.5. Only
    // the upper end is clamped: a list dragged before its start gives a negative page.
    float page =
        isHScrollbox() ? (firstPagePosition.x - at) / size : (at - firstPagePosition.y) / size;
    return page >= pageCount ? pageCount - 1 : page;
}

float KXScrollLayer::getCurrentPage() const {
    return pageMode ? currentPage : getPageFromPosition(axisPosition());
}

void KXScrollLayer::getPageItems(float page, int* first, int* last, float* pagePosition) {
    // These defaults mean no first item and a last item at the end of the list; the page position
    // stays unwritten when no first item is found.
    int firstIndex = -1;
    int lastIndex = getItemCount() - 1;
    float size = pageSize();
    float start = size * page;
    // One unit short of the next page, so that rounding in the sums does not pull in one more
    // item.
    float end = size * (page + 1) - 1;
    float scale = axisScale();
    float reach = 0;
    float bare = 0;
    for (int i = 0; i < getItemCount(); ++i) {
        float slot = slotLength(items.at(std::size_t(i))) * scale;
        float step = (slotLength(items.at(std::size_t(i))) + itemSpace) * scale;
        reach += step;
        bare += slot;
        // An item opens the page when more than half of its slot lies beyond the page start, gaps
        // not counted. With slots of 100, no gap and a page size of 300, page 1 starts at 300:
        // item 2 ends right there and fails, item 3 ends at 400 and passes. The loop then stops at
        // item 5, whose end at 600 reaches 599.
        if (firstIndex == -1 && bare - start > slot * 0.5f) {
            firstIndex = i;
            if (pagePosition) {
                float itemStart = reach - step;
                *pagePosition = isHScrollbox() ? itemStart - firstPagePosition.x
                                               : itemStart + firstPagePosition.y;
            }
        }
        if (reach >= end) {
            lastIndex = i;
            break;
        }
    }
    if (first) {
        *first = firstIndex;
    }
    if (last) {
        *last = lastIndex;
    }
}

// The axis position of `page`; the start of the content when the page has no item.
float KXScrollLayer::pagePositionOf(float page) {
    int first = -1;
    float pagePosition = 0;
    getPageItems(page, &first, nullptr, &pagePosition);
    if (first < 0) {
        return positionOfOffset(0);
    }
    // For horizontal lists getPageItems gives the distance to scroll, the negative of the
    // position. An item starting at 300 with a first position of 20 gives 280, so the list goes to
    // -280.
    return isHScrollbox() ? -pagePosition : pagePosition;
}

KXScrollItem* KXScrollLayer::getCurrentPageFirstItem() {
    int first = -1;
    getPageItems(getCurrentPage(), &first, nullptr, nullptr);
    return getItem(first);
}

void KXScrollLayer::showPage(float page, bool asyncLoad, bool animated) {
    if (page < 0) {
        // With 3 pages, page -1 becomes 0 when page moves are animated and 2 otherwise; page 3
        // becomes 2 or 0.
        page = isPageScrollAni ? 0 : pageCount - 1;
    } else if (page >= pageCount) {
        page = isPageScrollAni ? pageCount - 1 : 0;
    }
    currentPage = page;
    float target = pagePositionOf(page);
    if (lazyLoad) {
        // Requested before the move starts, so the textures can load while the page slides in.
        lazyLoadPage(page, asyncLoad);
    }
    if (isPageScrollAni && animated) {
        runScrollAction(moveTo(0.3f, target, false));
    } else {
        // A move still running would go on changing the position after it is set here.
        stopActionByTag(kScrollActionTag);
        setPosition(withAxisPosition(target));
        doEventScrollStoped(this);
    }
    // Re-showing the same page, as a short drag does, reports no change. The last shown page is
    // updated after the callback, which still needs it as the old page.
    if (currentPage != lastShownPage) {
        if (pageChangedTrackbar) {
            pageChangedTrackbar->setSelectIndex(int(currentPage));
        }
        if (pageChangeCallback) {
            pageChangeCallback(this, int(currentPage), int(lastShownPage));
        }
    }
    lastShownPage = currentPage;
    firstPageLoaded = true;
}

void KXScrollLayer::loadFirstPageOnce(bool asyncLoad, bool animated) {
    // showPage sets the flag, so further calls do nothing until setFirstPageLoaded clears it.
    if (!firstPageLoaded) {
        showPage(currentPage, asyncLoad, animated);
    }
}

void KXScrollLayer::showPageAndHideOther(float page) {
    showPage(page, lazyLoad, false);
    int first = -1;
    int last = -1;
    // Uses the member and not the argument, since showPage may have clamped or wrapped the page.
    // It comes after showPage because lazy loading makes the neighbouring pages visible too.
    getPageItems(currentPage, &first, &last, nullptr);
    for (int i = 0; i < getItemCount(); ++i) {
        if ((i < first || i > last) && items.at(std::size_t(i))->getContentNode()) {
            items.at(std::size_t(i))->getContentNode()->setVisible(false);
        }
    }
}

void KXScrollLayer::showLast(bool asyncLoad, bool animated) {
    if (pageMode) {
        showPage(pageCount - 1, asyncLoad, animated);
        return;
    }
    // Jumps to the end, then lets the settling code report the stop and load the textures there.
    // The two parameters matter in page mode only.
    setPosition(getLastPagePosition());
    updateScrollPosition(0, 0);
}

void KXScrollLayer::lazyLoadPage(float page, bool async) {
    float lowPage = page > 0 ? page - 1 : page;
    float highPage = page < pageCount - 1 ? page + 1 : page;
    // An empty range to start with, widened by each page that has items. With three items per
    // page, page 1 gives 0 to 8: the page itself and both neighbours, so a drag either way
    // uncovers items already requested.
    int from = getItemCount();
    int to = -1;
    for (float p : {lowPage, page, highPage}) {
        int first = -1;
        int last = -1;
        getPageItems(p, &first, &last, nullptr);
        if (first >= 0) {
            from = std::min(from, first);
        }
        to = std::max(to, last);
    }
    for (int i = 0; i < getItemCount(); ++i) {
        KXScrollItem* item = items.at(std::size_t(i));
        pl::Node* node = item->getContentNode();
        if (!node) {
            continue;
        }
        bool shown = i >= from && i <= to;
        if (shown) {
            item->getContentBase()->loadSpriteTexture(async);
        }
        node->setVisible(shown);
    }
}

void KXScrollLayer::setIsPageScrollAni(bool on) {
    isPageScrollAni = on;
    setMoveAble(on);
}

void KXScrollLayer::setPageChangedTrackbar(KXTrackBar* bar) {
    pl::retainAssign(pageChangedTrackbar, bar);
    // A new bar is brought up to date at once, because showPage tells it about changes only.
    if (bar) {
        bar->setCount(int(pageCount));
        bar->setSelectIndex(int(getCurrentPage()));
        bar->setVisible(pageCount > 1);
    }
}

// --- Movements

void KXScrollLayer::doEventScrollStoped(pl::Node*) {
    if (scrollStopedCallback) {
        scrollStopedCallback(this);
    }
}

pl::FiniteTimeAction* KXScrollLayer::moveTo(float seconds, float along, bool easeIn) const {
    pl::MoveTo* move = pl::MoveTo::create(seconds, withAxisPosition(along));
    // The two ease types have no common pointer type for the conditional, so one branch is cast to
    // the base class.
    return easeIn ? static_cast<pl::FiniteTimeAction*>(pl::EaseSineIn::create(move))
                  : pl::EaseSineOut::create(move);
}

void KXScrollLayer::runScrollAction(pl::FiniteTimeAction* move) {
    runScrollActions({move});
}

void KXScrollLayer::runScrollActions(std::vector<pl::FiniteTimeAction*> moves) {
    // A replaced sequence does not reach its final callback, so an interrupted scroll reports no
    // stop; the move that takes over reports its own.
    stopActionByTag(kScrollActionTag);
    moves.push_back(pl::CallFunc::create([this]() { doEventScrollStoped(this); }));
    pl::Action* sequence = pl::Sequence::create(moves);
    sequence->setTag(kScrollActionTag);
    runAction(sequence);
}

// A move to `bound`, through `overshoot` first unless drags are limited.
void KXScrollLayer::bounceTo(float bound, float overshoot) {
    if (limitScroll) {
        runScrollAction(moveTo(0.3f, bound, false));
        return;
    }
    // The way out gathers speed for 0.1 s and the way back slows down over 0.3 s, like a spring.
    runScrollActions({moveTo(0.1f, overshoot, true), moveTo(0.3f, bound, false)});
}

void KXScrollLayer::updateScrollPosition(float drag, std::int64_t durationMs) {
    if (!isPageScrollAni) {
        return;
    }
    bool horizontal = isHScrollbox();
    if (pageMode) {
        // Dragging left shows later items in a horizontal list, dragging up in a vertical one, so
        // the same sign turns opposite ways. At -120 a horizontal list goes to the next page and a
        // vertical one to the previous; up to 100 either way the current page slides back.
        if (drag < -kPageTurnDrag) {
            horizontal ? showNextPage() : showPrevPage();
        } else if (drag > kPageTurnDrag) {
            horizontal ? showPrevPage() : showNextPage();
        } else {
            showCurrPage(true);
        }
        return;
    }
    float c = axisPosition();
    float lowest = getMinPosition();
    float highest = getMaxPosition();
    float rest = c;
    // The lower limit on the duration also keeps the division below from dividing by zero.
    if (durationMs >= 1 && durationMs <= kFlingMaxMs && std::fabs(drag) > kFlingDrag) {
        pl::Size window = pl::Director::getInstance().getWinSize();
        float reach = horizontal ? window.width : window.height;
        // Integer division: 50 ms gives 4, 150 ms gives 1 and anything above 200 ms gives 0. From
        // -300, a drag of -200 in 50 ms aims at -1100; with the lowest position at -900 the list
        // bounces through -950 and rests at -900.
        std::int64_t factor = 200 / durationMs;
        float target = std::clamp(c + float(factor) * drag, lowest - reach, highest + reach);
        if (target < lowest) {
            bounceTo(lowest, lowest - kOvershoot);
            rest = lowest;
        } else if (target > highest) {
            bounceTo(highest, highest + kOvershoot);
            rest = highest;
        } else {
            runScrollAction(moveTo(0.3f, target, false));
            rest = target;
        }
    } else if (c < lowest || c > highest) {
        // A slow release outside the bounds slides straight back to the nearer end, without
        // overshoot.
        rest = c < lowest ? lowest : highest;
        runScrollAction(moveTo(0.2f, rest, false));
    } else {
        // Nothing moves here, so no action would report the end of the scroll.
        doEventScrollStoped(this);
    }
    if (lazyLoad) {
        // Loads for the place where the list will come to rest, since the move has only just
        // begun.
        lazyLoadPage(getPageFromPosition(rest), true);
    }
}

// --- Scrolling control

void KXScrollLayer::pauseScroll() {
    // A resume still waiting would otherwise lift this new pause.
    unschedule(kResumeKey);
    scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void KXScrollLayer::resumeScroll() {
    scheduleOnce(
        [this](float) {
            // The paused flag stays set during the delay, and only the list's own axis is freed
            // again.
            scrollPaused = false;
            setHorizontalMove(isHScrollbox());
            setVerticalMove(!isHScrollbox());
            setEnabled(true, false);
        },
        0.1f, kResumeKey);
}

void KXScrollLayer::setLimitScroll(bool on, float beyondHighest, float beyondLowest) {
    limitScroll = on;
    limitBeyondHighest = beyondHighest;
    limitBeyondLowest = beyondLowest;
    if (on) {
        applyLimitRect();
    } else {
        setMoveAbleRect(pl::Rect());
    }
}

// The drag clamp follows the bounds while limited.
void KXScrollLayer::applyLimitRect() {
    if (!limitScroll) {
        return;
    }
    // With bounds of -900 to 0 and room of 40 below and 20 above, the rectangle starts at -940 and
    // is 960 long, so drags stay between -940 and 20. It is a snapshot and has to be computed
    // again when the bounds change. The wide range across the axis leaves that direction
    // practically unlimited.
    float lowest = getMinPosition() - limitBeyondLowest;
    float length = getMaxPosition() + limitBeyondHighest - lowest;
    setMoveAbleRect(isHScrollbox() ? pl::Rect(lowest, -10000, length, 20000)
                                   : pl::Rect(-10000, lowest, 20000, length));
}
