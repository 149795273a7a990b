#pragma once
// The first scene of a run: the service host (kept across the change of scene)
// and the loading screen, a canvas with the game's title and the bar that
// LoadingScene fills while "Game" loads behind it.
#include "scene/ServiceHostBuilder.h"

namespace plexo::ui {
class Image;
}

namespace plexo {

class LoadingScene;

struct LoadingSceneNodes {
    ServiceHost host;
    engine::Node* canvas = nullptr;
    engine::Node* background = nullptr;
    ui::Image* bar = nullptr;
    LoadingScene* loading = nullptr;
};

// Builds into `scene`. The host is built only when none is running yet (a
// front end may have made its own); the loading screen's fetch flag is passed
// to it either way.
LoadingSceneNodes BuildLoadingScene(engine::Scene& scene, ServiceHostDef host);

}  // namespace plexo
