#include "scene/LoadingSceneBuilder.h"

#include "platform/engine/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/LoadingScene.h"
#include "progression/ScreenFit.h"
#include "scene/UiNodes.h"
#include "services/VeyGame.h"

namespace plexo {
namespace {

using engine::Node;
using engine::Vec2;

using uinodes::AddImage;
using uinodes::AddText;
using uinodes::Centered;
using uinodes::Rect;

// Pictures on the loading screen take no touches.
ui::Image* Picture(Node* n, const char* sprite, ui::Color color) { return AddImage(n, sprite, color, false); }

constexpr ui::Color kSky{0.55f, 0.78f, 0.95f, 1.0f};  // the home screen's sky
constexpr ui::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

LoadingSceneNodes BuildLoadingScene(engine::Scene& scene, ServiceHostDef host) {
    LoadingSceneNodes out;
    host.setLoadingFetched = [] { LoadingScene::isFetched = true; };
    if (!VeyGame::instance && !engine::FindFirstActive<VeyGame>()) out.host = BuildServiceHost(scene, host);

    // The canvas follows height on ordinary phones and width on very tall ones;
    // the background grows on squat screens so no edge shows.
    Node* canvas = scene.CreateNode("LoadingCanvas");
    canvas->AddBehaviour<ui::Canvas>();
    canvas->AddBehaviour<ui::EventSystem>();
    canvas->AddBehaviour<ScaleCanvas>();
    out.canvas = canvas;

    Node* bg = Centered("Background", canvas, {0, 0}, {1080.0f, 1920.0f});
    Picture(bg, "loading_background", kSky);
    canvas->AddBehaviour<CanvasLoadingScale>()->bgRect = bg->GetBehaviour<ui::RectTransform>();
    out.background = bg;

    // The title card: the game's name over three short rope strokes in the
    // ropes' colours.
    Node* card = Centered("TitleCard", canvas, {0, 260.0f}, {860.0f, 420.0f});
    Picture(card, "loading_title_panel", {1.0f, 1.0f, 1.0f, 0.92f});
    AddText(card, "Title", {0, 50.0f}, {800.0f, 200.0f}, "Plexo Vora", 120.0f)->bold = true;
    const ui::Color strokes[] = {{0.93f, 0.33f, 0.36f, 1.0f}, {0.96f, 0.70f, 0.15f, 1.0f}, {0.33f, 0.55f, 0.93f, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        Node* s = Centered("Rope", card, {-200.0f + 200.0f * float(i), -110.0f}, {170.0f, 34.0f});
        Picture(s, "loading_rope_bar", strokes[i]);
    }

    // The bar near the bottom: a frame and the fill the loading screen drives.
    Node* frame = Rect("BarFrame", canvas, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0, 420.0f}, {760.0f, 64.0f});
    Picture(frame, "loading_bar_frame", {0.18f, 0.2f, 0.28f, 0.35f});
    Node* fillNode = Centered("BarFill", frame, {0, 0}, {744.0f, 48.0f});
    ui::Image* fill = Picture(fillNode, "loading_bar_fill", {0.33f, 0.78f, 0.42f, 1.0f});
    fill->type = ui::Image::Type::Filled;
    fill->fillMethod = ui::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    out.bar = fill;
    AddText(canvas, "LoadingText", {0, -440.0f}, {760.0f, 80.0f}, "Loading...", 48.0f, kWhite);

    Node* loadingNode = scene.CreateNode("Loading");
    out.loading = loadingNode->AddBehaviour<LoadingScene>();
    out.loading->progress = fill;
    return out;
}

}  // namespace plexo
