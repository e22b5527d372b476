/*
 * Records touch hooks and texture swaps as strings in `hooks`, in call order, so that a test can
 * compare the sequence. The touch hooks write their entry and then hand over to KXBase, whose
 * answer is returned unchanged; the texture calls stop at the entry. Sizes and rectangles come
 * from the engine node's content size and world transform.
 */
#include "tests/framework/nodes/KXTestNode.h"

#include <algorithm>
#include <cmath>

// The node comes back autoreleased, so a caller that keeps it must retain it or add it to a
// parent.
KXTestNode* KXTestNode::create(const pl::Size& size) {
    auto* node = new KXTestNode();
    node->init();
    node->setContentSize(size);
    node->autorelease();
    return node;
}

void KXTestNode::onEnter() {
    doOnEnter();
    pl::Node::onEnter();
}

void KXTestNode::onExit() {
    doOnExit();
    pl::Node::onExit();
}

void KXTestNode::loadSpriteTexture(bool) {
    hooks.push_back("load");
}

void KXTestNode::unloadSpriteTexture() {
    hooks.push_back("unload");
}

pl::Size KXTestNode::getContentScaleSize() {
    return getContentRectInWorld().size;
}

// Two opposite corners are converted, then min and abs put them in order: under a negative x
// scale, corners at x 300 and 100 still give x 100 and width 200.
pl::Rect KXTestNode::getContentRectInWorld() {
    pl::Vec2 a = convertToWorldSpace(pl::Vec2::ZERO);
    pl::Vec2 b = convertToWorldSpace(pl::Vec2(contentSize.width, contentSize.height));
    return pl::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                    std::abs(b.y - a.y));
}

pl::Rect KXTestNode::getContentRectInNode() {
    return pl::Rect(pl::Vec2::ZERO, contentSize);
}

KXBase* KXTestNode::clone(bool withTouch, bool cloneOthers) {
    KXTestNode* copy = create(contentSize);
    copyProperties(this, copy, withTouch);
    cloneSubNodes(this, copy, withTouch, cloneOthers);
    return copy;
}

// The strings are joined without a gap: "_" and "on" give "addSuffix _on". Neither may be null.
void KXTestNode::loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool) {
    hooks.push_back(std::string("addSuffix ") + separator + suffix);
}

void KXTestNode::loadSpriteTextureRemoveSuffix(const char* separator, bool) {
    hooks.push_back(std::string("removeSuffix ") + separator);
}

bool KXTestNode::doEventTouchAble(KXTouchEvent* event) {
    // Written before KXBase answers, so a refused touch is logged too.
    hooks.push_back("touchAble");
    lastRecordPoint = event->point;
    return KXBase::doEventTouchAble(event);
}

void KXTestNode::doEventClick(KXTouchEvent* event) {
    hooks.push_back("click");
    KXBase::doEventClick(event);
}

void KXTestNode::doEventDblClick(KXTouchEvent* event) {
    hooks.push_back("dblClick");
    KXBase::doEventDblClick(event);
}

bool KXTestNode::doEventWillMoveTo(KXTouchEvent* event) {
    hooks.push_back("willMove");
    return KXBase::doEventWillMoveTo(event);
}

void KXTestNode::doEventMoving(KXTouchEvent* event) {
    hooks.push_back("moving");
    lastRecordPoint = event->point;
    KXBase::doEventMoving(event);
}

void KXTestNode::doEventMoveEnded(KXTouchEvent* event) {
    hooks.push_back("moveEnded");
    lastRecordPoint = event->point;
    KXBase::doEventMoveEnded(event);
}

void KXTestNode::doEventSelected(bool on) {
    hooks.push_back(on ? "selected" : "unselected");
    KXBase::doEventSelected(on);
}

void KXTestNode::doEventTouchEnded(KXTouchEvent* event) {
    hooks.push_back("touchEnded");
    lastRecordPoint = event->point;
    KXBase::doEventTouchEnded(event);
}

void KXTestNode::doEventTouchCancelled(KXTouchEvent* event) {
    hooks.push_back("cancelled");
    KXBase::doEventTouchCancelled(event);
}
