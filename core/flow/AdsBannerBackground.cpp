/*
 * Polls the banner's state and moves a strip and one UI layer when that state changes. bannerShown
 * remembers the last state acted on, so a steady banner starts no new moves. The UI layer's target
 * is worked out from its saved position, not its present one, so repeated shows do not add up.
 */
#include "core/flow/AdsBannerBackground.h"

#include "core/flow/Common.h"
#include "core/flow/PBase.h"
#include "framework/nodes/KXLayer.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"

namespace {

const pl::Color4B GREY(110, 110, 110, 125);
const pl::Color4B CLEAR(0, 0, 0, 0);
// The banner's last y when it was shown at the top.
const int BANNER_TOP = -1;

} // namespace

AdsBannerBackground* AdsBannerBackground::create(KXLayer* top, KXLayer* bottom,
                                                 const pl::Rect& visibleRect) {
    return pl::create<AdsBannerBackground>(top, bottom, visibleRect);
}

bool AdsBannerBackground::init(KXLayer* top, KXLayer* bottom, const pl::Rect& visibleRect) {
    pl::Size banner = Common::getAdsSize();
    pl::Size window = pl::Director::getInstance().getWinSize();
    bool clear = KXUtils::getPlatformStoreName() == "Oppo";
    if (!pl::LayerColor::initWithColor(clear ? CLEAR : GREY, window.width, banner.height)) {
        return false;
    }
    topLayer = top;
    bottomLayer = bottom;
    visible = visibleRect;
    setIgnoreAnchorPointForPosition(false);
    // The anchor is the top left corner, so the strip's y is its upper edge.
    setAnchorPoint(pl::Vec2(0, 1));
    setPosition(0, visible.getMaxY() + banner.height + EDGE_GAP);
    bannerShown = false;
    // A banner already on screen is followed at once, without a slide, before the loop starts.
    refreshAdBanner(0);
    pl::Action* loop = pl::RepeatForever::create(
        pl::Sequence::create(pl::DelayTime::create(REFRESH_SECONDS),
                             pl::CallFunc::create([this] { refreshAdBanner(REFRESH_SECONDS); })));
    loop->setTag(PBase::TAG_BANNER_REFRESH);
    runAction(loop);
    return true;
}

void AdsBannerBackground::moveTagged(pl::Node* node, const pl::Vec2& to, float duration) {
    // Stops by tag rather than stopping everything, because the strip's own refresh loop is an
    // action on the same node.
    node->stopActionByTag(PBase::TAG_BANNER_MOVE);
    pl::Action* move = pl::MoveTo::create(duration, to);
    move->setTag(PBase::TAG_BANNER_MOVE);
    node->runAction(move);
}

void AdsBannerBackground::refreshAdBanner(float duration) {
    bool top = KXUtils::getAdsLastPosY() == BANNER_TOP;
    float height = getContentSize().height;
    bool onScreen = KXUtils::isAdsReallyVisible();
    KXLayer* layer = top ? topLayer.get() : bottomLayer.get();
    pl::Vec2 away(0, top ? visible.getMaxY() + height + EDGE_GAP : visible.getMinY() - EDGE_GAP);
    if (onScreen && !bannerShown) {
        bannerShown = true;
        // The strip may still be parked at the other edge, so it is first put outside the edge the
        // banner uses now.
        setPosition(away);
        moveTagged(this, pl::Vec2(0, top ? visible.getMaxY() : visible.getMinY() + height),
                   duration);
        // For a banner 50 high at the top of an area ending at y = 640, the strip slides from 695
        // to 640 and the top layer goes 60 below its saved place.
        float shift = top ? -(height + LAYER_GAP) : height + LAYER_GAP;
        if (layer) {
            moveTagged(layer, layer->getSavedPosition() + pl::Vec2(0, shift), duration);
        }
    } else if (!onScreen && bannerShown) {
        bannerShown = false;
        moveTagged(this, away, duration);
        if (layer) {
            moveTagged(layer, layer->getSavedPosition(), duration);
        }
    }
}
