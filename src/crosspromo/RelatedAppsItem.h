#pragma once
// One entry of the "more games" panel: the app's name and icon, its preview
// (loading indicator until the video plays) and the tap that opens the store.
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/sdk/VideoPlayer.h"
#include "services/RelatedAppsDataModule.h"

namespace plexo::ui {
class Image;
class RawImage;
class Text;
}  // namespace plexo::ui

namespace plexo {

class RelatedAppsItem : public engine::Behaviour {
public:
    std::unique_ptr<sdk::VideoPlayer> vPlayer;
    ui::RawImage* rImg = nullptr;
    ui::Image* iLoading = nullptr;
    ui::Text* appNameText = nullptr;
    ui::RawImage* iconImg = nullptr;

    const RelatedAppInfoModule* AppInfo() const { return hasAppInfo_ ? &_appInfo : nullptr; }
    void SetAppInfo(RelatedAppInfoModule info);
    std::string PakageName() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void OnClick();
    void PlayVideo();
    void StopVideo();

    bool Loading() const;
    bool Playing() const { return vPlayer && vPlayer->isPlaying(); }
    const std::string& VideoPath() const { return vPlayer ? vPlayer->url : empty_; }
    const std::string& IconPath() const { return iconPath_; }
    void SetIconPath(const std::string& path);

private:
    void Listen();
    void OnPrepared();
    void OnError(const std::string& message);
    void StartPlaying();

    RelatedAppInfoModule _appInfo;
    bool hasAppInfo_ = false;
    bool listening_ = false;
    std::string iconPath_;
    static inline const std::string empty_;
};

}  // namespace plexo
