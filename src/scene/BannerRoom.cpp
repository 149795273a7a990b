// The gameplay screen out of the standard banner's way.
#include "game/GameManager.h"
#include "game/NodeManager.h"
#include "game/VoraManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "progression/GameLinks.h"
#include "progression/MainMenu.h"
#include "progression/ScreenFit.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo {

void ProgressionScene::FitGameplayToBanner(const GameManager* gm) {
    // The same room the home screen keeps, while the banner is up.
    const float space = GameLinks::BannerShowing() ? mainMenu->bannerRectHeight : 0.0f;
    const ui::Canvas* canvas = canvasNode() ? canvasNode()->GetBehaviour<ui::Canvas>() : nullptr;
    const float scale = canvas ? MainMenu::CanvasScale(canvas->referenceResolution, canvas->matchWidthOrHeight,
                                                       engine::Screen::width(), engine::Screen::height())
                               : 0.0f;
    engine::Camera* cam = gm && gm->voraManager ? gm->voraManager->mainCam : nullptr;
    const NodeManager* board = gm ? gm->nodeManager : nullptr;
    // A level load sets the board's own field of view; the fit starts from it.
    if (cam && cam->fieldOfView != fittedFov_) boardFov_ = cam->fieldOfView;
    const float distance = cam && board ? cam->node()->position().y - board->node()->position().y : 0.0f;
    const float boardHeight = board && board->Y_max > 0 ? static_cast<float>(board->Y_max) + 0.5f : 0.0f;
    const GameplayLayout l =
        GameplayLayout::Fit(space, scale, engine::Screen::height(), boardFov_, distance, boardHeight);
    if (auto* rt = boosterBar()->GetBehaviour<ui::RectTransform>()) rt->anchoredPosition.y = l.boosterBarY;
    if (cam) {
        cam->fieldOfView = fittedFov_ = l.fieldOfView;
        cam->lensShift.y = l.lensShiftY;
    }
}

}  // namespace plexo
