/*
 * Opens modal dialogs from layout files and wires their buttons. Each dialog goes through open,
 * which centres the layout, wraps it in a modal dialog and adds that to the parent; the caller
 * then shows it and sets the click handlers. The handlers hold the layout and find the dialog
 * again as its parent at the moment of the click. When open fails it returns an empty result, and
 * the caller leaves without touching any button.
 */
#include "core/flow/CommonDialogs.h"

#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/OVModalDialog.h"
#include "platform/engine/Director.h"

#include <string>

namespace {

// The dialog's button tag that the back key presses.
const int CLOSE_TAG = OVModalDialog::CLOSE_BUTTON_TAG;
// The sub-nodes' pressed effect: the framework's default.
const int DEFAULT_EFFECT = 1;

// The dialog that holds the layout.
OVModalDialog* dialogOf(pl::Node* layout) {
    // Gives null when the layout has no parent or its direct parent is of another type, and
    // closeDialogOf then does nothing.
    return dynamic_cast<OVModalDialog*>(layout->getParent());
}

void closeDialogOf(KXLayerJson* layout) {
    if (OVModalDialog* dialog = dialogOf(layout)) {
        dialog->close(-1);
    }
}

// Makes the layout's sub-node close the dialog with "Common:close".
void closeOnClick(KXLayerJson* layout, const char* name) {
    layout->setSubNodeOnClick(
        name,
        [layout](pl::Node*, KXTouchEvent*) {
            Common::sound.play("Common:close");
            closeDialogOf(layout);
        },
        DEFAULT_EFFECT, 0, true);
}

void onInfoClick(KXLayerJson* layout, pl::Node* node) {
    const char* name = layout->getSubKeyByNode(node);
    // A std::string must not be built from a null pointer; a node without a key gets an empty one
    // and matches no branch.
    std::string key = name ? name : "";
    if (key == "close") {
        Common::sound.play("Common:close");
        closeDialogOf(layout);
    } else if (key == "contactUs") {
        Common::sound.play("Common:button");
        std::string text = Common::getAppSetting("EMAIL_FEEDBACK") +
                           KXUtils::callaction_retstr(KXJavaAction::FEEDBACK_TEXT, "");
        KXUtils::callaction_void(KXJavaAction::SEND_EMAIL, text.c_str());
    } else if (key == "rateUs") {
        Common::sound.play("Common:button");
        KXUtils::promptForRating(nullptr, "", Common::getAppSetting("THIS_APP_STORE_URL").c_str(),
                                 false);
    }
}

} // namespace

CommonDialogs::LayoutDialog CommonDialogs::open(const char* file, bool autoRemove, pl::Node* parent,
                                                int z) {
    KXLayerJson* layout = KXLayerJson::create(file);
    // The parent is checked before the modal dialog is made, so a failure here leaves nothing
    // attached to the scene.
    if (!layout || !parent) {
        CORE_LOG(pl::LOG_ERROR, "no dialog %s", file);
        return {};
    }
    pl::Size window = pl::Director::getInstance().getWinSize();
    // With the anchor in the middle and counted in positioning, the window's centre becomes the
    // layout's centre, whatever the layout's size.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    layout->setPosition(window.width * 0.5f, window.height * 0.5f);
    OVModalDialog* dialog = OVModalDialog::create(layout, autoRemove);
    if (!dialog) {
        return {};
    }
    parent->addChild(dialog, z);
    return {layout, dialog};
}

void CommonDialogs::showInfoDialog(pl::Node* parent) {
    Common::sound.play("Common:popup");
    LayoutDialog opened = open("infoDialog/infoDialog.json", true, parent, INFO_Z);
    if (!opened.dialog) {
        return;
    }
    KXLayerJson* layout = opened.layout;
    if (pl::Node* close = layout->getSubNode("close")) {
        // Without this tag the back key would have no button to press in this dialog.
        close->setTag(CLOSE_TAG);
    }
    for (const char* name : {"close", "contactUs", "rateUs"}) {
        // The three buttons share one handler, which tells them apart by the key of the clicked
        // node.
        layout->setSubNodeOnClick(
            name, [layout](pl::Node* node, KXTouchEvent*) { onInfoClick(layout, node); },
            DEFAULT_EFFECT, 0, true);
    }
    opened.dialog->show(OVModalDialogAnimationTypePop);
}

void CommonDialogs::showCrowdDialog(pl::Node* parent) {
    LayoutDialog opened = open("game/json/crowd.json", true, parent, CROWD_Z);
    if (!opened.dialog) {
        return;
    }
    opened.dialog->show(OVModalDialogAnimationTypeEase);
    Common::sound.play("Common:popup");
    HVUtils::playVoice("Common:047", 0, 0);
    closeOnClick(opened.layout, "cancel");
}

void CommonDialogs::showContestTip(pl::Node* parent, std::function<void()> go) {
    LayoutDialog opened = open("game/json/showtips.json", true, parent, CONTEST_TIP_Z);
    if (!opened.dialog) {
        return;
    }
    KXLayerJson* layout = opened.layout;
    opened.dialog->show(OVModalDialogAnimationTypeEase);
    layout->playAllAnimation(true, false, nullptr, nullptr);
    Common::sound.play("Common:055");
    closeOnClick(layout, "cancel");
    // The callback is captured by value because the click comes after this function has returned.
    // The dialog is closed first and the callback runs last; an empty callback is skipped.
    layout->setSubNodeOnClick(
        "go",
        [layout, go](pl::Node*, KXTouchEvent*) {
            closeDialogOf(layout);
            Common::sound.play("Common:button");
            if (go) {
                go();
            }
        },
        DEFAULT_EFFECT, 0, true);
}
