/*
 * Adapts the interface to the screen's proportions and runs two small animations. The choices
 * about size are static functions of plain numbers, which the start and enable hooks feed with the
 * current screen. GameplayLayout::Fit only computes: its caller has to apply the returned bar
 * position, field of view and lens shift.
 */
#include "progression/ScreenFit.h"

#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace plexo {

bool CanvasLoadingScale::NeedsWideBackground(int screenWidth, int screenHeight) {
    // The limit is 32 / 21: 1536 x 2048 gives 1.33 and takes the wide size, 1080 x 1920 gives 1.78
    // and does not.
    if (screenWidth <= 0) return false;
    return static_cast<float>(screenHeight) / static_cast<float>(screenWidth) < 1.5238096f;
}

void CanvasLoadingScale::Start() {
    if (bgRect && NeedsWideBackground(engine::Screen::width(), engine::Screen::height())) bgRect->sizeDelta = kWideSize;
}

float ScaleCanvas::MatchFor(int screenWidth, int screenHeight) {
    if (screenWidth <= 0) return 1.0f;
    return static_cast<float>(screenHeight) / static_cast<float>(screenWidth) > 2.0f ? 0.0f : 1.0f;
}

void ScaleCanvas::OnEnable() {
    if (auto* c = node()->GetBehaviour<ui::Canvas>())
        c->matchWidthOrHeight = MatchFor(engine::Screen::width(), engine::Screen::height());
}

GameplayLayout GameplayLayout::Fit(float bannerSpace, float canvasScale, int screenHeight, float fieldOfView,
                                   float cameraDistance, float boardHeight) {
    GameplayLayout l;
    l.fieldOfView = fieldOfView;
    // Written as !(x > 0) so that a NaN ends here too, with the default bar position and the
    // caller's field of view.
    if (!(bannerSpace > 0.0f) || !(canvasScale > 0.0f) || screenHeight <= 0 || !(cameraDistance > 0.0f) ||
        !(boardHeight > 0.0f))
        return l;
    l.boosterBarY = kBoosterBarY + bannerSpace;
    // The free band between the bars, in screen pixels from the bottom.
    const float screenH = static_cast<float>(screenHeight);
    const float bandBottom = (l.boosterBarY + kBoosterBarHeight + kBoardGap) / canvasScale;
    const float bandTop = screenH - (kLevelBarHeight + kBoardGap) / canvasScale;
    // No band is left for the board: the booster bar stays raised, but the view is not touched.
    if (bandTop <= bandBottom) return l;
    const float band = bandTop - bandBottom;
    // Zoom out only as far as the board needs to fit the band: a board that
    // already fits keeps its size and only moves up.
    const float halfTan = std::tan(fieldOfView * engine::kDeg2Rad * 0.5f);
    // The camera sees 2 * distance * tan(fov / 2) world units over the screen's height; the new
    // angle below solves the same relation for a board that fills the band exactly.
    const float boardPixels = boardHeight / (2.0f * cameraDistance * halfTan) * screenH;
    if (boardPixels > band)
        l.fieldOfView = 2.0f * std::atan(boardHeight * screenH / (2.0f * cameraDistance * band)) * engine::kRad2Deg;
    // The band's centre as a fraction of the screen, counted from the middle: with 2000 pixels,
    // scale 1 and a banner of 100 the band is 400 to 1740, its centre 1070 and the shift 0.035.
    l.lensShiftY = (bandBottom + bandTop) * 0.5f / screenH - 0.5f;
    return l;
}

void UVAnim::OnEnable() {
    // Taken once: Update overwrites the image's rect, so a second enable would read back scrolled
    // values.
    if (taken_) return;
    taken_ = true;
    if (!img) img = node()->GetBehaviour<ui::RawImage>();
    if (img) {
        uvRect_[0] = img->uvRect.x;
        uvRect_[1] = img->uvRect.y;
        uvRect_[2] = img->uvRect.width;
        uvRect_[3] = img->uvRect.height;
    }
}

void UVAnim::Update() {
    xOffset += speed * engine::Time::unscaledDeltaTime();
    // Both ends are whole numbers, so on a repeating texture the jump hardly shows.
    if (xOffset > 10.0f) xOffset = -10.0f;
    if (xOffset < -10.0f) xOffset = 10.0f;
    if (img) img->uvRect = {xOffset, uvRect_[1], uvRect_[2], uvRect_[3]};
}

void Rotate::Start() {
    startAngles = node()->localEulerAngles();
    yAngle = startAngles.y;
}

void Rotate::Update() {
    yAngle += 100.0f * engine::Time::deltaTime();
    node()->SetLocalEulerAngles({startAngles.x, yAngle, startAngles.z});
}

}  // namespace plexo
