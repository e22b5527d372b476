#pragma once

#include "core/flow/PBase.h"
#include "platform/base/RefPtr.h"

#include <map>
#include <string>
#include <vector>

class DecorationLayer;
class HVScrollLayer;
class KXCanvas;
class KXSprite;
class Model;
class OVModalDialog;
class ScrollDoubleLayer;
class ScrollLayer;
class StarProgressBar;
namespace pl {
class Node;
class ParticleSystem;
class RenderTexture;
} // namespace pl

// The sub-scenes of face paint: one layout each.
enum eSceneType { eSceneTypeSelect = 0, eSceneTypePaint = 1, eSceneTypeShow = 2 };

// Face paint for the mascot and six guests. In the select sub-scene the seven stand side by
// side and the child taps one; in the paint sub-scene that character's face is painted close
// up: a face picture chosen in the menu shows where the pen rubs (and the eraser hides it
// again), and stickers go on the face. Next keeps the painting (back drops it) and the scene
// offers to give it to every other guest. In the show sub-scene all stand in front of a
// scrolling background, to drag, pinch and turn, hide and show; its next button ends the
// activity with one to three stars for the characters painted and the stickers placed.
//
// Each character's face is the skeleton slot "face" showing a render texture of its own; while
// painting, the slot shows a shared working face, redrawn on every stroke step from the face
// picture masked by a hidden canvas. Nothing of the paintings is saved. Engine thread only.
class P003 : public PBase {
public:
    // The pen's user tag.
    enum PenState {
        PEN_HOME = 0,
        PEN_AWAY = 1,
        PEN_FLYING_HOME = 2,
        PEN_COMING = 3,
        PEN_GOING = 4
    };

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();
    // The seven characters in the order they are made.
    static const std::vector<std::string>& modelKeys();

    bool init() override;
    GameNumber getGameNumber() const override { return GameNumber(3); }
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void backButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    void onEnterTransitionDidFinish() override;

    // --- Sub-scenes
    void changeToSceneBefore(eSceneType target);
    void changeToSceneEnd(eSceneType target);
    void refreshUI(eSceneType target, bool before);
    void setModelBindDecoLayer(Model* model, eSceneType target);
    void setDecosMoveAble(bool enable);
    void lightStar();

    // --- Characters
    bool modelTouchAble(pl::Node* node, KXTouchEvent* event);
    bool modelWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void modelTouchEnded(pl::Node* node, KXTouchEvent* event);
    void applyToAll(pl::Node* node, KXTouchEvent* event);
    void cancelApplyToAll(pl::Node* node, KXTouchEvent* event);
    void clickedRoleIcon(KXSprite* icon, KXTouchEvent* event);

    // --- Painting
    pl::RenderTexture* initRender(Model* model);
    void cloneRender(pl::RenderTexture* source, pl::RenderTexture* destination);
    void clearCanvas();
    void setIsCleanMode(bool clean);
    void drawBegin(KXTouchEvent* event);
    void drawMove(KXTouchEvent* event);
    void drawEnd(KXTouchEvent* event);
    void changeFaceSprite(KXSprite* item);
    void addDecoToFace(KXSprite* item, const pl::Vec2& worldPoint);
    bool isAddDecorationEnable(pl::Node* node, KXTouchEvent* event);
    void restorePen();
    void setPenIsVisible(bool visible);
    bool penTouchAble(pl::Node* node, KXTouchEvent* event);
    bool penWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void penTouchEnded(pl::Node* node, KXTouchEvent* event);
    bool cleanTouchAble(pl::Node* node, KXTouchEvent* event);
    bool cleanWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void cleanTouchEnded(pl::Node* node, KXTouchEvent* event);
    bool faceLayerTouchAble(pl::Node* node, KXTouchEvent* event);
    bool faceLayerWillMoveTo(pl::Node* node, KXTouchEvent* event);
    void faceLayerTouchEnded(pl::Node* node, KXTouchEvent* event);
    void clickedPaintCategoryIcon(pl::Node* icon, KXTouchEvent* event);
    void paintItemClicked(KXSprite* item, KXTouchEvent* event);
    void paintItemDragBegin(KXSprite* item, KXTouchEvent* event);
    void paintItemDragMove(KXSprite* item, KXTouchEvent* event);
    void paintItemDragEnd(KXSprite* item, KXTouchEvent* event);

    // --- What the child sees, for tests
    eSceneType visibleSceneType() const;
    Model* getModel(const std::string& key) const;
    Model* getCurrentModel() const { return currentModel; }
    const std::vector<pl::RefPtr<Model>>& getPaintedModels() const { return paintedModels; }
    bool isAppliedToAll() const { return appliedToAll; }
    StarProgressBar* getStarProgressBar() const { return starProgressBar; }
    ScrollDoubleLayer* getPaintMenu() const { return paintMenu; }
    OVModalDialog* getApplyAllDialog() const { return applyAllDialog; }
    KXCanvas* getCanvas() const { return canvas; }
    pl::RenderTexture* getFaceRender() const { return faceRender; }
    pl::RenderTexture* getFaceTexture(const std::string& key) const;
    DecorationLayer* getPaintDecorations() const { return paintDecorations; }
    // The character's own sticker layer.
    static DecorationLayer* decorationsOf(Model* model);
    KXSprite* getPen() const { return pen; }
    KXSprite* getEraser() const { return eraser; }

protected:
    P003() = default;

private:
    void initSelectJson();
    void initScrollBg();
    void initShowJson();
    void initModels();
    void initModelDecorations(Model* model);
    void initApplyAllDialog();
    void initPaintJson();
    void initPaintMenu();
    void initTools();
    void startIntro();
    void endIntro();
    void chooseModel(Model* model);
    void switchTo(eSceneType target, float delay);
    void prepareShowModel(Model* model);
    void placeModels(eSceneType target);
    void showFace(eSceneType target);
    void showApplyAllDialog();
    void redrawFace();
    // The working face and the canvas, made for the first face and again for a face of
    // another size.
    void makeWorkingFace(Model* model, const pl::Size& size);
    bool isInCanvas(const pl::Vec2& point) const;
    void penFollowsTouch(KXTouchEvent* event);
    void onFaceStroke();
    bool isFaceCategory(const std::string& category) const;
    std::string openCategory() const;
    int totalStickers() const;
    KXLayerJson* layoutOf(eSceneType type) const;

    Model* posyModel = nullptr;
    KXLayerJson* paintLayout = nullptr;
    KXLayerJson* showLayout = nullptr;
    StarProgressBar* starProgressBar = nullptr;
    HVScrollLayer* bgPager = nullptr;
    // The scene graph owns the characters.
    std::map<std::string, Model*> models;
    std::vector<pl::RefPtr<Model>> paintedModels;
    bool appliedToAll = false;
    Model* currentModel = nullptr;
    OVModalDialog* applyAllDialog = nullptr;
    ScrollDoubleLayer* paintMenu = nullptr;
    bool strokeOnFace = false;
    KXSprite* pen = nullptr;
    KXSprite* eraser = nullptr;
    pl::ParticleSystem* penParticle = nullptr;
    // Hidden children of "guest_layer"; the face slots show their textures.
    std::map<std::string, pl::RenderTexture*> faceTextures;
    pl::RenderTexture* faceRender = nullptr;
    KXCanvas* canvas = nullptr;
    DecorationLayer* paintDecorations = nullptr;
    KXLayer* moveArea = nullptr;
    bool isCleanMode = false;
    bool faceChanged = false;
    KXSprite* faceSprite = nullptr;
    std::string faceSpriteFile;
    ScrollLayer* roleMenu = nullptr;
    bool keepPainting = false;
    bool applyDialogShown = false;
};
